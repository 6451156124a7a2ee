#include "app/dialog_filter.h"

#include "base/gbk.h"

namespace hemu {

namespace {

// Whether text ends with two separators of their own; a trail byte 0x7C does not count.
bool ends_with_two_separators(std::string_view text) {
  int trailing = 0;
  for (std::size_t i = 0; i < text.size(); i += gbk_character_size(text, i))
    trailing = gbk_character_size(text, i) == 1 && text[i] == '|' ? trailing + 1 : 0;
  return trailing >= 2;
}

}  // namespace

std::string dialog_filter_list(std::string_view text) {
  std::string list(text);
  if (!ends_with_two_separators(text))
    list += "||";
  for (std::size_t i = 0; i < list.size(); i += gbk_character_size(list, i)) {
    if (list[i] == '|')
      list[i] = '\0';
  }
  return list;
}

}  // namespace hemu
