/*
 * Joins narrow or UTF-16 pieces into one string sized once up front, and writes a long as decimal
 * digits into a stack buffer filled from its end.
 */
#include "base/joined_text.h"

#include <algorithm>

namespace hemu {

namespace {

template <typename Char>
std::basic_string<Char> join(std::initializer_list<std::basic_string_view<Char>> pieces) {
  std::size_t size = 0;
  for (const auto piece : pieces)
    size += piece.size();
  // The summed size lets the string be made once; each copy then fills exactly its share, ending
  // at the string's end.
  std::basic_string<Char> text(size, Char());
  Char* end = text.data();
  for (const auto piece : pieces)
    end = std::copy(piece.begin(), piece.end(), end);
  return text;
}

}  // namespace

std::string joined(std::initializer_list<std::string_view> pieces) {
  return join(pieces);
}

std::u16string joined(std::initializer_list<std::u16string_view> pieces) {
  return join(pieces);
}

std::string decimal(long number) {
  // Digits from the last; the magnitude is taken unsigned so that the smallest number has one.
  char digits[24];
  char* start = digits + sizeof digits;
  unsigned long rest =
      number < 0 ? 0 - static_cast<unsigned long>(number) : static_cast<unsigned long>(number);
  // A do-loop, so zero still gives "0"; -305 becomes 5, 0, 3 written backwards, then '-', making
  // "-305".
  do {
    *--start = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  if (number < 0)
    *--start = '-';
  return std::string(start, digits + sizeof digits);
}

}  // namespace hemu
