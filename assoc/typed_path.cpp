#include "assoc/typed_path.h"

#include "base/gbk.h"

namespace hemu {

namespace {

std::string_view without_blanks(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front()))
    text.remove_prefix(1);
  // A trail byte is never a blank, so the end can be trimmed byte by byte.
  while (!text.empty() && blank(text.back()))
    text.remove_suffix(1);
  return text;
}

}  // namespace

std::string clean_typed_path(std::string_view typed) {
  std::string_view path = without_blanks(typed);
  if (path.size() >= 2 && path.front() == '"' && path.back() == '"' &&
      !ends_in_half_character(path.substr(0, path.size() - 1)))
    path = without_blanks(path.substr(1, path.size() - 2));
  return std::string(path);
}

bool is_bare_name(std::string_view path) {
  if (path.empty())
    return false;
  for (GbkCursor at(path); !at.done(); at.next()) {
    if (at.is('\\') || at.is('/') || at.is(':'))
      return false;
  }
  return true;
}

}  // namespace hemu
