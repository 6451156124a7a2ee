#pragma once
// Starts a copy of the program under test and drives its window from outside, the way a user
// and the shell would: through the window handles, messages and real key presses.

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace hemu::testkit {

// Polls until ready() holds or the time is up; true when it held.
bool wait_until(const std::function<bool()>& ready,
                std::chrono::milliseconds timeout = std::chrono::seconds(15));

// A visible top-level window of the process with that class (in any case) and, when a title is
// given, that title; null when there is none.
HWND find_top_level_window(DWORD process_id, const char* window_class, const char* title = nullptr);

// A Windows path for a file the build names with a host path.
std::string windows_path(const std::string& host_path);

class DrivenProgram {
 public:
  // Starts program with the command-line arguments and waits for its main window to show.
  explicit DrivenProgram(const std::string& program, const std::string& arguments = "");
  DrivenProgram(const DrivenProgram&) = delete;
  DrivenProgram& operator=(const DrivenProgram&) = delete;
  // Ends the process if it still runs, so a failed test leaves nothing behind.
  ~DrivenProgram();

  bool started() const { return window_ != nullptr; }
  HWND window() const { return window_; }
  DWORD process_id() const { return process_.dwProcessId; }

  // The main window's children in creation order, each followed by its own children.
  std::vector<HWND> controls() const;

  std::string text(HWND window) const;
  void set_text(HWND window, const std::string& text) const;
  // A part of the status bar, read through a buffer made in the program's memory.
  std::string status_text(HWND status_bar, int part) const;
  std::vector<int> status_parts(HWND status_bar) const;

  // The focused window of the program's user-interface thread.
  HWND focus() const;
  // Makes the window the foreground one, then presses key (with Shift when asked).
  void press(WORD key, bool shift = false) const;

  // A visible message box of the program, or null.
  HWND message_box() const;
  HWND wait_for_message_box() const;
  static std::string message_box_text(HWND box);
  static void dismiss(HWND box);

  // Waits for the process to end; false when it did not end in time.
  bool wait_for_exit(DWORD* exit_code,
                     std::chrono::milliseconds timeout = std::chrono::seconds(15));

 private:
  PROCESS_INFORMATION process_{};
  HWND window_ = nullptr;
};

}  // namespace hemu::testkit
