#pragma once
// Drives the started program through whole user actions, each waited for until the program
// is back in its message loop: the next action's messages then cannot overtake the last one.

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "program_driver.h"
#include "window_children.h"

namespace hemu::testkit {

// Polls until ready() holds or the time is up; true when it held. Finer grained than
// wait_until(), as a long run waits thousands of times.
bool poll_until(const std::function<bool()>& ready,
                std::chrono::milliseconds timeout = std::chrono::seconds(15));

class ProgramSession {
 public:
  explicit ProgramSession(const std::string& program_file);
  ProgramSession(const ProgramSession&) = delete;
  ProgramSession& operator=(const ProgramSession&) = delete;
  ~ProgramSession();

  // Empty when the program started with its window and every control; else what went wrong.
  const std::string& start_problem() const { return start_problem_; }
  DrivenProgram& program() { return program_; }
  HANDLE process() const { return process_; }

  HWND control(Child child) const { return controls_[static_cast<int>(child)]; }
  std::string field(Child child) const { return program_.text(control(child)); }
  void set_field(Child child, const std::string& text) const {
    program_.set_text(control(child), text);
  }
  std::string status() const;

  // Writes a text no command ever shows into the status, so that the status after a press
  // tells whether the press changed it.
  bool mark_status(const std::string& mark);

  // Clicks a button as a posted BM_CLICK: what it opens runs modally, and this caller must not
  // wait inside it.
  void click(Child button) const;

  // A visible top-level "#32770" of the program with this title: an open-file dialog or a box.
  HWND find_dialog(const std::string& title) const;
  HWND wait_for_dialog(const std::string& title) const;
  bool wait_until_gone(HWND dialog) const;

  // Types the path into the open-file dialog's file-name box and confirms it.
  static void choose_file(HWND dialog, const std::string& path);
  static void cancel(HWND dialog);

 private:
  DrivenProgram program_;
  HANDLE process_ = nullptr;
  void* remote_text_ = nullptr;  // the mark's text, inside the program
  std::vector<HWND> controls_;
  std::string start_problem_;
};

}  // namespace hemu::testkit
