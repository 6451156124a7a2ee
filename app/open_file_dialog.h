#pragma once
// The one open-file dialog that both browse buttons share; it has no window of its own.

#include <windows.h>

#include <string>

namespace hemu {

struct OpenFileDialog {
  std::string title;      // the system's own caption when empty
  std::string filter;     // descriptions and patterns alternating, "|"-separated
  std::string file_name;  // the path last confirmed; the dialog's file name box starts with it

  // Runs the dialog owned by owner, which takes no input meanwhile. On OK file_name becomes
  // the chosen path and the result is true; on Cancel nothing changes.
  bool run(HWND owner);
};

}  // namespace hemu
