#include "assoc/text_split.h"

#include "base/gbk.h"

namespace hemu {

std::vector<std::string> split_text(std::string_view text, char separator) {
  std::vector<std::string> members;
  std::size_t start = 0;
  for (std::size_t pos = 0; pos < text.size(); pos += gbk_character_size(text, pos)) {
    if (text[pos] == separator) {
      members.emplace_back(text.substr(start, pos - start));
      start = pos + 1;
    }
  }
  if (start < text.size())
    members.emplace_back(text.substr(start));
  return members;
}

}  // namespace hemu
