#pragma once
// The one character rule for texts in the ANSI code page 936 (GBK). Every scan for a one-byte
// separator ("\", "|") steps through a text with it, so that the second byte of a two-byte
// character is never taken for a separator, even when it is 0x5C or 0x7C.

#include <cstddef>
#include <string_view>

namespace hemu {

// Bytes 0x81 to 0xFE begin a two-byte character; 0x80 (the euro sign) and 0xFF stand alone.
constexpr bool is_gbk_lead_byte(unsigned char byte) {
  return byte >= 0x81 && byte <= 0xFE;
}

// The number of bytes of the character that begins at pos: 2 for a lead byte followed by another
// byte, else 1 (a lead byte at the very end of the text is half a character and stands alone).
constexpr std::size_t gbk_character_size(std::string_view text, std::size_t pos) {
  return is_gbk_lead_byte(static_cast<unsigned char>(text[pos])) && pos + 1 < text.size() ? 2 : 1;
}

// Whether the last character of text is a backslash of its own (not the trail byte of a
// two-byte character).
constexpr bool ends_with_backslash(std::string_view text) {
  bool last_is_backslash = false;
  for (std::size_t pos = 0; pos < text.size(); pos += gbk_character_size(text, pos))
    last_is_backslash = text[pos] == '\\';
  return last_is_backslash;
}

}  // namespace hemu
