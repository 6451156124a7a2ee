#pragma once
// The filter list of the open-file dialog, from the "|"-separated text the commands give.

#include <string>
#include <string_view>

namespace hemu {

// "||" is appended unless the text already ends so, then every "|" becomes a NUL: descriptions
// and patterns alternate, and the list ends with an empty pair as the dialog expects. A "|"
// that is the trail byte of a two-byte GBK character is left alone.
std::string dialog_filter_list(std::string_view text);

}  // namespace hemu
