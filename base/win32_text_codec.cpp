/*
 * Converts between the system ANSI code page and UTF-16: each direction first asks Win32 for the
 * output length with a null buffer, then converts into a string of exactly that length. Empty,
 * oversized or unconvertible input gives an empty string.
 */
#include "base/win32_text_codec.h"

#include <climits>

namespace hemu {

std::u16string Win32TextCodec::widen(std::string_view ansi) const {
  if (ansi.empty() || ansi.size() > INT_MAX)
    return std::u16string();
  const int length = static_cast<int>(ansi.size());
  // With a null output buffer the call only returns how many UTF-16 units the conversion needs.
  const int units = MultiByteToWideChar(CP_ACP, 0, ansi.data(), length, nullptr, 0);
  if (units <= 0)
    return std::u16string();
  std::wstring wide_text(static_cast<std::size_t>(units), L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi.data(), length, wide_text.data(), units);
  return to_u16(wide_text);
}

std::string Win32TextCodec::narrow_for_display(std::u16string_view wide_text) const {
  // Longer texts are refused, since the Win32 calls take their lengths as int.
  if (wide_text.empty() || wide_text.size() > INT_MAX / 2)
    return std::string();
  const auto* units = reinterpret_cast<const wchar_t*>(wide_text.data());
  const int length = static_cast<int>(wide_text.size());
  const int bytes = WideCharToMultiByte(CP_ACP, 0, units, length, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0)
    return std::string();
  std::string ansi(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_ACP, 0, units, length, ansi.data(), bytes, nullptr, nullptr);
  // A NUL inside a name would cut the box's text short where the name is shown.
  for (char& c : ansi) {
    if (c == '\0')
      c = '?';
  }
  return ansi;
}

}  // namespace hemu
