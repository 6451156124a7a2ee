/*
 * Gives cache naming the system tick count, and new cache paths the Windows folder read at each
 * call.
 */
#include "icons/win32_cache_name.h"

#include <windows.h>

#include "assoc/win32_platform.h"

namespace hemu {

std::uint32_t Win32TickSource::milliseconds() {
  return GetTickCount();
}

std::string new_icon_cache_path(CacheNameGenerator& names) {
  return new_icon_cache_path(windows_folder(), names);
}

}  // namespace hemu
