#pragma once
// Where a typed path leads on this machine, as the shell will follow it.

#include <optional>
#include <string>

#include "assoc/platform.h"

namespace hemu {

class Win32PathLookup final : public PathLookup {
 public:
  std::optional<std::string> locate(const std::string& typed) override;
  bool same_file(const std::string& a, const std::string& b) override;
};

}  // namespace hemu
