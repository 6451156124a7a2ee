// Files dropped on the window, in process with real drop handles (DROPFILES in global memory,
// as the shell makes them) sent to the window: first to the window alone, to see which browse
// each drop stands in for and which drops are refused; then to the whole program running on a
// thread of the test, to see a drop do what the browse does.
#include <windows.h>
// After windows.h.
#include <shlobj.h>

#include <gtest/gtest.h>

#include <commctrl.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/file_drop.h"
#include "app/main_window.h"
#include "app/program.h"
#include "assoc/win32_platform.h"
#include "base/cached_icon_path.h"
#include "icons/win32_icon_capture.h"
#include "program_driver.h"
#include "program_texts.h"
#include "scratch_files.h"

namespace hemu {
namespace {

using testkit::wait_until;
using testkit::wide;

constexpr char kNotepad[] = "C:\\windows\\notepad.exe";
constexpr char kShell32[] = "C:\\windows\\system32\\shell32.dll";

// A drop as the shell hands it over: DROPFILES, then the names, each ended by a NUL, and one
// more NUL; wide names, or names in the ANSI code page.
template <typename Char>
HDROP make_drop(const std::vector<std::basic_string<Char>>& names, POINT point,
                bool outside_client_area = false) {
  std::size_t size = sizeof(DROPFILES) + sizeof(Char);
  for (const auto& name : names)
    size += (name.size() + 1) * sizeof(Char);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
  drop->pFiles = sizeof(DROPFILES);
  drop->pt = point;
  drop->fNC = outside_client_area;
  drop->fWide = sizeof(Char) == sizeof(wchar_t);
  auto* at = reinterpret_cast<Char*>(reinterpret_cast<char*>(drop) + sizeof(DROPFILES));
  for (const auto& name : names) {
    std::memcpy(at, name.c_str(), (name.size() + 1) * sizeof(Char));
    at += name.size() + 1;
  }
  GlobalUnlock(memory);
  return static_cast<HDROP>(memory);
}

HDROP drop_of(const std::vector<std::wstring>& names, POINT point) {
  return make_drop<wchar_t>(names, point);
}

// The centre of a control, in the client coordinates of the main window.
POINT centre_of(HWND main_window, HWND control) {
  RECT rect;
  GetWindowRect(control, &rect);
  POINT centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  ScreenToClient(main_window, &centre);
  return centre;
}

struct Dropped {
  DropTarget target;
  std::string path;
};

struct RecordedDrops final : MainWindowEvents {
  void on_click(Control) noexcept override {}
  void on_file_dropped(DropTarget target, const std::string& path) noexcept override {
    drops.push_back({target, path});
  }
  std::vector<Dropped> drops;
};

class DropOnWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(window.create());
    // Drop points are looked up among the visible controls, as on the screen.
    ShowWindow(window.handle(), SW_SHOWNOACTIVATE);
  }
  void TearDown() override { window.destroy(); }

