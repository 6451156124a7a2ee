// The program's window as a user meets it: started for real and looked at from outside. Wine
// answers no cross-process message that returns a GDI or icon handle, so fonts, icons and
// colours are checked in window_in_process_test.cpp.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "program_driver.h"
#include "program_texts.h"
#include "registry_scratch.h"
#include "screen_pixels.h"

namespace hemu {
namespace {

using namespace testkit;  // the driver, the window's children by name, the texts

// One row of the expected layout. A null text means the text is not compared. The three style
// fields are checked as masks: every bit of style_set and ex_style_set must be on, and every bit
// of style_clear must be off. Other bits may take any value.
struct ExpectedControl {
  Child child;
  const char* window_class;
  RECT rect;  // in the parent's client area
  const char* text;
  DWORD style_set;
  DWORD style_clear;
  DWORD ex_style_set;
};

// Masks shared by the rows. Labels must be visible and vertically centred, with no tab stop,
// border, sunken edge or notify bit. Edits must be visible, scroll sideways and be tab stops, with
// none of the listed formatting bits. Buttons must be centred, multiline, visible tab stops, and
// never the default push button.
constexpr DWORD kLabelSet = SS_CENTERIMAGE | WS_VISIBLE;
constexpr DWORD kLabelClear = WS_TABSTOP | WS_BORDER | SS_SUNKEN | SS_NOTIFY;
constexpr DWORD kEditSet = ES_AUTOHSCROLL | WS_TABSTOP | WS_VISIBLE;
constexpr DWORD kEditClear = ES_MULTILINE | ES_READONLY | ES_PASSWORD | ES_UPPERCASE |
                             ES_LOWERCASE | ES_NOHIDESEL | ES_CENTER | ES_RIGHT | ES_NUMBER |
                             WS_BORDER;
constexpr DWORD kButtonSet = BS_CENTER | BS_VCENTER | BS_MULTILINE | WS_TABSTOP | WS_VISIBLE;
constexpr DWORD kButtonClear = BS_DEFPUSHBUTTON;

// Rectangles are in the parent's client coordinates, so 图片框's row is relative to 分组框1, the parent
// checked for it. 状态条1's empty rectangle is never compared. 标签2 drops SS_CENTERIMAGE, unlike the
// other labels, and its null text leaves the help text to its own test.
const ExpectedControl kLayout[] = {
    {标签1, "Static", {8, 8, 88, 32}, "程序路径:", kLabelSet, kLabelClear, 0},
    {编辑框_程序路径, "Edit", {64, 10, 384, 30}, "", kEditSet, kEditClear, WS_EX_CLIENTEDGE},
    {按钮1, "Button", {384, 10, 416, 30}, "...", kButtonSet, kButtonClear, 0},
    {标签2, "Static", {8, 192, 416, 392}, nullptr, WS_VISIBLE, kLabelClear | SS_CENTERIMAGE, 0},
    {标签3, "Static", {8, 32, 88, 56}, "后缀名:", kLabelSet, kLabelClear, 0},
    {编辑框_后缀名, "Edit", {64, 32, 384, 52}, "", kEditSet, kEditClear, WS_EX_CLIENTEDGE},
    {标签4, "Static", {8, 56, 88, 80}, "图标路径:", kLabelSet, kLabelClear, 0},
    {按钮2, "Button", {384, 56, 416, 76}, "...", kButtonSet, kButtonClear, 0},
    {编辑框_图标路径, "Edit", {64, 56, 384, 76}, "", kEditSet, kEditClear, WS_EX_CLIENTEDGE},
    {分组框1, "Button", {8, 88, 88, 176}, "图标预览", BS_GROUPBOX | WS_VISIBLE, WS_TABSTOP, 0},
    {图片框, "HemuPictureBox", {8, 16, 72, 80}, "", WS_VISIBLE, WS_TABSTOP | WS_BORDER, 0},
    {标签5, "Static", {96, 88, 176, 112}, "文件类型:", kLabelSet, kLabelClear, 0},
    {编辑框_文件类型, "Edit", {152, 90, 416, 110}, "", kEditSet, kEditClear, WS_EX_CLIENTEDGE},
    {标签6, "Static", {96, 112, 176, 136}, "关联名:", kLabelSet, kLabelClear, 0},
    {编辑框_关联名, "Edit", {152, 114, 416, 134}, "", kEditSet, kEditClear, WS_EX_CLIENTEDGE},
    {按钮3, "Button", {336, 144, 416, 176}, "关联", kButtonSet, kButtonClear, 0},
    {状态条1,
     "msctls_statusbar32",
     {},
     nullptr,
     SBARS_TOOLTIPS | WS_VISIBLE,
     SBARS_SIZEGRIP | WS_TABSTOP,
     0},
};

const char kHelpText[] =
    "程序路径:关联程序的绝对路径，如果留空则取消关联\r\n"
    "后缀名:关联文件的后缀名，多个后缀名用|分隔\r\n"
    "\r\n"
    "例如你想用记事本打开txt和ini文件，那么程序路径要写“C:\\Windows\\notepad.exe”，而后缀名要写"
    "“txt|ini”\r\n"
    "\r\n"
    "图标路径就是关联图标的图标路径，留空则从关联程序中提取。可以是ico图标文件，也可以是可执行文"
    "件exe，也可以是动态链接库dll文件，也可以留空\r\n"
    "\r\n"
    "文件类型则是对于该关联的说明(被关联文件属性中的文件类型)，例如可以填“Notepad++ Document”\r\n"
    "\r\n"
    "关联名则是该关联的名称，例如“Notepad++ Document”，不建议使用中文\r\n"
    "\r\n"
    "图标预览中会显示图标的最小尺寸，关联后，程序图标会根据实际情况显示，不必太过在意，仅供参考";

// Gives the class name after the last '!', so "prefix!Edit" and "Edit" both give "Edit".
// GetClassNameA cuts a name longer than 127 characters to fit the buffer.
std::string class_name(HWND window) {
  char name[128] = "";
  GetClassNameA(window, name, sizeof(name));
  // Version 6 of the common controls may report its classes with the assembly's prefix.
  const char* bang = std::strrchr(name, '!');
  return bang ? bang + 1 : name;
}

// Maps the window's screen rectangle into its parent's client area. The RECT is read as two
// POINTs, top-left and bottom-right, so both corners move together.
RECT rect_in_parent(HWND window) {
  RECT rect;
  GetWindowRect(window, &rect);
  MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// Each test drives a fresh program. SetUp stops the test unless the window showed, has exactly
// kChildCount controls and is ready.
class MainWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(program.started()) << "the program's window did not show";
    ASSERT_EQ(program.controls().size(), static_cast<std::size_t>(kChildCount));
    ASSERT_TRUE(program.ready());
  }
  HWND child(Child which) const { return program.child(which); }
  std::string status() const { return program.status(); }

