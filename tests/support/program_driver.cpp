/*
 * Drives the program under test from another process. DrivenProgram starts it with CreateProcessA,
 * finds its main window by class through EnumWindows and records the child controls once all of
 * them exist. Texts of plain controls go through WM_GETTEXT and WM_SETTEXT, which the system
 * carries across processes. Status-bar messages that take a pointer use a RemoteBuffer allocated
 * in the program's memory. Boxes and dialogs are found as visible "#32770" windows of the same
 * process, and every wait polls at the driver's interval for up to 15 seconds.
 */
#include "program_driver.h"

#include <commctrl.h>

#include <algorithm>

#include "program_texts.h"
#include "screen_pixels.h"

namespace hemu::testkit {

namespace {

// Carries the search into match_window through the LPARAM and carries the result back out. found
// stays null when no window matches.
struct WindowSearch {
  DWORD process_id;
  const char* window_class;
  const char* title;
  HWND found;
};

// Returning FALSE stops EnumWindows at the first match. Windows of other processes and hidden ones
// are skipped. The class is compared without case and the title exactly; a null title matches any
// window. Longer names are cut to fit the buffers.
BOOL CALLBACK match_window(HWND window, LPARAM search_address) {
  auto& search = *reinterpret_cast<WindowSearch*>(search_address);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != search.process_id || !IsWindowVisible(window))
    return TRUE;
  char name[64] = "", title[256] = "";
  GetClassNameA(window, name, sizeof(name));
  GetWindowTextA(window, title, sizeof(title));
  if (lstrcmpiA(name, search.window_class) != 0 ||
      (search.title && lstrcmpA(title, search.title) != 0))
    return TRUE;
  search.found = window;
  return FALSE;
}

// EnumChildWindows visits all descendants, so the list holds grandchildren too.
BOOL CALLBACK collect_child(HWND window, LPARAM list_address) {
  reinterpret_cast<std::vector<HWND>*>(list_address)->push_back(window);
  return TRUE;
}

// A block of memory in another process, for messages whose answers are written to a buffer.
class RemoteBuffer {
 public:
  // address_ is null when the allocation fails. write then returns false and read returns an empty
  // vector.
  RemoteBuffer(HANDLE process, std::size_t size)
      : process_(process),
        address_(VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)),
        size_(size) {}
  ~RemoteBuffer() {
    if (address_)
      VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
  }
  LPARAM address() const { return reinterpret_cast<LPARAM>(address_); }
  bool write(const void* bytes, std::size_t size) const {
    SIZE_T done = 0;
    return address_ && size <= size_ &&
           WriteProcessMemory(process_, address_, bytes, size, &done) && done == size;
  }
  // Always reads the whole block, whatever the message wrote into it.
  std::vector<char> read() const {
    std::vector<char> bytes(size_);
    SIZE_T done = 0;
    if (!address_ || !ReadProcessMemory(process_, address_, bytes.data(), size_, &done))
      bytes.clear();
    return bytes;
  }

 private:
  HANDLE process_;
  void* address_;
  std::size_t size_;
};

}  // namespace

