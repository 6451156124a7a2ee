/*
 * Builds the fatal error box text: a fixed heading, then code and message lines, each only when
 * present.
 */
#include "app/fatal_error_text.h"

#include "base/joined_text.h"

namespace hemu {

std::string fatal_error_text(const std::string& message, int code) {
  std::string text = "运行时出错!\r\n\r\n";
  if (code != 0)
    text += joined({"错误代码："sv, decimal(code), "\r\n\r\n"sv});
  if (!message.empty())
    text += joined({"错误信息："sv, message, "\r\n"sv});
  return text;
}

}  // namespace hemu