  HWND control(Control which) const { return window.control(which); }
  POINT centre(Control which) const { return centre_of(window.handle(), control(which)); }
  void send(HDROP drop) const {
    SendMessageA(window.handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
  }
  // An empty file of the test's own in the temporary folder, made with its wide name so that
  // names outside the code page can be made too; empty when it could not be made.
  std::wstring scratch_file(const std::wstring& stem) {
    wchar_t folder[MAX_PATH] = L"";
    GetTempPathW(MAX_PATH, folder);
    return files.make_empty(folder + stem + std::to_wstring(GetCurrentProcessId()) + L".txt");
  }

  testkit::ScratchFiles files;
  RecordedDrops events;
  MainWindow window{GetModuleHandleA(nullptr), events};
};

TEST_F(DropOnWindow, AcceptsDroppedFiles) {
  EXPECT_TRUE(GetWindowLongA(window.handle(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
}

TEST_F(DropOnWindow, TheIconRowAndThePreviewStandForTheIconBrowse) {
  struct Case {
    const char* where;
    POINT point;
    DropTarget expected;
  };
  constexpr DropTarget program = DropTarget::program_file, icon = DropTarget::icon_file;
  const Case cases[] = {
      {"program path field", centre(Control::编辑框_程序路径), program},
      {"program browse button", centre(Control::按钮1), program},
      {"extension field", centre(Control::编辑框_后缀名), program},
      {"help text", centre(Control::标签2), program},
      {"association button", centre(Control::按钮3), program},
      {"status bar", centre(Control::状态条1), program},
      {"the window between controls", POINT{250, 160}, program},
      {"icon path label", POINT{20, 68}, icon},
      {"icon path field", centre(Control::编辑框_图标路径), icon},
      {"icon browse button", centre(Control::按钮2), icon},
      {"preview", centre(Control::图片框), icon},
      {"preview frame", POINT{12, 96}, icon},
  };
  for (const Case& c : cases) {
    events.drops.clear();
    send(drop_of({wide(kNotepad)}, c.point));
    ASSERT_EQ(events.drops.size(), 1u) << c.where;
    EXPECT_EQ(events.drops[0].target, c.expected) << c.where;
    EXPECT_EQ(events.drops[0].path, kNotepad) << c.where;
  }
}

TEST_F(DropOnWindow, ADropOnTheFrameStandsForTheProgramBrowse) {
  send(make_drop<wchar_t>({wide(kNotepad)}, centre(Control::编辑框_图标路径), true));
  ASSERT_EQ(events.drops.size(), 1u);
  EXPECT_EQ(events.drops[0].target, DropTarget::program_file);
}

TEST_F(DropOnWindow, OnlyTheFirstFileOfSeveralIsUsed) {
  send(drop_of({wide(kShell32), wide(kNotepad)}, centre(Control::编辑框_程序路径)));
  ASSERT_EQ(events.drops.size(), 1u);
  EXPECT_EQ(events.drops[0].path, kShell32);
}

TEST_F(DropOnWindow, NamesInTheCodePageArriveAsTheyAreInBothKindsOfDrop) {
  const std::wstring chinese = scratch_file(L"图标文件_");
  ASSERT_FALSE(chinese.empty());
  char ansi[MAX_PATH] = "";
  WideCharToMultiByte(CP_ACP, 0, chinese.c_str(), -1, ansi, sizeof(ansi), nullptr, nullptr);
  ASSERT_EQ(wide(ansi), chinese);

  send(drop_of({chinese}, centre(Control::编辑框_程序路径)));
  send(make_drop<char>({ansi}, centre(Control::编辑框_图标路径)));
  ASSERT_EQ(events.drops.size(), 2u);
  EXPECT_EQ(events.drops[0].path, ansi);
  EXPECT_EQ(events.drops[1].path, ansi);
  EXPECT_EQ(events.drops[1].target, DropTarget::icon_file);
}

// None of these reaches the program: not the first name's folder, not a name the code page
// cannot hold (the files exist, so only their names keep them out), not a file that is gone,
// not an empty drop, not a name longer than any path.
TEST_F(DropOnWindow, RefusesWhatNoBrowseCouldPick) {
  const std::wstring foreign = scratch_file(L"Se\u00F1or_\uD55C_");
  ASSERT_FALSE(foreign.empty());
  // The code page writes "²" as "2": the name would lead to another file, which exists.
  const std::wstring look_alike = scratch_file(L"drop_\u00B2_");
  ASSERT_FALSE(look_alike.empty() || scratch_file(L"drop_2_").empty());
  wchar_t temp[MAX_PATH] = L"";
  GetTempPathW(MAX_PATH, temp);
  struct Case {
    const char* name;
    std::vector<std::wstring> files;
  };
  const Case cases[] = {
      {"a folder", {L"C:\\windows"}},
      {"a folder before a file", {L"C:\\windows\\system32", wide(kNotepad)}},
      {"the temporary folder, with its backslash", {temp}},
      {"a name outside the code page", {foreign}},
      {"a name the code page turns into another file's", {look_alike}},
      {"a name outside the code page before a file", {foreign, wide(kNotepad)}},
      {"a file that is not there", {L"C:\\windows\\no_such_program_here.exe"}},
      {"no file at all", {}},
      {"a name longer than any path", {L"C:\\" + std::wstring(40000, L'a')}},
  };
  for (const Case& c : cases) {
    send(drop_of(c.files, centre(Control::编辑框_程序路径)));
    EXPECT_TRUE(events.drops.empty()) << c.name;
    events.drops.clear();
  }
}

// A command's dialog or box disables the window; a drop then must not start a command inside
// the one that runs.
TEST_F(DropOnWindow, IsIgnoredWhileTheWindowIsDisabled) {
  EnableWindow(window.handle(), FALSE);
  send(drop_of({wide(kNotepad)}, centre(Control::编辑框_程序路径)));
  EnableWindow(window.handle(), TRUE);
  EXPECT_TRUE(events.drops.empty());
  send(drop_of({wide(kNotepad)}, centre(Control::编辑框_程序路径)));
  EXPECT_EQ(events.drops.size(), 1u);
}

// The window releases every drop it is given, used or refused: a long run of drops of large
// lists leaves the process's memory where it was.
// Every drop is released once read, used or refused: its handle is no longer valid after the
// window has had it.
TEST_F(DropOnWindow, ReleasesEveryDrop) {
  struct Case {
    const char* name;
    std::vector<std::wstring> files;
    bool enabled;
  };
  const Case cases[] = {
      {"a file used", {wide(kNotepad)}, true},
      {"a folder refused", {L"C:\\windows"}, true},
      {"no file", {}, true},
      {"a file while the window is disabled", {wide(kNotepad)}, false},
  };
  for (const Case& c : cases) {
    EnableWindow(window.handle(), c.enabled);
    const HDROP drop = drop_of(c.files, centre(Control::编辑框_程序路径));
    ASSERT_NE(GlobalSize(drop), 0u) << c.name;
    send(drop);
    EXPECT_EQ(GlobalSize(drop), 0u) << c.name;
    EXPECT_EQ(GlobalFlags(drop), static_cast<UINT>(GMEM_INVALID_HANDLE)) << c.name;
  }
}

// What the icon capture writes for the source, made by the capture itself into a file of the
// test, to hold the program's cache file against.
std::vector<std::uint8_t> captured_icon(const std::string& source) {
  char folder[MAX_PATH] = "";
  GetTempPathA(MAX_PATH, folder);
  const std::string target =
      std::string(folder) + "drop_expected_" + std::to_string(GetCurrentProcessId()) + ".ico";
  Win32IconCapture capture;
  capture.extract(source, target);
  std::vector<std::uint8_t> bytes = read_file_bytes(target);
  DeleteFileA(target.c_str());
  return bytes;
}

// The whole program, run on a thread of the test with the services of the program file, and
// given drops from the test's thread as the shell would post them.
class DropOnProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    runner = std::thread([this] {
      program_thread = GetCurrentThreadId();
      const ProgramParts parts{cached, shell, [this] { shell.unload(); }, [] {}};
      run_program(GetModuleHandleA(nullptr), parts);
    });
    ASSERT_TRUE(wait_until([&] {
      window = testkit::find_top_level_window(GetCurrentProcessId(), "Quorvanta");
      return window != nullptr;
    }));
    children = testkit::child_windows(window);
    ASSERT_EQ(children.size(), static_cast<std::size_t>(kControlCount));
  }
  void TearDown() override {
    if (window)
      PostMessageA(window, WM_CLOSE, 0, 0);
    else if (program_thread)
      PostThreadMessageA(program_thread, WM_QUIT, 0, 0);
    runner.join();
  }

  // The children in creation order, the preview after its group box.
  HWND child(Control which) const { return children[static_cast<std::size_t>(which)]; }
  std::string text(Control field) const {
    char buffer[1024] = "";
    SendMessageA(child(field), WM_GETTEXT, sizeof(buffer), reinterpret_cast<LPARAM>(buffer));
    return buffer;
  }
  std::string status() const {
    char buffer[256] = "";
    SendMessageA(child(Control::状态条1), SB_GETTEXTA, 1, reinterpret_cast<LPARAM>(buffer));
    return buffer;
  }
  // Returns when the program has handled the drop, command included.
  void drop_on(Control where, const std::string& file) const {
    const HDROP drop = drop_of({wide(file)}, centre_of(window, child(where)));
    SendMessageA(window, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
  }
  // The paths of the cache files the test's drops wrote.
  std::vector<std::string> new_cache_files() const {
    std::vector<std::string> added;
    for (const std::string& name : cache_files.names())
      added.push_back(testkit::cache_folder() + name);
    return added;
  }

  testkit::NewCacheFiles cache_files;  // they go after the program has ended
  CachedIconPath cached;
  Shell32Notifier shell;
  std::thread runner;
  DWORD program_thread = 0;
  HWND window = nullptr;
  std::vector<HWND> children;
};

TEST_F(DropOnProgram, AProgramDroppedOnItsFieldIsTakenAndItsIconCaptured) {
  drop_on(Control::编辑框_程序路径, kNotepad);
  EXPECT_EQ(text(Control::编辑框_程序路径), kNotepad);
  EXPECT_EQ(text(Control::编辑框_图标路径), "");
  EXPECT_EQ(status(), testkit::kWaiting);
  const std::vector<std::string> made = new_cache_files();
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(cached.text(), made[0]);
  const std::vector<std::uint8_t> icon = read_file_bytes(made[0]);
  EXPECT_FALSE(icon.empty());
  EXPECT_EQ(icon, captured_icon(kNotepad));
}

TEST_F(DropOnProgram, AFileDroppedOnThePreviewIsTakenAsTheIcon) {
  drop_on(Control::图片框, kShell32);
  EXPECT_EQ(text(Control::编辑框_图标路径), kShell32);
  EXPECT_EQ(text(Control::编辑框_程序路径), "");
  EXPECT_EQ(status(), testkit::kWaiting);
  const std::vector<std::string> made = new_cache_files();
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(cached.text(), made[0]);
  EXPECT_EQ(read_file_bytes(made[0]), captured_icon(kShell32));
}

// As with the browse buttons, a program picked after an icon keeps the icon.
TEST_F(DropOnProgram, AProgramDroppedAfterAnIconKeepsTheIcon) {
  drop_on(Control::按钮2, kShell32);
  const std::string icon_cache = cached.text();
  drop_on(Control::按钮1, kNotepad);
  EXPECT_EQ(text(Control::编辑框_程序路径), kNotepad);
  EXPECT_EQ(text(Control::编辑框_图标路径), kShell32);
  EXPECT_EQ(cached.text(), icon_cache);
  EXPECT_EQ(new_cache_files().size(), 1u);
}

TEST_F(DropOnProgram, ADropWhileABoxIsOpenChangesNothing) {
  // The association button with no extension shows a task-modal box.
  PostMessageA(child(Control::按钮3), BM_CLICK, 0, 0);
  HWND box = nullptr;
  ASSERT_TRUE(wait_until([&] {
    box = testkit::find_top_level_window(GetCurrentProcessId(), "#32770");
    return box != nullptr;
  }));
  drop_on(Control::编辑框_程序路径, kNotepad);
  EXPECT_TRUE(IsWindow(box));
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(wait_until([&] { return !IsWindow(box); }));
  EXPECT_EQ(text(Control::编辑框_程序路径), "");
  EXPECT_TRUE(new_cache_files().empty());
  EXPECT_FALSE(cached.has_value());
}

// The messages a shell drop needs are let through, and no other: a recording filter stands in
// for ChangeWindowMessageFilterEx, which Wine accepts without effect.
std::vector<std::pair<UINT, DWORD>> filtered;
HWND filtered_window = nullptr;
BOOL WINAPI record_filter(HWND window, UINT message, DWORD action, void* change) {
  filtered_window = window;
  filtered.emplace_back(message, change ? 0xFFFFFFFF : action);
  return TRUE;
}

TEST(DropMessageFilter, LetsExactlyTheDropMessagesThrough) {
  filtered.clear();
  const HWND window = reinterpret_cast<HWND>(0x1234);
  let_drops_through(window, record_filter);
  EXPECT_EQ(filtered_window, window);
  const std::vector<std::pair<UINT, DWORD>> expected = {
      {WM_DROPFILES, MSGFLT_ALLOW}, {WM_COPYDATA, MSGFLT_ALLOW}, {0x0049, MSGFLT_ALLOW}};
  EXPECT_EQ(filtered, expected);
  filtered.clear();
  let_drops_through(window, nullptr);
  EXPECT_TRUE(filtered.empty());
}

TEST(DropMessageFilter, IsBoundByNameFromUser32) {
  const MessageFilterFunction filter = bind_message_filter();
  ASSERT_NE(filter, nullptr) << "Wine's user32 has ChangeWindowMessageFilterEx";
  EXPECT_EQ(reinterpret_cast<void*>(filter),
            reinterpret_cast<void*>(
                GetProcAddress(GetModuleHandleA("user32.dll"), "ChangeWindowMessageFilterEx")));
}

}  // namespace
}  // namespace hemu