HWND find_top_level_window(DWORD process_id, const char* window_class, const char* title) {
  WindowSearch search{process_id, window_class, title, nullptr};
  EnumWindows(match_window, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::vector<HWND> child_windows(HWND parent) {
  std::vector<HWND> list;
  EnumChildWindows(parent, collect_child, reinterpret_cast<LPARAM>(&list));
  return list;
}

::testing::AssertionResult same_path(const std::string& shown, const std::string& expected) {
  if (lstrcmpiA(shown.c_str(), expected.c_str()) == 0)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "\"" << shown << "\" is not " << expected;
}

DrivenProgram::DrivenProgram(const std::string& program, const std::string& arguments,
                             const std::string& current_folder) {
  // The program path is quoted so that a path with spaces stays one argument. CreateProcessA needs
  // a writable command line, hence data().
  std::string command_line = "\"" + windows_path(program) + "\"";
  if (!arguments.empty())
    command_line += " " + arguments;
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  if (!CreateProcessA(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      current_folder.empty() ? nullptr : current_folder.c_str(), &startup,
                      &process_)) {
    // Clearing process_ makes started() false and lets the destructor skip everything.
    process_ = {};
    return;
  }
  // Waits first for the main window. Only if it showed, it re-reads the controls until all of them
  // exist. Either wait may time out, leaving started() or ready() false.
  wait([&] {
    window_ = find_top_level_window(process_.dwProcessId, "Quorvanta");
    return window_ != nullptr;
  });
  if (window_)
    wait([&] {
      children_ = controls();
      return ready();
    });
}

DrivenProgram::~DrivenProgram() {
  if (!process_.hProcess)
    return;
  // Only a process that still runs is ended, with exit code 99. It gets up to five seconds to go
  // before its handles are closed.
  if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
    TerminateProcess(process_.hProcess, 99);
    WaitForSingleObject(process_.hProcess, 5000);
  }
  CloseHandle(process_.hThread);
  CloseHandle(process_.hProcess);
}

std::vector<HWND> DrivenProgram::controls() const {
  return child_windows(window_);
}

std::string DrivenProgram::text(HWND window) const {
  DWORD_PTR length = 0;
  // If either send fails or times out, length or copied stays 0 and the text comes back empty. The
  // buffer has room for the terminator, and the string is cut to the count copied.
  SendMessageTimeoutA(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length);
  std::string text(length + 1, '\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                      SMTO_ABORTIFHUNG, 5000, &copied);
  text.resize(copied);
  return text;
}

void DrivenProgram::set_text(HWND window, const std::string& text) const {
  DWORD_PTR result = 0;
  SendMessageTimeoutA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()),
                      SMTO_ABORTIFHUNG, 5000, &result);
}

// SB_GETTEXTA writes through the pointer it is given, so the buffer must live in the program. The
// low word of the reply is the length. A length not below the 1024-byte block, or a failed read,
// gives an empty string.
std::string DrivenProgram::status_text(HWND status_bar, int part) const {
  RemoteBuffer buffer(process_.hProcess, 1024);
  DWORD_PTR result = 0;
  SendMessageTimeoutA(status_bar, SB_GETTEXTA, part, buffer.address(), SMTO_ABORTIFHUNG, 5000,
                      &result);
  const std::vector<char> bytes = buffer.read();
  return std::string(bytes.data(), LOWORD(result) < bytes.size() ? LOWORD(result) : 0);
}

// SB_GETPARTS fills up to 16 right edges and returns the count. A count over 16 gives no parts.
// When the read fails, the count's worth of zeros is returned.
std::vector<int> DrivenProgram::status_parts(HWND status_bar) const {
  RemoteBuffer buffer(process_.hProcess, 16 * sizeof(int));
  DWORD_PTR count = 0;
  SendMessageTimeoutA(status_bar, SB_GETPARTS, 16, buffer.address(), SMTO_ABORTIFHUNG, 5000,
                      &count);
  const std::vector<char> bytes = buffer.read();
  std::vector<int> parts(count > 16 ? 0 : count);
  if (!bytes.empty())
    std::copy_n(bytes.data(), parts.size() * sizeof(int), reinterpret_cast<char*>(parts.data()));
  return parts;
}

// The mark and its terminator are copied into the program before SB_SETTEXTA puts them in part 1,
// the part status() reads. The read-back shows whether the bar took it.
bool DrivenProgram::mark_status(const std::string& mark) const {
  RemoteBuffer buffer(process_.hProcess, mark.size() + 1);
  if (!buffer.write(mark.c_str(), mark.size() + 1))
    return false;
  DWORD_PTR result = 0;
  SendMessageTimeoutA(child(状态条1), SB_SETTEXTA, 1, buffer.address(), SMTO_ABORTIFHUNG, 5000,
                      &result);
  return status() == mark;
}

HWND DrivenProgram::focus() const {
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  // Asks about the process's first thread; null when the call fails or nothing there has focus.
  if (!GetGUIThreadInfo(process_.dwThreadId, &info))
    return nullptr;
  return info.hwndFocus;
}