  // Members are built in declaration order and destroyed in reverse, which is what lets keys
  // outlive program.
  ScratchKeys keys;  // outlives the program, which is ended first
  DrivenProgram program{HEMU_PROGRAM_FILE};
};

// The 429 by 445 size includes the frame. With a 1024-pixel-wide screen, the left edge must be
// (1024 - 429) / 2 = 297, since integer division drops the half.
TEST_F(MainWindow, StartsCentredAndCaptionedInAFixedFrame) {
  EXPECT_EQ(program.text(program.window()), kCaption);
  RECT rect;
  GetWindowRect(program.window(), &rect);
  EXPECT_EQ(rect.right - rect.left, 429);
  EXPECT_EQ(rect.bottom - rect.top, 445);
  EXPECT_EQ(rect.left, (GetSystemMetrics(SM_CXSCREEN) - 429) / 2);
  EXPECT_EQ(rect.top, (GetSystemMetrics(SM_CYSCREEN) - 445) / 2);

  // A fixed frame: caption, system menu and minimise box are on, and the maximise box and sizing
  // border are off.
  const DWORD style = GetWindowLongA(program.window(), GWL_STYLE);
  EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX),
            static_cast<DWORD>(WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX));
  EXPECT_EQ(style & (WS_MAXIMIZEBOX | WS_THICKFRAME), 0u);
  EXPECT_EQ(GetMenu(program.window()), nullptr);
}

