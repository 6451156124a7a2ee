/*
 * Drives the open-file dialog of a program started by DrivenProgram. browse clicks a browse
 * button, waits for the dialog titled by browse_title, records the file-name box's starting text,
 * and answers by typing a path, pressing OK or Cancel, or closing it. It then waits until the
 * dialog is gone and the program's thread is answering messages again, and checks the field the
 * button fills. Sends go through SendMessageTimeout with SMTO_ABORTIFHUNG, so a hung program fails
 * a step instead of blocking the test.
 */
#include "dialog_driver.h"

#include "program_texts.h"

namespace hemu::testkit {

namespace {

// Control id of the dialog's file-name box; every read and write of the box goes through
// GetDlgItem with it.
constexpr int kFileNameBox = 0x47C;

}  // namespace

HWND wait_for_open_dialog(const DrivenProgram& program, const std::string& title) {
  HWND dialog = nullptr;
  // The lambda stores each find in dialog, which is returned as the last poll left it; polling
  // stops after 15 seconds.
  wait_until(
      [&] {
        dialog = find_top_level_window(program.process_id(), "#32770", title.c_str());
        // The box is made after the frame shows; a dialog without it cannot be driven yet.
        return dialog && GetDlgItem(dialog, kFileNameBox);
      },
      seconds(15), program.poll_interval());
  return dialog;
}

std::string dialog_file_name(HWND dialog) {
  char text[1024] = "";
  // Text longer than the 1024-char buffer is cut short; if the send fails or times out, the buffer
  // keeps its empty start and "" comes back.
  SendMessageTimeoutA(GetDlgItem(dialog, kFileNameBox), WM_GETTEXT, sizeof(text),
                      reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, nullptr);
  return text;
}

void confirm_file(HWND dialog, const std::string& path) {
  SendMessageTimeoutA(GetDlgItem(dialog, kFileNameBox), WM_SETTEXT, 0,
                      reinterpret_cast<LPARAM>(path.c_str()), SMTO_ABORTIFHUNG, 5000, nullptr);
  press_ok(dialog);
}

void confirm_file(HWND dialog, const std::wstring& path) {
  SendMessageTimeoutW(GetDlgItem(dialog, kFileNameBox), WM_SETTEXT, 0,
                      reinterpret_cast<LPARAM>(path.c_str()), SMTO_ABORTIFHUNG, 5000, nullptr);
  press_ok(dialog);
}

void press_ok(HWND dialog) {
  // Posted, not sent, so the call returns without waiting for the dialog's command to run;
  // wait_until_command_done does that waiting.
  PostMessageA(dialog, WM_COMMAND, IDOK, 0);
}

void cancel_dialog(HWND dialog) {
  PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
}

void close_dialog(HWND dialog) {
  PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
}

bool wait_until_command_done(const DrivenProgram& program, HWND dialog) {
  if (!program.wait_until_gone(dialog))
    return false;
  DWORD_PTR result = 0;
  // The WM_NULL send is answered only once the window's thread takes messages again, after the
  // command that opened the dialog has returned; a 15-second timeout gives false.
  return SendMessageTimeoutA(program.window(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 15000, &result) !=
         0;
}

const char* browse_title(Child button) {
  // 按钮1 gets the program dialog's title; any other button gets the icon dialog's.
  return button == 按钮1 ? kProgramDialogTitle : kIconDialogTitle;
}

::testing::AssertionResult browse(const DrivenProgram& program, Child button, Answer answer,
                                  const std::string& path, std::string* opened_with) {
  const char* title = browse_title(button);
  program.click(button);
  HWND dialog = wait_for_open_dialog(program, title);
  if (!dialog)
    return ::testing::AssertionFailure() << "no dialog titled " << title;
  if (opened_with)
    *opened_with = dialog_file_name(dialog);
  switch (answer) {
    case Answer::kConfirm:
      confirm_file(dialog, path);
      break;
    case Answer::kAcceptShown:
      press_ok(dialog);
      break;
    case Answer::kCancel:
      cancel_dialog(dialog);
      break;
    case Answer::kClose:
      close_dialog(dialog);
      break;
  }
  if (!wait_until_command_done(program, dialog))
    return ::testing::AssertionFailure()
           << "the dialog titled " << title << " did not close, or its command did not end";
  // Only a confirmed path is checked against the field, because the other answers leave the field
  // to the program.
  const Child field = button == 按钮1 ? 编辑框_程序路径 : 编辑框_图标路径;
  if (answer == Answer::kConfirm && program.field(field) != path)
    return ::testing::AssertionFailure()
           << "the dialog titled " << title << " gave " << program.field(field) << ", not " << path;
  return ::testing::AssertionSuccess();
}

}  // namespace hemu::testkit
