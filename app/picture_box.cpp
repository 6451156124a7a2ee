#include "app/picture_box.h"

#include <new>
#include <optional>

#include "base/win32_handles.h"
#include "icons/win32_preview_picture.h"

namespace hemu {

namespace {

struct PictureBoxState {
  // The colour is read once, when the box is made, as the box's fixed background.
  UniqueBrush background{CreateSolidBrush(GetSysColor(COLOR_BTNFACE))};
  // Owns its icon handle: replacing or clearing the picture, or destroying the box, frees it.
  std::optional<PreviewPicture> picture;
  // Kept for WM_GETFONT like any control's, though the box draws no text.
  HFONT font = nullptr;
};

PictureBoxState* state_of(HWND box) {
  return reinterpret_cast<PictureBoxState*>(GetWindowLongPtrA(box, GWLP_USERDATA));
}

void paint(HWND box, PictureBoxState& state) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(box, &ps);
  RECT client;
  GetClientRect(box, &client);
  paint_preview(dc, client, state.background.get(), state.picture);
  EndPaint(box, &ps);
}

LRESULT CALLBACK picture_box_procedure(HWND box, UINT message, WPARAM wparam,
                                       LPARAM lparam) noexcept {
  switch (message) {
    case WM_NCCREATE: {
      auto* state = new (std::nothrow) PictureBoxState;
      if (!state)
        return FALSE;
      SetWindowLongPtrA(box, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
      break;
    }
    case WM_NCDESTROY:
      delete state_of(box);
      SetWindowLongPtrA(box, GWLP_USERDATA, 0);
      break;
    case WM_SETFONT:
      if (PictureBoxState* state = state_of(box))
        state->font = reinterpret_cast<HFONT>(wparam);
      return 0;
    case WM_GETFONT:
      if (PictureBoxState* state = state_of(box))
        return reinterpret_cast<LRESULT>(state->font);
      return 0;
    case WM_ERASEBKGND:
      // Paint covers every pixel; erasing first would only flicker.
      return 1;
    case WM_PAINT:
      if (PictureBoxState* state = state_of(box)) {
        paint(box, *state);
        return 0;
      }
      break;
  }
  return DefWindowProcA(box, message, wparam, lparam);
}

}  // namespace

bool register_picture_box(HINSTANCE instance) {
  WNDCLASSEXA window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = picture_box_procedure;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursor(nullptr, IDC_ARROW);
  window_class.lpszClassName = kPictureBoxClass;
  return RegisterClassExA(&window_class) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

void unregister_picture_box(HINSTANCE instance) {
  UnregisterClassA(kPictureBoxClass, instance);
}

void set_picture(HWND box, const std::vector<std::uint8_t>& bytes) {
  PictureBoxState* state = state_of(box);
  if (!state)
    return;
  // The old icon goes before the new one is made, so that the two never coexist.
  state->picture.reset();
  state->picture = make_preview_picture(bytes);
  InvalidateRect(box, nullptr, FALSE);
}

}  // namespace hemu
