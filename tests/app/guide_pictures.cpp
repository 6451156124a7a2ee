// Takes the user guide's pictures: starts the program, walks the typical road from outside (a
// program chosen through the first "..." button, the association, its removal) and saves the
// window, frame included, as a 32-bit bitmap after each step.
//   HemuGuidePictures <Windows folder for the pictures>
// Run it inside a Wine virtual desktop, which draws the window frames; tools/screenshots.sh
// does that in a private prefix, since the road changes the classes root.
#include <windows.h>

#include <cstdio>
#include <string>

#include "dialog_driver.h"
#include "program_driver.h"
#include "program_texts.h"
#include "screen_pixels.h"

namespace {

using namespace hemu::testkit;

constexpr char kNotepad[] = "C:\\windows\\notepad.exe";

// Saves the window, frame included, once painting has settled. Wine draws every window of the
// virtual desktop onto one surface, so another process's pixels are read off the screen.
bool save_window(HWND window, const std::string& path) {
  RECT rect;
  GetWindowRect(window, &rect);
  return save_bitmap(settled_screen_pixels(rect), rect.right - rect.left, rect.bottom - rect.top,
                     path);
}

bool fail(const char* step) {
  std::fprintf(stderr, "guide pictures: %s\n", step);
  return false;
}

bool take_pictures(const std::string& folder) {
  DrivenProgram program(HEMU_PROGRAM_FILE);
  if (!program.started())
    return fail("the program's window did not show");
  if (!program.ready())
    return fail("the window does not have its controls");

  if (!save_window(program.window(), folder + "\\guide-1-start.bmp"))
    return fail("the empty window could not be saved");

  const ::testing::AssertionResult browsed = browse(program, 按钮1, Answer::kConfirm, kNotepad);
  if (!browsed)
    return fail(browsed.message());
  if (!save_window(program.window(), folder + "\\guide-2-program.bmp"))
    return fail("the chosen program could not be saved");

  program.set_field(编辑框_后缀名, "txt|ini");
  program.set_field(编辑框_文件类型, "文本文档");
  program.set_field(编辑框_关联名, "MyNotepad.Document");
  program.click(按钮3);
  if (!wait_until([&] { return program.status() == kAssociated; }))
    return fail(("the association ended with " + program.status()).c_str());
  if (!save_window(program.window(), folder + "\\guide-3-associated.bmp"))
    return fail("the association could not be saved");

  program.set_field(编辑框_程序路径, "");
  program.click(按钮3);
  if (!wait_until([&] { return program.status() == kRemoved; }))
    return fail(("the removal ended with " + program.status()).c_str());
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
