/*
 * Steps through the text one whole GBK character at a time, so only single-byte characters match
 * the separator; "a||b|" gives "a", "", "b".
 */
#include "assoc/text_split.h"

#include "base/gbk.h"

namespace hemu {

std::vector<std::string> split_text(std::string_view text, char separator) {
  std::vector<std::string> members;
  std::size_t start = 0;
  for (GbkCursor at(text); !at.done(); at.next()) {
    if (at.is(separator)) {
      members.emplace_back(text.substr(start, at.pos() - start));
      start = at.pos() + 1;
    }
  }
  if (start < text.size())
    members.emplace_back(text.substr(start));
  return members;
}

}  // namespace hemu