// SCOPED_TRACE names the child in any failure. The status bar's position is left to
// StatusBarSpansTheBottomInTwoParts.
TEST_F(MainWindow, ControlsFollowTheLayoutInCreationOrder) {
  for (const ExpectedControl& expected : kLayout) {
    SCOPED_TRACE(expected.child);
    HWND control = child(expected.child);
    EXPECT_EQ(class_name(control), expected.window_class);
    EXPECT_EQ(GetParent(control), expected.child == 图片框 ? child(分组框1) : program.window());
    if (expected.child != 状态条1) {
      const RECT rect = rect_in_parent(control);
      EXPECT_EQ(rect.left, expected.rect.left);
      EXPECT_EQ(rect.top, expected.rect.top);
      EXPECT_EQ(rect.right, expected.rect.right);
      EXPECT_EQ(rect.bottom, expected.rect.bottom);
    }
    if (expected.text) {
      EXPECT_EQ(program.text(control), expected.text);
    }
    const DWORD style = GetWindowLongA(control, GWL_STYLE);
    EXPECT_EQ(style & expected.style_set, expected.style_set);
    EXPECT_EQ(style & expected.style_clear, 0u);
    EXPECT_EQ(GetWindowLongA(control, GWL_EXSTYLE) & expected.ex_style_set, expected.ex_style_set);
    EXPECT_TRUE(IsWindowVisible(control));
    EXPECT_TRUE(IsWindowEnabled(control));
  }
}

// SS_TYPEMASK picks out a type number, not flags, so it is compared with ==. The short labels may
// be either left type, but the help label must be SS_LEFT, the type that wraps words.
TEST_F(MainWindow, LabelsStayOnOneLineAndTheHelpTextWraps) {
  for (Child label : {标签1, 标签3, 标签4, 标签5, 标签6}) {
    const DWORD type = GetWindowLongA(child(label), GWL_STYLE) & SS_TYPEMASK;
    EXPECT_TRUE(type == SS_LEFTNOWORDWRAP || type == SS_LEFT) << label;
  }
  EXPECT_EQ(GetWindowLongA(child(标签2), GWL_STYLE) & SS_TYPEMASK, static_cast<DWORD>(SS_LEFT));
}

// The length is compared on its own first, so a cut or padded read shows as a plain size mismatch
// before the full text comparison.
TEST_F(MainWindow, ShowsTheHelpTextOf593Bytes) {
  const std::string help = program.text(child(标签2));
  EXPECT_EQ(help.size(), 593u);
  EXPECT_EQ(help, kHelpText);
}

// The bar must touch the client area's left, right and bottom edges, have some height, and start
// below 按钮3, whose bottom is 176. In the parts {60, -1}, the first part ends at x 60 and -1
// stretches the second to the right edge.
TEST_F(MainWindow, StatusBarSpansTheBottomInTwoParts) {
  HWND status = child(状态条1);
  RECT client, bar = rect_in_parent(status);
  GetClientRect(program.window(), &client);
  EXPECT_EQ(bar.left, 0);
  EXPECT_EQ(bar.right, client.right);
  EXPECT_EQ(bar.bottom, client.bottom);
  EXPECT_GT(bar.bottom - bar.top, 0);
  EXPECT_GT(bar.top, rect_in_parent(child(按钮3)).bottom);

  EXPECT_EQ(program.status_parts(status), (std::vector<int>{60, -1}));
  EXPECT_EQ(program.status_text(status, 0), "当前状态:");
  EXPECT_EQ(program.status_text(status, 1), kWaiting);
}

// Eight forward Tabs visit every tab stop, and the eighth wraps back to 编辑框_程序路径. Labels, the
// group box, the picture box and the status bar are never focused. press's second argument holds
// Shift, so the backward walk first wraps from the path field to 按钮3.
TEST_F(MainWindow, TabAndShiftTabWalkTheTabStopsAndWrapAround) {
  ASSERT_TRUE(wait_until([&] { return program.focus() == child(编辑框_程序路径); }));
  const Child forward[] = {按钮1,           编辑框_后缀名, 按钮2, 编辑框_图标路径,
                           编辑框_文件类型, 编辑框_关联名, 按钮3, 编辑框_程序路径};
  for (Child next : forward) {
    program.press(VK_TAB);
    EXPECT_TRUE(wait_until([&] { return program.focus() == child(next); })) << next;
  }
  for (Child next : {按钮3, 编辑框_关联名, 编辑框_文件类型}) {
    program.press(VK_TAB, true);
    EXPECT_TRUE(wait_until([&] { return program.focus() == child(next); })) << next;
  }
}

