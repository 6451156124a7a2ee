#include "app/fatal_error_text.h"

namespace hemu {

std::string fatal_error_text(const std::string& message, int code) {
  std::string text = "运行时出错!\r\n\r\n";
  if (code != 0)
    text += "错误代码：" + std::to_string(code) + "\r\n\r\n";
  if (!message.empty())
    text += "错误信息：" + message + "\r\n";
  return text;
}

}  // namespace hemu
