/*
 * Carries out the toolkit's requests on the main window's controls. Each field maps to its edit
 * control and is read or written as ANSI text; the status goes to part 1 of the status bar.
 * Message boxes have no owner, so they are made task-modal unless system-modal is asked for.
 * fatal_error shows its box, runs the end sequence without the exit routine, then ends the
 * process.
 */
#include "app/window_toolkit.h"

#include <commctrl.h>

#include "app/fatal_error_text.h"
#include "app/picture_box.h"

namespace hemu {

namespace {

Control control_of(Field field) {
  switch (field) {
    case Field::编辑框_程序路径:
      return Control::编辑框_程序路径;
    case Field::编辑框_后缀名:
      return Control::编辑框_后缀名;
    case Field::编辑框_图标路径:
      return Control::编辑框_图标路径;
    case Field::编辑框_文件类型:
      return Control::编辑框_文件类型;
    // The association-name field, and any value not listed above, falls through to the
    // association-name control.
    case Field::编辑框_关联名:
      break;
  }
  return Control::编辑框_关联名;
}

}  // namespace

std::string WindowToolkit::read_field(Field field) {
  HWND box = window_.control(control_of(field));
  const int length = GetWindowTextLengthA(box);
  if (length <= 0)
    return std::string();
  // One extra character leaves room for the null that GetWindowTextA writes; the string is then
  // cut to the count it reports copied, which may be fewer.
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  text.resize(static_cast<std::size_t>(GetWindowTextA(box, text.data(), length + 1)));
  return text;
}

void WindowToolkit::set_field(Field field, const std::string& text) {
  SetWindowTextA(window_.control(control_of(field)), text.c_str());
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
  ask(text, style, title);
}

Answer WindowToolkit::ask(const std::string& text, unsigned style, const std::string& title) {
  // No owner window: task-modal keeps the main window from input while the box is up.
  const UINT type = (style & MB_SYSTEMMODAL) ? style : style | MB_TASKMODAL;
  const int pressed =
      MessageBoxA(nullptr, text.c_str(), title.empty() ? "信息：" : title.c_str(), type);
  switch (pressed) {
    case IDYES:
      return Answer::yes;
    case IDNO:
      return Answer::no;
    case IDOK:
      return Answer::ok;
    default:
      return Answer::cancel;  // closed, or the box could not be shown
  }
}

void WindowToolkit::fatal_error(const std::string& message, int code) {
  MessageBoxA(nullptr, fatal_error_text(message, code).c_str(), "错误", MB_ICONERROR);
  // The window, shell library and OLE are released before ExitProcess, which ends with code -1
  // cast to UINT (0xFFFFFFFF).
  fatal_error_end_.end_without_exit_routine();
  ExitProcess(static_cast<UINT>(-1));
}

}  // namespace hemu
