#pragma once
// The icon fixtures that tests/icons builds (images, group directories, icon files and
// resource-only modules), found by the test programs whose build names their folder on the
// build machine in HEMU_ICON_FIXTURES.

#include <string>

#include "scratch_files.h"

namespace hemu::testkit {

inline std::string icon_fixture(const std::string& name) {
  return windows_path(std::string(HEMU_ICON_FIXTURES) + "/" + name);
}

}  // namespace hemu::testkit
