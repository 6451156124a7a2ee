// Takes the user guide's pictures: starts the program, walks the typical road from outside (a
// program chosen through the first "..." button, the association, its removal) and saves the
// window, frame included, as a 32-bit bitmap after each step.
//   HemuGuidePictures <Windows folder for the pictures>
// Run it inside a Wine virtual desktop, which draws the window frames; tools/screenshots.sh
// does that in a private prefix, since the road changes the classes root.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dialog_driver.h"
#include "program_driver.h"
#include "window_children.h"

namespace {

using namespace hemu::testkit;
using Pixels = std::vector<DWORD>;

constexpr char kNotepad[] = "C:\\windows\\notepad.exe";

// The window as the screen shows it, frame included: Wine draws every window of the virtual
// desktop onto one surface, so another process's pixels are read through the screen's DC.
Pixels shown_pixels(const RECT& rect) {
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  Pixels pixels;
  if (bitmap) {
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    GdiFlush();
    pixels.assign(static_cast<DWORD*>(bits), static_cast<DWORD*>(bits) + width * height);
    SelectObject(memory, previous);
    DeleteObject(bitmap);
  }
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  // Opaque, for viewers that read the fourth byte as alpha.
  for (DWORD& pixel : pixels)
    pixel |= 0xFF000000;
  return pixels;
}

// Saves the window once painting has settled: two pictures in a row agree.
bool save_window(HWND window, const std::string& path) {
  RECT rect;
  GetWindowRect(window, &rect);
  Pixels shot, previous;
  if (!wait_until([&] {
        previous = std::move(shot);
        shot = shown_pixels(rect);
        return !shot.empty() && shot == previous;
      }))
    return false;
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  BITMAPINFOHEADER header{sizeof(header), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  const DWORD data_size = static_cast<DWORD>(shot.size() * sizeof(DWORD));
  BITMAPFILEHEADER file{0x4D42, static_cast<DWORD>(sizeof(file) + sizeof(header) + data_size), 0, 0,
                        sizeof(file) + sizeof(header)};
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out)
    return false;
  const bool written = std::fwrite(&file, sizeof(file), 1, out) == 1 &&
                       std::fwrite(&header, sizeof(header), 1, out) == 1 &&
                       std::fwrite(shot.data(), 1, data_size, out) == data_size;
  return std::fclose(out) == 0 && written;
}

bool fail(const char* step) {
  std::fprintf(stderr, "guide pictures: %s\n", step);
  return false;
}

bool take_pictures(const std::string& folder) {
  DrivenProgram program(HEMU_PROGRAM_FILE);
  if (!program.started())
    return fail("the program's window did not show");
  const std::vector<HWND> children = program.controls();
  if (children.size() != static_cast<std::size_t>(kChildCount))
    return fail("the window does not have its controls");
  auto status = [&] { return program.status_text(children[状态条1], 1); };
  auto press = [&](Child button) { PostMessageA(children[button], BM_CLICK, 0, 0); };

  if (!save_window(program.window(), folder + "\\guide-1-start.bmp"))
    return fail("the empty window could not be saved");

  press(按钮1);
  HWND dialog = wait_for_open_dialog(program, "请选择关联主程序:");
  if (!dialog)
    return fail("the open-file dialog did not show");
  confirm_file(dialog, kNotepad);
  if (!wait_until_command_done(program, dialog))
    return fail("the program browse did not end");
  if (!save_window(program.window(), folder + "\\guide-2-program.bmp"))
    return fail("the chosen program could not be saved");

  program.set_text(children[编辑框_后缀名], "txt|ini");
  program.set_text(children[编辑框_文件类型], "文本文档");
  program.set_text(children[编辑框_关联名], "MyNotepad.Document");
  press(按钮3);
  if (!wait_until([&] { return status() == "文件关联完毕"; }))
    return fail(("the association ended with " + status()).c_str());
  if (!save_window(program.window(), folder + "\\guide-3-associated.bmp"))
    return fail("the association could not be saved");

  program.set_text(children[编辑框_程序路径], "");
  press(按钮3);
  if (!wait_until([&] { return status() == "取消关联成功"; }))
    return fail(("the removal ended with " + status()).c_str());
  if (!save_window(program.window(), folder + "\\guide-4-removed.bmp"))
    return fail("the removal could not be saved");

  PostMessageA(program.window(), WM_CLOSE, 0, 0);
  DWORD exit_code = 0;
  if (!program.wait_for_exit(&exit_code) || exit_code != 0)
    return fail("the program did not end");
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: HemuGuidePictures <folder>\n");
    return 2;
  }
  return take_pictures(argv[1]) ? 0 : 1;
}
