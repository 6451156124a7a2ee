#pragma once
// Starts a copy of the program under test and drives its window from outside, the way a user
// and the shell would: through the window handles, messages and real key presses.

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "scratch_files.h"
#include "wait_until.h"
#include "window_children.h"

namespace hemu::testkit {

// A visible top-level window of the process with that class (in any case) and, when a title is
// given, that title; null when there is none.
HWND find_top_level_window(DWORD process_id, const char* window_class, const char* title = nullptr);

// The window's children in creation order, each followed by its own children.
std::vector<HWND> child_windows(HWND parent);

// Windows paths name the same file whatever the case of their letters; the open-file dialog and
// a drop write a folder's name as the file system stores it.
::testing::AssertionResult same_path(const std::string& shown, const std::string& expected);

class DrivenProgram {
 public:
  // Starts program with the command-line arguments and waits for its main window to show with
  // all of its children. The program runs in current_folder when one is given, else in the
  // test's own.
  explicit DrivenProgram(const std::string& program, const std::string& arguments = "",
                         const std::string& current_folder = "");
  DrivenProgram(const DrivenProgram&) = delete;
  DrivenProgram& operator=(const DrivenProgram&) = delete;
  // Ends the process if it still runs, so a failed test leaves nothing behind.
  ~DrivenProgram();

  bool started() const { return window_ != nullptr; }
  // Started, and the window has every child window_children.h names.
  bool ready() const { return children_.size() == static_cast<std::size_t>(kChildCount); }
  HWND window() const { return window_; }
  DWORD process_id() const { return process_.dwProcessId; }
  // The process handle, with every right.
  HANDLE process() const { return process_.hProcess; }

  // The main window's children in creation order, each followed by its own children.
  std::vector<HWND> controls() const;
  // One of them by name, as found once the window showed; only when ready().
  HWND child(Child which) const { return children_.at(which); }

  std::string text(HWND window) const;
  void set_text(HWND window, const std::string& text) const;
  std::string field(Child which) const { return text(child(which)); }
  void set_field(Child which, const std::string& text) const { set_text(child(which), text); }

  // A part of the status bar, read through a buffer made in the program's memory.
  std::string status_text(HWND status_bar, int part) const;
  std::vector<int> status_parts(HWND status_bar) const;
  // The status bar's second part, where the commands report.
  std::string status() const { return status_text(child(状态条1), 1); }
  // Writes a text no command shows into the status, so that the status after an action tells
  // whether the action wrote it; true when the status then reads the mark.
  bool mark_status(const std::string& mark) const;

  // The focused window of the program's user-interface thread.
  HWND focus() const;
  // Makes the window the foreground one, then presses key (with Shift when asked).
  void press(WORD key, bool shift = false) const;
  // The same for another window of the program, such as one of its boxes.
  static void press_in(HWND window, WORD key, bool shift = false);
  // Clicks a button as a posted BM_CLICK: what the click opens runs modally, and the driver
  // must not wait inside it.
  void click(Child button) const;

  // A visible message box of the program, or null.
  HWND message_box() const;
  HWND wait_for_message_box() const;
  static std::string message_box_text(HWND box);
  // Closes the box with a button: OK, or Yes, No or Cancel for a question.
  static void dismiss(HWND box, int button = IDOK);
  // The ids of the box's visible push buttons, in creation order (IDYES, IDNO, ...).
  static std::vector<int> box_buttons(HWND box);
  // The id of the button that Enter presses: the one styled as the default push button, else
  // the one the box names when asked with DM_GETDEFID; 0 when there is none.
  static int default_button(HWND box);
  // The standard icon the box shows, told by its pixels on the screen against each standard
  // icon drawn here on the same background: "error", "warning", "question" or "information";
  // "none" without an icon, "unknown" for any other picture.
  static std::string box_icon(HWND box);
  // After a click on the associate button: the message box once one shows, or null once the
  // status reads `settled` without one.
  HWND wait_for_box_or_status(const std::string& settled) const;

  // A visible "#32770" window of the program with the title: an open-file dialog or a box.
  HWND find_dialog(const std::string& title) const;
  HWND wait_for_dialog(const std::string& title) const;
  bool wait_until_gone(HWND window) const;

  // The preview box as the screen shows it: only its background colour, or an icon drawn
  // there.
  bool preview_is_empty() const;
  bool preview_shows_something() const;

  bool running() const;
  // Alive and answering messages: neither crashed nor stuck in a handler.
  bool answers(DWORD timeout_ms = 5000) const;

  // How often the driver's own waits look; a long run that waits thousands of times looks more
  // often.
  Milliseconds poll_interval() const { return poll_; }
  void set_poll_interval(Milliseconds poll) { poll_ = poll; }

  // Waits for the process to end; false when it did not end in time.
  bool wait_for_exit(DWORD* exit_code, Milliseconds timeout = seconds(15));

 private:
  bool wait(const std::function<bool()>& ready) const;

  PROCESS_INFORMATION process_{};
  HWND window_ = nullptr;
  std::vector<HWND> children_;
  Milliseconds poll_ = kPollInterval;
};

// Waits for a message box of the program, checks its caption (the program's) and text, presses
// its OK and waits until it has gone.
::testing::AssertionResult answer_box(const DrivenProgram& program, const std::string& text);

}  // namespace hemu::testkit
