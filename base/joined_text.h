#pragma once
// Texts put together from pieces in one step. A chain of + makes, and later frees, a string for
// every piece it adds; one call with all the pieces makes one string and is far less code at each
// place that builds a message. Literal pieces are best written as "..."sv, whose length is known
// where they stand.
//   joined({"找不到程序“"sv, program, "”"sv})

#include <initializer_list>
#include <string>
#include <string_view>

namespace hemu {

using namespace std::string_view_literals;

std::string joined(std::initializer_list<std::string_view> pieces);
std::u16string joined(std::initializer_list<std::u16string_view> pieces);

// The number in decimal digits, as std::to_string writes it: one copy of the digit loop for
// every number a message shows (counts of names, error codes, cache name digits).
std::string decimal(long number);

}  // namespace hemu
