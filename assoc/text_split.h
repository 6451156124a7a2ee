#pragma once
// Splitting a text in the ANSI code page (GBK) at a one-byte separator; the second byte of a
// two-byte character is never taken as a separator, even when it is 0x5C ("\") or 0x7C ("|").

#include <string>
#include <string_view>
#include <vector>

namespace hemu {

// Splits text at a one-byte separator. An empty text gives no members; a final separator adds
// no empty member; members keep their blanks, dots and case exactly as typed.
std::vector<std::string> split_text(std::string_view text, char separator);

}  // namespace hemu