// Enter and Escape on a field and on the associate button: a key the window answered would show
// a box (the extension field is empty) or close the window. The Tab after it proves the key
// was handled, as keys are handled in order.
TEST_F(MainWindow, EnterAndEscapeChangeNothing) {
  // Seven Tabs from the path field reach 按钮3, the seventh entry of the forward order in the Tab
  // test.
  ASSERT_TRUE(wait_until([&] { return program.focus() == child(编辑框_程序路径); }));
  for (int tabs = 0; tabs < 7; ++tabs)
    program.press(VK_TAB);
  ASSERT_TRUE(wait_until([&] { return program.focus() == child(按钮3); }));
  struct Step {
    WORD key;
    Child focus_after_tab;
  };
  // Each step's key is pressed on the focus the previous step left. Enter on 按钮3 followed by Tab
  // wraps to the path field. Escape there followed by Tab reaches 按钮1, and so on.
  const Step steps[] = {{VK_RETURN, 编辑框_程序路径},
                        {VK_ESCAPE, 按钮1},
                        {VK_RETURN, 编辑框_后缀名},
                        {VK_ESCAPE, 按钮2}};
  for (const Step& step : steps) {
    program.press(step.key);
    program.press(VK_TAB);
    ASSERT_TRUE(wait_until([&] { return program.focus() == child(step.focus_after_tab); }))
        << step.focus_after_tab;
    EXPECT_EQ(program.message_box(), nullptr);
    EXPECT_TRUE(IsWindowVisible(program.window()));
  }
  // After all four keys, no command has run and no text was typed.
  EXPECT_EQ(status(), kWaiting);
  EXPECT_EQ(program.text(child(编辑框_程序路径)), "");
}

