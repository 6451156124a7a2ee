#include "dialog_driver.h"

namespace hemu::testkit {

namespace {

constexpr int kFileNameBox = 0x47C;

}  // namespace

HWND wait_for_open_dialog(const DrivenProgram& program, const std::string& title) {
  HWND dialog = nullptr;
  wait_until([&] {
    dialog = find_top_level_window(program.process_id(), "#32770", title.c_str());
    // The box is made after the frame shows; a dialog without it cannot be driven yet.
    return dialog && GetDlgItem(dialog, kFileNameBox);
  });
  return dialog;
}

std::string dialog_file_name(HWND dialog) {
  char text[1024] = "";
  SendMessageTimeoutA(GetDlgItem(dialog, kFileNameBox), WM_GETTEXT, sizeof(text),
                      reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, nullptr);
  return text;
}

void confirm_file(HWND dialog, const std::string& path) {
  SendMessageTimeoutA(GetDlgItem(dialog, kFileNameBox), WM_SETTEXT, 0,
                      reinterpret_cast<LPARAM>(path.c_str()), SMTO_ABORTIFHUNG, 5000, nullptr);
  press_ok(dialog);
}

void press_ok(HWND dialog) {
  PostMessageA(dialog, WM_COMMAND, IDOK, 0);
}

void cancel_dialog(HWND dialog) {
  PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
}

void close_dialog(HWND dialog) {
  PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
}

bool wait_until_command_done(const DrivenProgram& program, HWND dialog) {
  if (!wait_until([&] { return !IsWindow(dialog); }))
    return false;
  DWORD_PTR result = 0;
  return SendMessageTimeoutA(program.window(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 15000, &result) !=
         0;
}

}  // namespace hemu::testkit
