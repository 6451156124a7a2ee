#pragma once
// Start-up, message loop and the end of the program.

#include <windows.h>

#include <functional>

#include "assoc/platform.h"
#include "base/cached_icon_path.h"

namespace hemu {

// The program-wide services the window's commands use. The program file fills them with the
// real ones; test programs may bind them otherwise.
struct ProgramParts {
  CachedIconPath& cached_icon_path;
  ShellNotifier& shell;
  // Frees what the shell notifier loaded; runs in every end sequence.
  std::function<void()> unload_shell;
  // Runs once when the window has been closed; never after a fatal error.
  std::function<void()> exit_routine;
};

// Runs the program from start to its normal end and returns its exit code; a fatal error ends
// the process from inside instead.
int run_program(HINSTANCE instance, const ProgramParts& parts);

}  // namespace hemu
