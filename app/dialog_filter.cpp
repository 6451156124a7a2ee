#include "app/dialog_filter.h"

#include "base/gbk.h"

namespace hemu {

namespace {

// Whether text ends with two separators of their own; a trail byte 0x7C does not count.
bool ends_with_two_separators(std::string_view text) {
  int trailing = 0;
  for (GbkCursor at(text); !at.done(); at.next())
    trailing = at.is('|') ? trailing + 1 : 0;
  return trailing >= 2;
}

}  // namespace

std::string dialog_filter_list(std::string_view text) {
  std::string list(text);
  if (!ends_with_two_separators(text))
    list += "||";
  for (GbkCursor at(list); !at.done(); at.next()) {
    if (at.is('|'))
      list[at.pos()] = '\0';
  }
  return list;
}

}  // namespace hemu
