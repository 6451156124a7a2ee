#include "app/press_icon_capture.h"

#include <windows.h>

#include <vector>

namespace hemu {

std::string locate_typed_source(const std::string& typed) {
  if (typed.empty() || GetFileAttributesA(typed.c_str()) != INVALID_FILE_ATTRIBUTES)
    return typed;
  // Asked twice at most: once for the size, once into a buffer of that size. A path that grows
  // in between is not followed further.
  std::vector<char> found(MAX_PATH);
  for (int attempt = 0; attempt < 2; ++attempt) {
    const DWORD length = SearchPathA(nullptr, typed.c_str(), nullptr,
                                     static_cast<DWORD>(found.size()), found.data(), nullptr);
    if (length == 0)
      return typed;
    if (length < found.size())
      return std::string(found.data(), length);
    found.resize(length);
  }
  return typed;
}

void PressIconCapture::capture(const std::string& source) {
  capture_icon(browse_, locate_typed_source(source));
}

}  // namespace hemu
