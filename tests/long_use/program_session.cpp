/*
 * Starts the program under test and checks that its window has exactly kChildCount controls. It
 * then opens the process and reserves a small buffer inside it, recording the first failure in
 * start_problem_. mark_status copies text into that buffer and has the status bar show it. The
 * dialog helpers find the program's "#32770" windows by title, polling every 4 ms until they
 * appear or go.
 */
#include "program_session.h"

#include <commctrl.h>

#include <thread>

namespace hemu::testkit {

namespace {

// mark_status refuses marks this long or longer, as the terminating null must fit too.
constexpr SIZE_T kRemoteTextSize = 256;
// The dialog item that choose_file types the path into.
constexpr int kFileNameBox = 0x47C;

}  // namespace

bool poll_until(const std::function<bool()>& ready, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!ready()) {
    // The deadline is checked only after ready() fails, so even a zero timeout tries ready() once.
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(4));
  }
  return true;
}

ProgramSession::ProgramSession(const std::string& program_file) : program_(program_file) {
  if (!program_.started()) {
    start_problem_ = "the program's window did not show";
    return;
  }
  controls_ = program_.controls();
  // control() indexes controls_ by Child, so the count must match before any lookup.
  if (controls_.size() != static_cast<std::size_t>(kChildCount)) {
    start_problem_ = "the window has " + std::to_string(controls_.size()) + " controls";
    return;
  }
  process_ = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ | PROCESS_VM_WRITE |
                             PROCESS_VM_OPERATION | PROCESS_DUP_HANDLE,
                         FALSE, program_.process_id());
  if (process_)
    remote_text_ = VirtualAllocEx(process_, nullptr, kRemoteTextSize, MEM_COMMIT | MEM_RESERVE,
                                  PAGE_READWRITE);
  // Also null when OpenProcess failed, so this one check covers both steps.
  if (!remote_text_)
    start_problem_ = "cannot reach the program's memory";
}

ProgramSession::~ProgramSession() {
  if (remote_text_)
    VirtualFreeEx(process_, remote_text_, 0, MEM_RELEASE);
  if (process_)
    CloseHandle(process_);
}

std::string ProgramSession::status() const {
  return program_.status_text(control(Child::状态条1), 1);
}

bool ProgramSession::mark_status(const std::string& mark) {
  SIZE_T written = 0;
  // SB_SETTEXTA's pointer is read inside the program, hence the remote copy; size()+1 copies the
  // null.
  if (mark.size() >= kRemoteTextSize ||
      !WriteProcessMemory(process_, remote_text_, mark.c_str(), mark.size() + 1, &written))
    return false;
  DWORD_PTR result = 0;
  SendMessageTimeoutA(control(Child::状态条1), SB_SETTEXTA, 1,
                      reinterpret_cast<LPARAM>(remote_text_), SMTO_ABORTIFHUNG, 5000, &result);
  return status() == mark;
}

void ProgramSession::click(Child button) const {
  PostMessageA(control(button), BM_CLICK, 0, 0);
}

HWND ProgramSession::find_dialog(const std::string& title) const {
  return find_top_level_window(program_.process_id(), "#32770", title.c_str());
}

HWND ProgramSession::wait_for_dialog(const std::string& title) const {
  HWND dialog = nullptr;
  // The lambda keeps the last handle it found, which is null on timeout.
  poll_until([&] { return (dialog = find_dialog(title)) != nullptr; });
  return dialog;
}

bool ProgramSession::wait_until_gone(HWND dialog) const {
  return poll_until([&] { return !IsWindow(dialog); });
}

void ProgramSession::choose_file(HWND dialog, const std::string& path) {
  DWORD_PTR result = 0;
  SendMessageTimeoutA(GetDlgItem(dialog, kFileNameBox), WM_SETTEXT, 0,
                      reinterpret_cast<LPARAM>(path.c_str()), SMTO_ABORTIFHUNG, 5000, &result);
  // Posted, so the dialog handles it in its own loop, after the sent WM_SETTEXT has taken effect.
  PostMessageA(dialog, WM_COMMAND, IDOK, 0);
}

void ProgramSession::cancel(HWND dialog) {
  PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
}

}  // namespace hemu::testkit
