// The main window made inside the test program, for what another process cannot ask under
// Wine: fonts, icons, the class brush and the help text's colour.
#include <windows.h>

#include <gtest/gtest.h>

#include "app/main_window.h"

namespace hemu {
namespace {

// Stands in for the program's event handler: counts every reported click and ignores drops.
struct CountedClicks final : MainWindowEvents {
  void on_click(Control) noexcept override { ++clicks; }
  void on_file_dropped(DropTarget, const std::string&) noexcept override {}
  int clicks = 0;
};

class MainWindowInProcess : public ::testing::Test {
 protected:
  // A failed create stops the test before any handle is used.
  void SetUp() override { ASSERT_TRUE(window.create()); }

  CountedClicks events;
  // events is declared first, so it exists when the window is built with a reference to it; the
  // instance is the test program's own module.
  MainWindow window{GetModuleHandleA(nullptr), events};
};

TEST_F(MainWindowInProcess, IsMadeHiddenWithAnEmptyCaption) {
  EXPECT_FALSE(IsWindowVisible(window.handle()));
  EXPECT_EQ(GetWindowTextLengthA(window.handle()), 0);
}

TEST_F(MainWindowInProcess, WindowAndEveryControlUseTheGuiFont) {
  const auto font = reinterpret_cast<LRESULT>(GetStockObject(DEFAULT_GUI_FONT));
  EXPECT_EQ(SendMessageA(window.handle(), WM_GETFONT, 0, 0), font);
  // Each index from 0 to kControlCount − 1 is cast to a Control, so the check reaches every
  // control.
  for (int i = 0; i < kControlCount; ++i)
    EXPECT_EQ(SendMessageA(window.control(static_cast<Control>(i)), WM_GETFONT, 0, 0), font) << i;
}

TEST_F(MainWindowInProcess, CarriesTheProgramIconInBothSizes) {
  struct Case {
    WPARAM which;
    int width_metric;
  };
  // Each icon slot is compared with the system metric for its size: big with SM_CXICON, small with
  // SM_CXSMICON.
  for (const Case& size : {Case{ICON_BIG, SM_CXICON}, Case{ICON_SMALL, SM_CXSMICON}}) {
    auto icon = reinterpret_cast<HICON>(SendMessageA(window.handle(), WM_GETICON, size.which, 0));
    ASSERT_NE(icon, nullptr) << size.which;
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP colour{};
    GetObjectA(info.hbmColor, sizeof(colour), &colour);
    EXPECT_EQ(colour.bmWidth, GetSystemMetrics(size.width_metric));
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
  }
}

TEST_F(MainWindowInProcess, PaintsOnTheButtonFaceWithTheHelpTextInBlue) {
  // A class brush of COLOR_BTNFACE + 1 names a system colour instead of a brush handle.
  EXPECT_EQ(GetClassLongPtrA(window.handle(), GCLP_HBRBACKGROUND),
            static_cast<ULONG_PTR>(COLOR_BTNFACE + 1));
  HDC dc = CreateCompatibleDC(nullptr);
  struct Case {
    Control label;
    bool blue;
  };
  for (const Case& label : {Case{Control::标签2, true}, Case{Control::标签1, false}}) {
    // Reset before each label so one label's blue cannot carry over to the next.
    SetTextColor(dc, RGB(1, 2, 3));
    const LRESULT brush =
        SendMessageA(window.handle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                     reinterpret_cast<LPARAM>(window.control(label.label)));
    EXPECT_EQ(GetTextColor(dc) == RGB(0, 0, 255), label.blue);
    LOGBRUSH colour{};
    GetObjectA(reinterpret_cast<HBRUSH>(brush), sizeof(colour), &colour);
    EXPECT_EQ(colour.lbColor, GetSysColor(COLOR_BTNFACE));
  }
  DeleteDC(dc);
}

// IDOK and IDCANCEL are what the dialog manager makes of Enter and Escape; nothing answers them.
TEST_F(MainWindowInProcess, OnlyTheThreeButtonsReportClicks) {
  // Sent straight to the window as the dialog manager would; neither may count as a click.
  SendMessageA(window.handle(), WM_COMMAND, IDOK, 0);
  SendMessageA(window.handle(), WM_COMMAND, IDCANCEL, 0);
  EXPECT_EQ(events.clicks, 0);
  for (Control button : {Control::按钮1, Control::按钮2, Control::按钮3})
    SendMessageA(window.control(button), BM_CLICK, 0, 0);
  EXPECT_EQ(events.clicks, 3);
}

// An edit box stops taking typed characters at 30,000 unless told otherwise; the fields take
// as many as a list of extensions needs.
TEST_F(MainWindowInProcess, EditBoxesTakeTypingPastThirtyThousandCharacters) {
  const std::string long_text(40000, 'x');
  for (Control field : {Control::编辑框_程序路径, Control::编辑框_后缀名, Control::编辑框_图标路径,
                        Control::编辑框_文件类型, Control::编辑框_关联名}) {
    SCOPED_TRACE(static_cast<int>(field));
    HWND box = window.control(field);
    // 0x7FFFFFFE is the limit a single-line edit box reports once its limit is lifted to the
    // maximum.
    EXPECT_EQ(SendMessageA(box, EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE);
    SetWindowTextA(box, long_text.c_str());
    // The caret goes to the end so the typed y lands after the 40,000 characters, giving 40,001
    // only if the limit allowed it.
    SendMessageA(box, EM_SETSEL, long_text.size(), long_text.size());
    SendMessageA(box, WM_CHAR, 'y', 0);
    EXPECT_EQ(GetWindowTextLengthA(box), 40001);
  }
}

}  // namespace
}  // namespace hemu
