/* The program's window written in the plainest C: the yardstick for its start-up time and memory.
 * The same seventeen controls with the same classes, styles, texts and font, the same caption,
 * icon, status bar parts, first focus and file drop style, the version 6 common controls
 * (bench/plain_window.rc carries the program's manifest and icon), InitCommonControlsEx and
 * OleInitialize; and nothing else. */
#include <windows.h>

#include <commctrl.h>
#include <ole2.h>

/* Indices into `controls` and `children`. Each control's ID is FIRST_CONTROL_ID plus its index, so
   the group box (9) gets 1010 and the status bar (16) gets 1017. */
enum {
  FIRST_CONTROL_ID = 1001,
  GROUP_BOX = 9,
  HELP_LABEL = 3,
  STATUS_BAR = 16,
  CONTROL_COUNT = 17
};

/* Style sets shared by the table's rows. WS_CHILD | WS_VISIBLE is added to every row when it is
   created. */
#define LABEL (SS_LEFTNOWORDWRAP | SS_CENTERIMAGE)
#define EDIT (WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL)
#define BUTTON (WS_TABSTOP | BS_PUSHBUTTON | BS_CENTER | BS_VCENTER | BS_MULTILINE)

static const char help_text[] =
    "程序路径:关联程序的绝对路径，如果留空则取消关联\r\n"
    "后缀名:关联文件的后缀名，多个后缀名用|分隔\r\n"
    "\r\n"
    "例如你想用记事本打开txt和ini文件，那么程序路径要写“C:\\Windows\\notepad.exe”，"
    "而后缀名要写“txt|ini”\r\n"
    "\r\n"
    "图标路径就是关联图标的图标路径，留空则从关联程序中提取。可以是ico图标文件，"
    "也可以是可执行文件exe，也可以是动态链接库dll文件，也可以留空\r\n"
    "\r\n"
    "文件类型则是对于该关联的说明(被关联文件属性中的文件类型)，"
    "例如可以填“Notepad++ Document”\r\n"
    "\r\n"
    "关联名则是该关联的名称，例如“Notepad++ Document”，不建议使用中文\r\n"
    "\r\n"
    "图标预览中会显示图标的最小尺寸，关联后，程序图标会根据实际情况显示，不必太过在意，仅供参考";

/* One row per child window, in creation order. A row's position must match its enum index. The
   first row with WS_TABSTOP, the edit at index 1, is the one GetNextDlgTabItem hands the focus to. */
static const struct {
  const char* window_class;
  int x, y, width, height;
  DWORD style, ex_style;
  const char* text;
} controls[CONTROL_COUNT] = {
    {WC_STATICA, 8, 8, 80, 24, LABEL, 0, "程序路径:"},
    {WC_EDITA, 64, 10, 320, 20, EDIT, WS_EX_CLIENTEDGE, ""},
    {WC_BUTTONA, 384, 10, 32, 20, BUTTON, 0, "..."},
    {WC_STATICA, 8, 192, 408, 200, SS_LEFT, 0, help_text},
    {WC_STATICA, 8, 32, 80, 24, LABEL, 0, "后缀名:"},
    {WC_EDITA, 64, 32, 320, 20, EDIT, WS_EX_CLIENTEDGE, ""},
    {WC_STATICA, 8, 56, 80, 24, LABEL, 0, "图标路径:"},
    {WC_BUTTONA, 384, 56, 32, 20, BUTTON, 0, "..."},
    {WC_EDITA, 64, 56, 320, 20, EDIT, WS_EX_CLIENTEDGE, ""},
    {WC_BUTTONA, 8, 88, 80, 88, BS_GROUPBOX | WS_CLIPCHILDREN, 0, "图标预览"},
    {"HemuPictureBox", 8, 16, 64, 64, 0, 0, ""}, /* inside the group box */
    {WC_STATICA, 96, 88, 80, 24, LABEL, 0, "文件类型:"},
    {WC_EDITA, 152, 90, 264, 20, EDIT, WS_EX_CLIENTEDGE, ""},
    {WC_STATICA, 96, 112, 80, 24, LABEL, 0, "关联名:"},
    {WC_EDITA, 152, 114, 264, 20, EDIT, WS_EX_CLIENTEDGE, ""},
    {WC_BUTTONA, 336, 144, 80, 32, BUTTON, 0, "关联"},
    {STATUSCLASSNAMEA, 0, 0, 0, 0, SBARS_TOOLTIPS, 0, ""},
};

/* Filled by the creation loop in WinMain and zero until then. That is why WM_SIZE checks the
   status bar entry, since it can arrive before the status bar exists. */
static HWND children[CONTROL_COUNT];
static HBRUSH picture_background;

/* The picture box shows no picture at start: it paints its background. */
static LRESULT CALLBACK picture_procedure(HWND box, UINT message, WPARAM wparam, LPARAM lparam) {
  /* Claiming the erase leaves WM_PAINT's FillRect as the box's only painting. The class also has
     no background brush, because the struct was zeroed. */
  if (message == WM_ERASEBKGND)
    return 1;
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    RECT client;
    HDC dc = BeginPaint(box, &paint);
    GetClientRect(box, &client);
    FillRect(dc, &client, picture_background);
    EndPaint(box, &paint);
    return 0;
  }
  return DefWindowProcA(box, message, wparam, lparam);
}

