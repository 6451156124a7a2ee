/*
 * Creates the icon path cache and shell notifier on WinMain's stack, so the by-reference lambdas
 * and parts stay valid throughout run_program.
 */
#include <windows.h>

#include "app/program.h"
#include "assoc/win32_platform.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  hemu::CachedIconPath cached_icon_path;
  hemu::Shell32Notifier shell;
  const hemu::ProgramParts parts{cached_icon_path, shell, [&shell] { shell.unload(); },
                                 [&cached_icon_path] { cached_icon_path.release(); }};
  return hemu::run_program(instance, parts);
}
