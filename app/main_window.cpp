#include "app/main_window.h"

#include <commctrl.h>

#include <cstring>

#include "app/file_drop.h"
#include "app/help_text.h"
#include "app/picture_box.h"

namespace hemu {

namespace {

constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// Ids start above IDOK and IDCANCEL so that no control answers to the dialog commands.
constexpr int kFirstControlId = 1001;

constexpr DWORD kLabel = SS_LEFTNOWORDWRAP | SS_CENTERIMAGE;
constexpr DWORD kEdit = WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL;
// Never BS_DEFPUSHBUTTON: Enter must not press a button.
constexpr DWORD kButton = WS_TABSTOP | BS_PUSHBUTTON | BS_CENTER | BS_VCENTER | BS_MULTILINE;
// The picture box is the group box's child; without clipping the frame would paint over it.
constexpr DWORD kGroup = BS_GROUPBOX | WS_CLIPCHILDREN;

struct ControlSpec {
  Control control;
  const char* window_class;
  int x, y, width, height;
  DWORD style;
  DWORD ex_style;
  const char* text;
  bool inside_group;  // placed inside 分组框1 rather than the window
};

constexpr ControlSpec kControls[] = {
    {Control::标签1, WC_STATICA, 8, 8, 80, 24, kLabel, 0, "程序路径:", false},
    {Control::编辑框_程序路径, WC_EDITA, 64, 10, 320, 20, kEdit, WS_EX_CLIENTEDGE, "", false},
    {Control::按钮1, WC_BUTTONA, 384, 10, 32, 20, kButton, 0, "...", false},
    {Control::标签2, WC_STATICA, 8, 192, 408, 200, SS_LEFT, 0, kHelpText, false},
    {Control::标签3, WC_STATICA, 8, 32, 80, 24, kLabel, 0, "后缀名:", false},
    {Control::编辑框_后缀名, WC_EDITA, 64, 32, 320, 20, kEdit, WS_EX_CLIENTEDGE, "", false},
    {Control::标签4, WC_STATICA, 8, 56, 80, 24, kLabel, 0, "图标路径:", false},
    {Control::按钮2, WC_BUTTONA, 384, 56, 32, 20, kButton, 0, "...", false},
    {Control::编辑框_图标路径, WC_EDITA, 64, 56, 320, 20, kEdit, WS_EX_CLIENTEDGE, "", false},
    {Control::分组框1, WC_BUTTONA, 8, 88, 80, 88, kGroup, 0, "图标预览", false},
    {Control::图片框, kPictureBoxClass, 8, 16, 64, 64, 0, 0, "", true},
    {Control::标签5, WC_STATICA, 96, 88, 80, 24, kLabel, 0, "文件类型:", false},
    {Control::编辑框_文件类型, WC_EDITA, 152, 90, 264, 20, kEdit, WS_EX_CLIENTEDGE, "", false},
    {Control::标签6, WC_STATICA, 96, 112, 80, 24, kLabel, 0, "关联名:", false},
    {Control::编辑框_关联名, WC_EDITA, 152, 114, 264, 20, kEdit, WS_EX_CLIENTEDGE, "", false},
    {Control::按钮3, WC_BUTTONA, 336, 144, 80, 32, kButton, 0, "关联", false},
    // The status bar places and sizes itself along the bottom of the client area.
    {Control::状态条1, STATUSCLASSNAMEA, 0, 0, 0, 0, SBARS_TOOLTIPS, 0, "", false},
};
static_assert(std::size(kControls) == kControlCount);

// The control ids, the Tab order and the toolkit's addressing all take a control's place in the
// table for its enumeration value.
constexpr bool in_enumeration_order() {
  for (int i = 0; i < kControlCount; ++i) {
    if (kControls[i].control != static_cast<Control>(i))
      return false;
  }
  return true;
}
static_assert(in_enumeration_order());

constexpr int kStatusLabelRight = 60;
constexpr char kStatusLabel[] = "当前状态:";
constexpr char kStatusAtStart[] = "等待用户输入";
constexpr COLORREF kHelpTextColour = RGB(0, 0, 255);

UniqueIcon load_program_icon(HINSTANCE instance, int width_metric, int height_metric) {
  return UniqueIcon(static_cast<HICON>(LoadImageA(instance, "DEFAULT_ICON", IMAGE_ICON,
                                                  GetSystemMetrics(width_metric),
                                                  GetSystemMetrics(height_metric), 0)));
}

}  // namespace

bool MainWindow::create() {
  INITCOMMONCONTROLSEX common_controls{sizeof(common_controls), ICC_BAR_CLASSES};
  InitCommonControlsEx(&common_controls);
  if (!register_picture_box(instance_))
    return false;

  large_icon_ = load_program_icon(instance_, SM_CXICON, SM_CYICON);
  small_icon_ = load_program_icon(instance_, SM_CXSMICON, SM_CYSMICON);
  WNDCLASSEXA window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = instance_;
  window_class.hCursor = LoadCursor(nullptr, IDC_ARROW);
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window_class.lpszClassName = kWindowClass;
  class_registered_ = RegisterClassExA(&window_class) != 0;
  if (!class_registered_)
    return false;

  const int left = (GetSystemMetrics(SM_CXSCREEN) - kWindowWidth) / 2;
  const int top = (GetSystemMetrics(SM_CYSCREEN) - kWindowHeight) / 2;
  // The procedure stores the handle while the window is being made (WM_NCCREATE), so that the
  // messages sent before CreateWindowExA returns already reach this object; if the window is
  // destroyed during creation the handle is cleared again, and window_ alone says whether it
  // exists. Files dropped on it are taken: WS_EX_ACCEPTFILES is all that DragAcceptFiles would
  // set, and setting it here keeps the shell library from loading at start-up.
  CreateWindowExA(WS_EX_ACCEPTFILES, kWindowClass, "", kWindowStyle, left, top, kWindowWidth,
                  kWindowHeight, nullptr, nullptr, instance_, this);
  if (!window_)
    return false;
  let_drops_through(window_, bind_message_filter());
  SendMessageA(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(large_icon_.get()));
  SendMessageA(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small_icon_.get()));
  if (create_controls())
    return true;
  destroy();
  return false;
}