// Both routes to maximising are sent synchronously, so the rectangle is read after the window has
// dealt with them.
TEST_F(MainWindow, CanBeNeitherMaximisedNorResized) {
  RECT before, after;
  GetWindowRect(program.window(), &before);
  SendMessageA(program.window(), WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
  SendMessageA(program.window(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  GetWindowRect(program.window(), &after);
  EXPECT_FALSE(IsZoomed(program.window()));
  EXPECT_TRUE(EqualRect(&before, &after));
}

// The extension field starts empty, so pressing 按钮3 asks for it. While the box shows, the main
// window is disabled. Enabling comes back in the other process after the dismissal, hence the
// wait.
TEST_F(MainWindow, AsksForTheExtensionInATaskModalBox) {
  program.click(按钮3);
  HWND box = program.wait_for_message_box();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(program.text(box), kCaption);
  EXPECT_EQ(DrivenProgram::message_box_text(box), kNoExtensionBox);
  EXPECT_FALSE(IsWindowEnabled(program.window()));
  DrivenProgram::dismiss(box);
  EXPECT_TRUE(wait_until([&] { return IsWindowEnabled(program.window()) != FALSE; }));
  EXPECT_EQ(status(), kWaiting);
}

// The screen under the window.
struct Screenshot {
  // rect is in screen coordinates, and pixels are stored row by row, with rows as wide as rect.
  RECT rect;
  Pixels pixels;
};

Screenshot take_screenshot(HWND window) {
  Screenshot shot;
  GetWindowRect(window, &shot.rect);
  shot.pixels = screen_pixels(shot.rect);
  return shot;
}

// Pixels of pure blue inside a control: the strokes of text drawn in RGB(0, 0, 255).
int blue_pixels(const Screenshot& shot, HWND control) {
  RECT rect;
  GetWindowRect(control, &rect);
  int count = 0;
  for (int y = rect.top; y < rect.bottom; ++y)
    for (int x = rect.left; x < rect.right; ++x)
      count += shot.pixels[(y - shot.rect.top) * (shot.rect.right - shot.rect.left) +
                           (x - shot.rect.left)] == pixel_of(RGB(0, 0, 255));
  return count;
}

// Also leaves the picture of the started window in the build tree, to be looked at.
TEST_F(MainWindow, DrawsTheHelpTextInBlueAndNothingElse) {
  // Painting is done when two pictures in a row agree.
  Screenshot shot, previous;
  // Each try moves the last shot into previous and takes a new one. The first try compares against
  // an empty picture, so it never passes. More than 500 blue pixels shows that the help text has
  // been drawn.
  EXPECT_TRUE(wait_until([&] {
    previous = std::move(shot);
    shot = take_screenshot(program.window());
    return blue_pixels(shot, child(标签2)) > 500 && shot.pixels == previous.pixels;
  }));
  // None of the listed controls may hold a single pure blue pixel. The picture is saved only when
  // HEMU_BUILD_DIR is set, its path put through windows_path.
  for (Child other : {标签1, 标签3, 标签4, 标签5, 标签6, 分组框1, 按钮3, 状态条1})
    EXPECT_EQ(blue_pixels(shot, child(other)), 0) << other;
  if (const char* build = std::getenv("HEMU_BUILD_DIR"))
    save_bitmap(shot.pixels, shot.rect.right - shot.rect.left, shot.rect.bottom - shot.rect.top,
                windows_path(std::string(build) + "/main_window.bmp"));
}

// With no browse made, the press captures the icon from the typed program itself; a program
// that is not there gives no icon, and the copy that follows fails.
// A typed program that is not there is named in the box, and nothing is captured or written.
TEST_F(MainWindow, AssociatingATypedProgramThatIsNotThereNamesItAndChangesNothing) {
  // keys.add gives back the name it registers, and substr(1) drops the dot to leave the text typed
  // into the field. The missing program gets a fresh scratch name in the Windows folder. The box
  // must name that path, closed by the closing quote.
  const std::string extension = keys.add("." + scratch_name("hemucopy")).substr(1);
  const std::string class_name = keys.add(scratch_name("HemuCopyClass"));
  const std::string missing = testkit::windows_folder() + scratch_name("HemuMissing") + ".exe";
  program.set_field(编辑框_程序路径, missing);
  program.set_field(编辑框_后缀名, extension);
  program.set_field(编辑框_关联名, class_name);
  program.click(按钮3);
  ASSERT_TRUE(answer_box(program, kNoProgramBoxStart + missing + "”"));
  EXPECT_TRUE(wait_until([&] { return status() == kNoProgram; })) << status();
  EXPECT_FALSE(key_exists("." + extension));
  EXPECT_FALSE(key_exists(class_name));
}

// The association engine's removal, reached through the window: an empty program path. The
// class goes whole (its keys are asked for deepest first) and the extension keeps an empty
// default.
TEST_F(MainWindow, EmptyProgramPathRemovesTheListedAssociation) {
  // Builds a whole association first: the extension's default names the class, and the class has
  // an open command and a default icon. Only the extension is then typed, and the path field stays
  // empty.
  const std::string extension = keys.add("." + scratch_name("hemuremove")).substr(1);
  const std::string class_name = keys.add(scratch_name("HemuRemoveClass"));
  put_raw_value("." + extension, "", REG_SZ, text_bytes(class_name));
  put_raw_value(class_name + "\\Shell\\Open\\Command", "", REG_SZ, text_bytes("x.exe"));
  put_raw_value(class_name + "\\DefaultIcon", "", REG_SZ, text_bytes("x.ico,0"));
  ASSERT_EQ(text_value("." + extension), class_name);
  ASSERT_TRUE(key_exists(class_name + "\\Shell\\Open\\Command"));
  ASSERT_TRUE(key_exists(class_name + "\\DefaultIcon"));

  program.set_field(编辑框_后缀名, extension);
  program.click(按钮3);
  EXPECT_TRUE(wait_until([&] { return status() == kRemoved; })) << status();
  EXPECT_FALSE(key_exists(class_name));
  EXPECT_EQ(text_value("." + extension), "");
  EXPECT_EQ(program.message_box(), nullptr);
}

// Each case runs its own program. The message is posted, not sent, so the test does not wait on
// the window procedure. exit_code starts at 12345, so a wait that never writes it cannot pass as
// 0.
TEST(MainWindowClosing, EndsTheProcessWithExitCodeZero) {
  struct Case {
    const char* name;
    UINT message;
    WPARAM wparam;
  };
  for (const Case& how :
       {Case{"WM_CLOSE", WM_CLOSE, 0}, Case{"SC_CLOSE", WM_SYSCOMMAND, SC_CLOSE}}) {
    SCOPED_TRACE(how.name);
    DrivenProgram program(HEMU_PROGRAM_FILE);
    ASSERT_TRUE(program.started());
    PostMessageA(program.window(), how.message, how.wparam, 0);
    DWORD exit_code = 12345;
    ASSERT_TRUE(program.wait_for_exit(&exit_code));
    EXPECT_EQ(exit_code, 0u);
  }
}

}  // namespace
}  // namespace hemu
