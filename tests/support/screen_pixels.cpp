/*
 * Captures screen areas into a top-down 32-bit bitmap in memory and reads them back as 0x00RRGGBB
 * values that can be compared with a colour or saved as a .bmp file. Picture owns a memory DC with
 * a DIB section selected into it; screen_pixels copies the screen into one with BitBlt, and
 * settled_screen_pixels repeats that until two captures agree.
 */
#include "screen_pixels.h"

#include <cstdio>

#include "wait_until.h"

namespace hemu::testkit {

DWORD pixel_of(COLORREF colour) {
  // COLORREF keeps red in the low byte, while the bitmap keeps it in the third: RGB(1, 2, 3)
  // becomes 0x010203.
  return static_cast<DWORD>(GetRValue(colour)) << 16 | GetGValue(colour) << 8 | GetBValue(colour);
}

Picture::Picture(int width, int height) : width_(width), height_(height) {
  BITMAPINFO info{};
  // The negative height makes the DIB top-down, so index 0 is the top-left pixel.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  dc_ = CreateCompatibleDC(nullptr);
  bitmap_.reset(CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0));
  // The old object is kept so the destructor can select it back before the DC is deleted.
  previous_ = SelectObject(dc_, bitmap_.get());
}

Picture::~Picture() {
  SelectObject(dc_, previous_);
  DeleteDC(dc_);
}

Pixels Picture::pixels() const {
  if (!bits_)
    return Pixels();
  // Pending GDI drawing is flushed so that bits_ holds it before it is read.
  GdiFlush();
  const DWORD* bits = static_cast<const DWORD*>(bits_);
  Pixels pixels(bits, bits + width_ * height_);
  for (DWORD& pixel : pixels)
    pixel &= 0xFFFFFF;
  return pixels;
}

Pixels screen_pixels(const RECT& on_screen) {
  const int width = on_screen.right - on_screen.left, height = on_screen.bottom - on_screen.top;
  // A zero or inverted rectangle, such as the one a failed client_rect_on_screen returns, gives no
  // pixels.
  if (width <= 0 || height <= 0)
    return Pixels();
  Picture picture(width, height);
  HDC screen = GetDC(nullptr);
  BitBlt(picture.dc(), 0, 0, width, height, screen, on_screen.left, on_screen.top, SRCCOPY);
  ReleaseDC(nullptr, screen);
  return picture.pixels();
}

Pixels settled_screen_pixels(const RECT& on_screen) {
  Pixels shot, previous;
  if (!wait_until([&] {
        // Each poll moves the last capture into previous, so the wait ends at the first non-empty
        // capture that equals the one before it.
        previous = std::move(shot);
        shot = screen_pixels(on_screen);
        return !shot.empty() && shot == previous;
      }))
    return Pixels();
  return shot;
}

RECT client_rect_on_screen(HWND window) {
  RECT rect{};
  if (GetClientRect(window, &rect))
    MapWindowPoints(window, HWND_DESKTOP, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

Pixels client_pixels(HWND window) {
  return screen_pixels(client_rect_on_screen(window));
}

bool save_bitmap(const Pixels& pixels, int width, int height, const std::string& path) {
  if (pixels.size() != static_cast<std::size_t>(width) * height)
    return false;
  // Opaque, for viewers that read the fourth byte as alpha.
  Pixels opaque = pixels;
  for (DWORD& pixel : opaque)
    pixel |= 0xFF000000;
  BITMAPINFOHEADER header{sizeof(header), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  const DWORD data_size = static_cast<DWORD>(opaque.size() * sizeof(DWORD));
  BITMAPFILEHEADER file{0x4D42, static_cast<DWORD>(sizeof(file) + sizeof(header) + data_size), 0, 0,
                        sizeof(file) + sizeof(header)};
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out)
    return false;
  const bool written = std::fwrite(&file, sizeof(file), 1, out) == 1 &&
                       std::fwrite(&header, sizeof(header), 1, out) == 1 &&
                       std::fwrite(opaque.data(), 1, data_size, out) == data_size;
  // fclose is checked as well, so a failed final flush also returns false.
  return std::fclose(out) == 0 && written;
}

int pixels_unlike(const Pixels& pixels, COLORREF colour) {
  const DWORD pixel = pixel_of(colour);
  int unlike = 0;
  for (DWORD each : pixels)
    unlike += each != pixel;
  return unlike;
}

}  // namespace hemu::testkit
