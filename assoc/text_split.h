#pragma once
// Byte-string rules for texts in the ANSI code page (GBK). A byte of 0x80 or above begins a
// two-byte character, and the byte after it is never taken as a separator, even when it is
// 0x5C ("\") or 0x7C ("|").

#include <string>
#include <string_view>
#include <vector>

namespace hemu {

// Splits text at a one-byte separator. An empty text gives no members; a final separator adds
// no empty member; members keep their blanks, dots and case exactly as typed.
std::vector<std::string> split_text(std::string_view text, char separator);

// Whether the last character of text is a backslash of its own (not the trail byte of a
// two-byte character).
bool ends_with_backslash(std::string_view text);

}  // namespace hemu
