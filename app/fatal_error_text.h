#pragma once
#include <string>

namespace hemu {

// The text of the fatal error box: the code line only for a nonzero code, the message line only
// for a non-empty message.
std::string fatal_error_text(const std::string& message, int code);

}  // namespace hemu
