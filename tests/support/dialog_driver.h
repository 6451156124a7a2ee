#pragma once
// Drives the open-file dialog of a program started by DrivenProgram: Wine's dialog is a
// top-level "#32770" window of the program's process, captioned with the dialog title.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "program_driver.h"

namespace hemu::testkit {

// The visible dialog of the program with this caption, once it shows; null when it never does.
HWND wait_for_open_dialog(const DrivenProgram& program, const std::string& title);

// The text of the dialog's file-name box.
std::string dialog_file_name(HWND dialog);

// Types the path into the file-name box and presses OK. The wide form types a path that the
// code page may not hold.
void confirm_file(HWND dialog, const std::string& path);
void confirm_file(HWND dialog, const std::wstring& path);
// Presses OK on what the dialog shows.
void press_ok(HWND dialog);
void cancel_dialog(HWND dialog);
// Closes the dialog the way its frame's close box does.
void close_dialog(HWND dialog);

// Waits until the dialog is gone and then until the command that opened it has run to its end:
// the program's one thread answers a sent message only when it next looks for messages.
bool wait_until_command_done(const DrivenProgram& program, HWND dialog);

// How a browse answers its dialog: type the path and press OK, press OK on what the dialog
// shows, press Cancel, or close it.
enum class Answer { kConfirm, kAcceptShown, kCancel, kClose };

// The title of the dialog a browse button (按钮1 or 按钮2) opens.
const char* browse_title(Child button);

// Clicks a browse button, answers the dialog it opens and waits until the command has run to
// its end; a confirmed path must then stand in the button's field. The text the dialog's
// file-name box started with goes to opened_with when given.
::testing::AssertionResult browse(const DrivenProgram& program, Child button, Answer answer,
                                  const std::string& path = "", std::string* opened_with = nullptr);

}  // namespace hemu::testkit
