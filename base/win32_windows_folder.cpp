/*
 * Reads the Windows directory and appends a backslash unless one already ends it; a failed read
 * gives the empty text.
 */
#include "base/win32_windows_folder.h"

#include <windows.h>

#include "base/gbk.h"

namespace hemu {

std::string windows_folder() {
  char buffer[MAX_PATH];
  const UINT length = GetWindowsDirectoryA(buffer, MAX_PATH);
  // A length at or past MAX_PATH means the buffer was too small for the path.
  if (length == 0 || length >= MAX_PATH)
    return std::string();
  std::string folder(buffer, length);
  if (!ends_with_backslash(folder))
    folder += '\\';
  return folder;
}

}  // namespace hemu
