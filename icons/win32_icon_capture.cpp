#include "icons/win32_icon_capture.h"

#include <windows.h>

#include "base/win32_handles.h"
#include "base/win32_windows_folder.h"
#include "icons/ico_file.h"
#include "icons/win32_icon_extraction.h"

namespace hemu {

namespace {

// Whether anything of that path can be found: a file, a folder, or a link that leads to one.
bool path_exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

std::uint32_t Win32TickSource::milliseconds() {
  return GetTickCount();
}

bool Win32IconCapture::file_exists(const std::string& path) {
  return path_exists(path);
}

std::string Win32IconCapture::new_cache_path() {
  return new_icon_cache_path(windows_folder(), names_, path_exists);
}

Extraction Win32IconCapture::extract(const std::string& source, const std::string& target) {
  return extract_icon(source, target);
}

std::vector<std::uint8_t> Win32IconCapture::read_bytes(const std::string& path) {
  return read_file_bytes(path);
}

std::vector<std::uint8_t> read_file_bytes(const std::string& path) {
  if (path.empty())
    return {};
  const UniqueFile file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file)
    return {};
  LARGE_INTEGER size{};
  // No capture writes a larger file; one that is larger was put there by someone else.
  if (!GetFileSizeEx(file.get(), &size) || size.QuadPart <= 0 ||
      static_cast<std::uint64_t>(size.QuadPart) > kLargestIconFile)
    return {};
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size.QuadPart));
  std::size_t got = 0;
  while (got < bytes.size()) {
    DWORD chunk = 0;
    if (!ReadFile(file.get(), bytes.data() + got, static_cast<DWORD>(bytes.size() - got), &chunk,
                  nullptr) ||
        chunk == 0)
      break;
    got += chunk;
  }
  if (got == 0)
    return {};  // reading failed altogether
  bytes.resize(got);
  return bytes;
}

}  // namespace hemu
