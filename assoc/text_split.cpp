#include "assoc/text_split.h"

namespace hemu {

namespace {

bool is_lead_byte(char c) {
  return static_cast<unsigned char>(c) >= 0x80;
}

}  // namespace

std::vector<std::string> split_text(std::string_view text, char separator) {
  std::vector<std::string> members;
  size_t start = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    if (text[pos] == separator) {
      members.emplace_back(text.substr(start, pos - start));
      start = ++pos;
    } else if (is_lead_byte(text[pos])) {
      // Half a character at the very end: the scan stops and the byte stays in the last member.
      if (pos + 1 == text.size())
        break;
      pos += 2;
    } else {
      ++pos;
    }
  }
  if (start < text.size())
    members.emplace_back(text.substr(start));
  return members;
}

bool ends_with_backslash(std::string_view text) {
  bool last_is_backslash = false;
  for (size_t pos = 0; pos < text.size();) {
    last_is_backslash = text[pos] == '\\';
    pos += is_lead_byte(text[pos]) ? 2 : 1;
  }
  return last_is_backslash;
}

}  // namespace hemu