bool MainWindow::create_controls() {
  const auto font = reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT));
  for (int i = 0; i < kControlCount; ++i) {
    const ControlSpec& layout = kControls[i];
    HWND parent = layout.inside_group ? control(Control::分组框1) : window_;
    controls_[i] = CreateWindowExA(
        layout.ex_style, layout.window_class, layout.text, WS_CHILD | WS_VISIBLE | layout.style,
        layout.x, layout.y, layout.width, layout.height, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstControlId + i)), instance_, nullptr);
    if (!controls_[i])
      return false;
    SendMessageA(controls_[i], WM_SETFONT, font, FALSE);
    // An edit box takes 30,000 characters unless told otherwise; the fields take any length (a
    // list of many extensions), so each is raised to the largest limit the box has.
    if (std::strcmp(layout.window_class, WC_EDITA) == 0)
      SendMessageA(controls_[i], EM_SETLIMITTEXT, 0, 0);
  }
  HWND status = control(Control::状态条1);
  const int part_edges[] = {kStatusLabelRight, -1};
  SendMessageA(status, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(part_edges));
  SendMessageA(status, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(kStatusLabel));
  SendMessageA(status, SB_SETTEXTA, 1, reinterpret_cast<LPARAM>(kStatusAtStart));
  return true;
}

void MainWindow::show() {
  ShowWindow(window_, SW_SHOWNORMAL);
  SetForegroundWindow(window_);
}

// IsDialogMessage would give Tab and Shift+Tab for free, but it also turns Enter into a press of
// the default button and Escape into IDCANCEL; the window wants neither, so its four keys are
// applied here before translation.
bool MainWindow::handle_key(const MSG& message) {
  if (message.message != WM_KEYDOWN || !window_)
    return false;
  if (message.hwnd != window_ && !IsChild(window_, message.hwnd))
    return false;
  switch (message.wParam) {
    case VK_TAB:
      move_focus(GetKeyState(VK_SHIFT) < 0);
      return true;
    case VK_ESCAPE:
    case VK_RETURN:
      // Neither closes the window nor presses a button; the key is dropped before it becomes
      // a character, so a single-line edit box does not beep either.
      return true;
    default:
      return false;
  }
}

