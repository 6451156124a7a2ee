#pragma once
// A change list applied one change at a time, each change opening and closing what it needs, with
// no restore file and nothing kept between changes: the yardstick for the executor, which keeps
// its keys open and what it learnt through them from the first read of a press to its last
// change. The two must leave the same registry and report the same results.

#include <vector>

#include "registry/change_list.h"
#include "registry/registry_press.h"
#include "registry/win32_registry_press.h"

namespace hemu::testkit {

// One result for each change, as the executor reports them.
std::vector<ChangeResult> apply_one_by_one(const ChangeList& changes, const Win32Roots& roots);

}  // namespace hemu::testkit
