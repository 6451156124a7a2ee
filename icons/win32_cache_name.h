#pragma once
// The cache names' platform side: the system tick count and the Windows folder.

#include <string>

#include "icons/cache_name.h"

namespace hemu {

class Win32TickSource final : public TickSource {
 public:
  std::uint32_t milliseconds() override;
};

// A new icon cache path beneath the Windows folder as it is at this call.
std::string new_icon_cache_path(CacheNameGenerator& names);

}  // namespace hemu
