#pragma once
// Pixels of the screen and of pictures drawn in memory, top row first, as a 32-bit bitmap holds
// them (0x00RRGGBB). Wine draws every window of the display onto one X screen, so a driver reads
// another process's windows through the screen's device context.

#include <windows.h>

#include <string>
#include <vector>

#include "base/win32_handles.h"

namespace hemu::testkit {

using Pixels = std::vector<DWORD>;

using UniqueBitmap = UniqueHandle<HBITMAP, NullIsInvalid<HBITMAP, DeleteObject>>;

// A colour as a 32-bit bitmap holds it.
DWORD pixel_of(COLORREF colour);

// A 32-bit bitmap in memory to draw into.
class Picture {
 public:
  Picture(int width, int height);
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
  ~Picture();

  HDC dc() const { return dc_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // What has been drawn, without the unused top byte.
  Pixels pixels() const;

 private:
  int width_, height_;
  HDC dc_;
  UniqueBitmap bitmap_;
  void* bits_ = nullptr;
  HGDIOBJ previous_;
};

// The screen inside the rectangle.
Pixels screen_pixels(const RECT& on_screen);
// The screen inside the rectangle once painting has settled: two pictures in a row agree; none
// when it never did.
Pixels settled_screen_pixels(const RECT& on_screen);
// Where a window's client area is on the screen.
RECT client_rect_on_screen(HWND window);
// A window's client area as the screen shows it.
Pixels client_pixels(HWND window);

// Writes the pixels as an opaque 32-bit bitmap file; false when the file could not be written.
bool save_bitmap(const Pixels& pixels, int width, int height, const std::string& path);

// How many of the pixels are not of the colour.
int pixels_unlike(const Pixels& pixels, COLORREF colour);

}  // namespace hemu::testkit
