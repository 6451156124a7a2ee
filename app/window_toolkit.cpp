#include "app/window_toolkit.h"

#include <commctrl.h>

#include "app/fatal_error_text.h"
#include "icons/win32_picture_box.h"

namespace hemu {

std::string WindowToolkit::read_field(Control box_name) {
  HWND box = window_.control(box_name);
  const int length = GetWindowTextLengthA(box);
  if (length <= 0)
    return std::string();
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  text.resize(static_cast<std::size_t>(GetWindowTextA(box, text.data(), length + 1)));
  return text;
}

void WindowToolkit::set_field(Control box, const std::string& text) {
  SetWindowTextA(window_.control(box), text.c_str());
}

void WindowToolkit::set_caption(const std::string& text) {
  SetWindowTextA(window_.handle(), text.c_str());
}

void WindowToolkit::set_status(const std::string& text) {
  SendMessageA(window_.control(Control::状态条1), SB_SETTEXTA, 1,
               reinterpret_cast<LPARAM>(text.c_str()));
}

void WindowToolkit::set_picture(const std::vector<std::uint8_t>& bytes) {
  hemu::set_picture(window_.control(Control::图片框), bytes);
}

void WindowToolkit::show_message_box(const std::string& text, unsigned style,
                                     const std::string& title) {
  // No owner window: task-modal keeps the main window from input while the box is up.
  const UINT type = (style & MB_SYSTEMMODAL) ? style : style | MB_TASKMODAL;
  MessageBoxA(nullptr, text.c_str(), title.empty() ? "信息：" : title.c_str(), type);
}

void WindowToolkit::fatal_error(const std::string& message, int code) {
  MessageBoxA(nullptr, fatal_error_text(message, code).c_str(), "错误", MB_ICONERROR);
  if (end_without_exit_routine_)
    end_without_exit_routine_();
  ExitProcess(static_cast<UINT>(-1));
}

}  // namespace hemu