void MainWindow::move_focus(bool backward) {
  HWND focus = GetFocus();
  if (focus && !IsChild(window_, focus))
    focus = nullptr;
  HWND next = GetNextDlgTabItem(window_, focus, backward);
  if (!next)
    return;
  SetFocus(next);
  // As in a dialog box, an edit box reached by Tab has its whole text selected.
  if (SendMessageA(next, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
    SendMessageA(next, EM_SETSEL, 0, -1);
}

void MainWindow::destroy() {
  if (window_)
    DestroyWindow(window_);
  large_icon_.reset();
  small_icon_.reset();
  if (class_registered_) {
    UnregisterClassA(kWindowClass, instance_);
    class_registered_ = false;
  }
  unregister_picture_box(instance_);
}

LRESULT CALLBACK MainWindow::procedure(HWND window, UINT message, WPARAM wparam,
                                       LPARAM lparam) noexcept {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTA*>(lparam)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (!self)
    return DefWindowProcA(window, message, wparam, lparam);
  return self->on_message(message, wparam, lparam);
}

LRESULT MainWindow::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      on_command(wparam);
      return 0;
    case WM_DROPFILES:
      on_drop(reinterpret_cast<HDROP>(wparam));
      return 0;
    case WM_CTLCOLORSTATIC:
      return on_static_colour(reinterpret_cast<HDC>(wparam), reinterpret_cast<HWND>(lparam));
    case WM_ACTIVATE:
      on_activate(wparam);
      return 0;
    case WM_SIZE:
      if (HWND status = control(Control::状态条1))
        SendMessageA(status, WM_SIZE, wparam, lparam);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(GetStockObject(DEFAULT_GUI_FONT));
    case WM_SYSCOMMAND:
      // The frame has no maximise box and no sizing border; refuse the commands too, whoever
      // sends them.
      if ((wparam & 0xFFF0) == SC_MAXIMIZE || (wparam & 0xFFF0) == SC_SIZE)
        return 0;
      break;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY: {
      const LRESULT result = DefWindowProcA(window_, message, wparam, lparam);
      SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
      window_ = nullptr;
      controls_.fill(nullptr);
      last_focus_ = nullptr;
      return result;
    }
  }
  return DefWindowProcA(window_, message, wparam, lparam);
}

void MainWindow::on_command(WPARAM wparam) {
  const int index = LOWORD(wparam) - kFirstControlId;
  if (HIWORD(wparam) != BN_CLICKED || index < 0 || index >= kControlCount)
    return;
  const Control control = kControls[index].control;
  if (control == Control::按钮1 || control == Control::按钮2 || control == Control::按钮3)
    events_.on_click(control);
}

void MainWindow::on_drop(HDROP drop) {
  // While a command's dialog or box is open the window is disabled; a drop then must not start
  // another command inside the first. The drop is released either way.
  const bool enabled = IsWindowEnabled(window_) != FALSE;
  const DroppedFile dropped = take_dropped_file(drop);
  if (!enabled || !dropped.path)
    return;
  const std::optional<Control> landed_on =
      dropped.in_client_area ? control_at(dropped.point) : std::nullopt;
  events_.on_file_dropped(drop_target(landed_on), *dropped.path);
}

// The window's own child under the point: the preview lies inside the group box, which stands
// for it.
std::optional<Control> MainWindow::control_at(POINT point) const {
  HWND child = ChildWindowFromPointEx(window_, point, CWP_SKIPINVISIBLE);
  for (int i = 0; i < kControlCount; ++i)
    if (child && controls_[i] == child)
      return kControls[i].control;
  return std::nullopt;
}

void MainWindow::on_activate(WPARAM wparam) {
  if (LOWORD(wparam) == WA_INACTIVE) {
    HWND focus = GetFocus();
    if (focus && IsChild(window_, focus))
      last_focus_ = focus;
  } else if (!HIWORD(wparam)) {
    // A plain window would keep the focus itself; give it back to the control that had it, or
    // to the first field, as a dialog box does.
    SetFocus(last_focus_ ? last_focus_ : GetNextDlgTabItem(window_, nullptr, FALSE));
  }
}

LRESULT MainWindow::on_static_colour(HDC dc, HWND control) {
  if (control == this->control(Control::标签2)) {
    SetTextColor(dc, kHelpTextColour);
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
  }
  return DefWindowProcA(window_, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                        reinterpret_cast<LPARAM>(control));
}

}  // namespace hemu
