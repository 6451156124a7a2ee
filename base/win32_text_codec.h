#pragma once
// The ANSI code page of the system (936 in Simplified Chinese Windows) and UTF-16 through the
// system's own conversion, and the UTF-16 strings of portable code as Win32 wide strings.

#include <windows.h>

#include <string>
#include <string_view>

#include "base/text_codec.h"

namespace hemu {

class Win32TextCodec final : public TextCodec {
 public:
  std::u16string widen(std::string_view ansi) const override;
  std::string narrow_for_display(std::u16string_view wide) const override;
};

// Portable code keeps UTF-16 in std::u16string; Windows' wchar_t is the same 16-bit unit.
inline const wchar_t* wide(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}
inline std::u16string to_u16(std::wstring_view text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.data()), text.size());
}
inline std::wstring to_wstring(std::u16string_view text) {
  return std::wstring(reinterpret_cast<const wchar_t*>(text.data()), text.size());
}

}  // namespace hemu
