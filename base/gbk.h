#pragma once
// The one character rule for texts in the ANSI code page 936 (GBK). Every scan for a one-byte
// separator ("\", "|") steps through a text with GbkCursor, so that the second byte of a
// two-byte character is never taken for a separator, even when it is 0x5C or 0x7C.

#include <cstddef>
#include <string_view>

namespace hemu {

// Bytes 0x81 to 0xFE begin a two-byte character; 0x80 (the euro sign) and 0xFF stand alone.
constexpr bool is_gbk_lead_byte(unsigned char byte) {
  return byte >= 0x81 && byte <= 0xFE;
}

// Walks a GBK text one character at a time:
//   for (GbkCursor at(text); !at.done(); at.next()) if (at.is('\\')) ...
class GbkCursor {
 public:
  constexpr explicit GbkCursor(std::string_view text) : text_(text) {}

  constexpr bool done() const { return pos_ >= text_.size(); }
  // Where the character starts, in bytes.
  constexpr std::size_t pos() const { return pos_; }
  // 2 for a lead byte followed by another byte, else 1: a lead byte at the very end of the text
  // is half a character and stands alone.
  constexpr std::size_t size() const { return is_lead() && pos_ + 1 < text_.size() ? 2 : 1; }
  constexpr std::string_view character() const { return text_.substr(pos_, size()); }
  // Whether the character is the one-byte character c; the second byte of a pair never is.
  constexpr bool is(char c) const { return size() == 1 && text_[pos_] == c; }
  // Whether the character is a lead byte with nothing after it.
  constexpr bool is_half() const { return is_lead() && pos_ + 1 == text_.size(); }
  constexpr void next() { pos_ += size(); }

 private:
  constexpr bool is_lead() const {
    return is_gbk_lead_byte(static_cast<unsigned char>(text_[pos_]));
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

// Whether the last character of text is a backslash of its own (not the trail byte of a
// two-byte character).
constexpr bool ends_with_backslash(std::string_view text) {
  bool last_is_backslash = false;
  for (GbkCursor at(text); !at.done(); at.next())
    last_is_backslash = at.is('\\');
  return last_is_backslash;
}

// Whether the text ends in a lead byte with nothing after it: half a two-byte character, which
// would take a separator put after it as its second byte.
constexpr bool ends_in_half_character(std::string_view text) {
  bool half = false;
  for (GbkCursor at(text); !at.done(); at.next())
    half = at.is_half();
  return half;
}

}  // namespace hemu