static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    /* Only the help label gets blue text on the button-face colour. The returned brush is a system
       brush and needs no deleting. Every other static falls through to the default handling. */
    case WM_CTLCOLORSTATIC:
      if ((HWND)lparam == children[HELP_LABEL]) {
        SetTextColor((HDC)wparam, RGB(0, 0, 255));
        SetBkColor((HDC)wparam, GetSysColor(COLOR_BTNFACE));
        return (LRESULT)GetSysColorBrush(COLOR_BTNFACE);
      }
      break;
    /* A nonzero high word means the window is minimized, so the focus moves only on a real
       activation. Returning 0 keeps the default handling from moving the focus elsewhere. */
    case WM_ACTIVATE:
      /* As the program does: the first field takes the focus, with its caret. */
      if (LOWORD(wparam) != WA_INACTIVE && !HIWORD(wparam))
        SetFocus(GetNextDlgTabItem(window, NULL, FALSE));
      return 0;
    /* A status bar sizes itself to its parent when sent WM_SIZE. Forwarding the message keeps it
       along the bottom edge. */
    case WM_SIZE:
      if (children[STATUS_BAR])
        SendMessageA(children[STATUS_BAR], WM_SIZE, wparam, lparam);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show) {
  INITCOMMONCONTROLSEX common_controls = {sizeof(common_controls), ICC_BAR_CLASSES};
  WNDCLASSEXA window_class;
  HWND window;
  HFONT font = (HFONT)GetStockObject(DEFAULT_GUI_FONT);
  /* The first part ends at x = 60. The -1 makes the second part run to the right edge. */
  int part_edges[2] = {60, -1};
  MSG message;
  int i;
  (void)previous;
  (void)command_line;
  (void)show;

  /* The struct is zeroed once, so the second registration inherits hInstance and hCursor from the
     first. The picture class keeps a null background brush. */
  ZeroMemory(&window_class, sizeof(window_class));
  window_class.cbSize = sizeof(window_class);
  /* Both initialisations come before any window is created. */
  OleInitialize(NULL);
  InitCommonControlsEx(&common_controls);
  picture_background = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  window_class.lpfnWndProc = picture_procedure;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursor(NULL, IDC_ARROW);
  window_class.lpszClassName = "HemuPictureBox";
  RegisterClassExA(&window_class);

  window_class.lpfnWndProc = procedure;
  window_class.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
  window_class.lpszClassName = "PlainWindow";
  RegisterClassExA(&window_class);
  /* The window is centred on the screen: on 1920 x 1080, x = (1920 - 429) / 2 = 745 and y = (1080
     - 445) / 2 = 317. The caption starts empty and is set after the controls. */
  window = CreateWindowExA(WS_EX_ACCEPTFILES, "PlainWindow", "",
                           WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                           (GetSystemMetrics(SM_CXSCREEN) - 429) / 2,
                           (GetSystemMetrics(SM_CYSCREEN) - 445) / 2, 429, 445, NULL, NULL,
                           instance, NULL);
  /* Both icon sizes are loaded from the same resource, each at the system metric for its size. */
  SendMessageA(window, WM_SETICON, ICON_BIG,
               (LPARAM)LoadImageA(instance, "DEFAULT_ICON", IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                  GetSystemMetrics(SM_CYICON), 0));
  SendMessageA(window, WM_SETICON, ICON_SMALL,
               (LPARAM)LoadImageA(instance, "DEFAULT_ICON", IMAGE_ICON,
                                  GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
  for (i = 0; i < CONTROL_COUNT; ++i) {
    /* The picture box row is parented to the group box, so its 8,16 lies inside the box. This
       needs the group box created first, which the table's order gives. The box's WS_CLIPCHILDREN
       keeps it from painting over the picture box. */
    children[i] = CreateWindowExA(controls[i].ex_style, controls[i].window_class, controls[i].text,
                                  WS_CHILD | WS_VISIBLE | controls[i].style, controls[i].x,
                                  controls[i].y, controls[i].width, controls[i].height,
                                  i == GROUP_BOX + 1 ? children[GROUP_BOX] : window,
                                  (HMENU)(INT_PTR)(FIRST_CONTROL_ID + i), instance, NULL);
    /* FALSE asks for no redraw, since the window is not shown yet. */
    SendMessageA(children[i], WM_SETFONT, (WPARAM)font, FALSE);
  }
  /* The count of 2 matches the length of part_edges. */
  SendMessageA(children[STATUS_BAR], SB_SETPARTS, 2, (LPARAM)part_edges);
  SendMessageA(children[STATUS_BAR], SB_SETTEXTA, 0, (LPARAM) "当前状态:");
  SendMessageA(children[STATUS_BAR], SB_SETTEXTA, 1, (LPARAM) "等待用户输入");
  SetWindowTextA(window, "禾木文件关联修改器 v1.0");
  ShowWindow(window, SW_SHOWNORMAL);
  SetForegroundWindow(window);

  /* The loop ends on the WM_QUIT posted at WM_DESTROY. The > 0 test also stops it on GetMessageA's
     -1 error. */
  while (GetMessageA(&message, NULL, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  /* Balances the OleInitialize made at start. */
  OleUninitialize();
  return 0;
}