void DrivenProgram::press(WORD key, bool shift) const {
  press_in(window_, key, shift);
}

void DrivenProgram::press_in(HWND window, WORD key, bool shift) {
  // The system may refuse the foreground change; the keys then go to whatever window is in front.
  SetForegroundWindow(window);
  std::vector<INPUT> inputs;
  auto add = [&](WORD code, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = code;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    inputs.push_back(input);
  };
  if (shift)
    add(VK_SHIFT, false);
  add(key, false);
  add(key, true);
  if (shift)
    add(VK_SHIFT, true);
  // One SendInput batch keeps other input from slipping between Shift and the key.
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

void DrivenProgram::click(Child button) const {
  PostMessageA(child(button), BM_CLICK, 0, 0);
}

HWND DrivenProgram::message_box() const {
  return find_top_level_window(process_.dwProcessId, "#32770");
}

HWND DrivenProgram::wait_for_message_box() const {
  HWND box = nullptr;
  wait([&] { return (box = message_box()) != nullptr; });
  return box;
}

std::string DrivenProgram::message_box_text(HWND box) {
  // When no child has id 0xFFFF the send fails, and the empty buffer is returned.
  HWND text = GetDlgItem(box, 0xFFFF);
  char buffer[2048] = "";
  SendMessageTimeoutA(text, WM_GETTEXT, sizeof(buffer), reinterpret_cast<LPARAM>(buffer),
                      SMTO_ABORTIFHUNG, 5000, nullptr);
  return buffer;
}

void DrivenProgram::dismiss(HWND box, int button) {
  // Posting keeps the caller out of the box's modal loop.
  PostMessageA(box, WM_COMMAND, static_cast<WPARAM>(button), 0);
}

std::vector<int> DrivenProgram::box_buttons(HWND box) {
  std::vector<int> ids;
  for (HWND child : child_windows(box)) {
    char name[16] = "";
    GetClassNameA(child, name, sizeof(name));
    // BS_TYPEMASK keeps only the button-type bits, which leaves out check boxes, radio buttons and
    // group boxes, although their class is also Button.
    const LONG type = GetWindowLongA(child, GWL_STYLE) & BS_TYPEMASK;
    if (lstrcmpiA(name, "Button") == 0 && IsWindowVisible(child) &&
        (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON))
      ids.push_back(GetDlgCtrlID(child));
  }
  return ids;
}

int DrivenProgram::default_button(HWND box) {
  // Wine's message boxes mark their default with the button's style and answer DM_GETDEFID
  // with IDOK whatever it is.
  for (HWND child : child_windows(box)) {
    char name[16] = "";
    GetClassNameA(child, name, sizeof(name));
    if (lstrcmpiA(name, "Button") == 0 && IsWindowVisible(child) &&
        (GetWindowLongA(child, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
      return GetDlgCtrlID(child);
  }
  // A failed send, or a reply without DC_HASDEFID in its high word, gives 0.
  DWORD_PTR answer = 0;
  if (!SendMessageTimeoutA(box, DM_GETDEFID, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer) ||
      HIWORD(answer) != DC_HASDEFID)
    return 0;
  return LOWORD(answer);
}

std::string DrivenProgram::box_icon(HWND box) {
  HWND shown = nullptr;
  for (HWND child : child_windows(box)) {
    char name[16] = "";
    GetClassNameA(child, name, sizeof(name));
    // When several icon statics show, the last one in the list is used.
    if (lstrcmpiA(name, "Static") == 0 && IsWindowVisible(child) &&
        (GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
      shown = child;
  }
  if (!shown)
    return "none";
  RECT client{};
  GetClientRect(shown, &client);
  // The screen is read once its pixels stop changing. An empty capture or an empty client area
  // gives "unknown".
  const Pixels seen = settled_screen_pixels(client_rect_on_screen(shown));
  if (seen.empty() || client.right <= 0 || client.bottom <= 0)
    return "unknown";
  // Icon corners are transparent: the first pixel is the background.
  const COLORREF background = RGB((seen[0] >> 16) & 0xff, (seen[0] >> 8) & 0xff, seen[0] & 0xff);
  const struct {
    const char* name;
    LPCSTR icon;
  } standard[] = {{"error", IDI_ERROR},
                  {"warning", IDI_WARNING},
                  {"question", IDI_QUESTION},
                  {"information", IDI_INFORMATION}};
  // Each standard icon is drawn at the control's client size onto that background; only an exact
  // pixel match names it.
  for (const auto& candidate : standard) {
    Picture picture(client.right, client.bottom);
    const UniqueBrush brush(CreateSolidBrush(background));
    FillRect(picture.dc(), &client, brush.get());
    DrawIconEx(picture.dc(), 0, 0, LoadIconA(nullptr, candidate.icon), client.right, client.bottom,
               0, nullptr, DI_NORMAL);
    if (picture.pixels() == seen)
      return candidate.name;
  }
  return "unknown";
}

HWND DrivenProgram::wait_for_box_or_status(const std::string& settled) const {
  HWND box = nullptr;
  // The box is checked first in each round, so when both happen the box is returned.
  wait([&] { return (box = message_box()) != nullptr || status() == settled; });
  return box;
}

HWND DrivenProgram::find_dialog(const std::string& title) const {
  return find_top_level_window(process_.dwProcessId, "#32770", title.c_str());
}

HWND DrivenProgram::wait_for_dialog(const std::string& title) const {
  HWND dialog = nullptr;
  wait([&] { return (dialog = find_dialog(title)) != nullptr; });
  return dialog;
}

bool DrivenProgram::wait_until_gone(HWND window) const {
  return wait([&] { return !IsWindow(window); });
}

bool DrivenProgram::preview_is_empty() const {
  const Pixels pixels = client_pixels(child(图片框));
  // A failed capture counts as not empty. Every captured pixel must match the button-face colour.
  return !pixels.empty() && pixels_unlike(pixels, GetSysColor(COLOR_BTNFACE)) == 0;
}

bool DrivenProgram::preview_shows_something() const {
  // The smallest icon anyone draws covers far more than this.
  return pixels_unlike(client_pixels(child(图片框)), GetSysColor(COLOR_BTNFACE)) > 16;
}

bool DrivenProgram::running() const {
  return process_.hProcess && WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT;
}

// WM_NULL does nothing, so a reply within the timeout shows that the window's thread is pumping
// messages. SMTO_ABORTIFHUNG gives up at once on a thread the system already counts as hung.
bool DrivenProgram::answers(DWORD timeout_ms) const {
  DWORD_PTR result = 0;
  return running() &&
         SendMessageTimeoutA(window_, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, timeout_ms, &result) != 0;
}

bool DrivenProgram::wait(const std::function<bool()>& ready) const {
  return wait_until(ready, seconds(15), poll_);
}

// exit_code is written only when the process ended within the timeout.
bool DrivenProgram::wait_for_exit(DWORD* exit_code, Milliseconds timeout) {
  if (WaitForSingleObject(process_.hProcess, timeout) != WAIT_OBJECT_0)
    return false;
  GetExitCodeProcess(process_.hProcess, exit_code);
  return true;
}

::testing::AssertionResult answer_box(const DrivenProgram& program, const std::string& text) {
  // The text is read before the OK is posted, and a mismatch is reported only after that. A box
  // with the wrong text still closes.
  HWND box = program.wait_for_dialog(kCaption);
  if (!box)
    return ::testing::AssertionFailure() << "no box saying " << text;
  const std::string shown = DrivenProgram::message_box_text(box);
  DrivenProgram::dismiss(box);
  if (shown != text)
    return ::testing::AssertionFailure() << "the box says " << shown << ", not " << text;
  if (!program.wait_until_gone(box))
    return ::testing::AssertionFailure() << "the box saying " << text << " stayed";
  return ::testing::AssertionSuccess();
}

}  // namespace hemu::testkit
