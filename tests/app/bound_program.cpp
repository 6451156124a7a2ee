// The program with its services bound for tests that need a state no user can reach before the
// browse commands exist, or a platform that fails:
//   --icon PATH SOURCE   the cached icon path holds PATH, as after an extracting browse of SOURCE
//   --exit-marker PATH   the exit routine also writes PATH, so a test can see that it ran
//   --unbindable-shell   the shell notification's function cannot be bound
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/program.h"
#include "assoc/win32_platform.h"

namespace {

// Asks shell32 for a function it does not export, but names the real one: the failure reads
// as it would on a system whose shell32 lacks SHChangeNotify.
class UnbindableShell final : public hemu::ShellNotifier {
 public:
  bool notify_associations_changed() override { return missing_.notify_associations_changed(); }
  std::string library_name() const override { return "shell32"; }
  std::string function_name() const override { return "SHChangeNotify"; }
  void unload() { missing_.unload(); }

 private:
  hemu::Shell32Notifier missing_{"shell32", "HemuNoSuchExport"};
};

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  hemu::CachedIconPath cached_icon_path;
  hemu::Shell32Notifier shell;
  UnbindableShell unbindable;
  bool use_unbindable = false;
  std::string exit_marker;
  for (int i = 1; i < __argc; ++i) {
    if (std::strcmp(__argv[i], "--icon") == 0 && i + 2 < __argc) {
      cached_icon_path.replace(__argv[i + 1], __argv[i + 2]);
      i += 2;
    } else if (std::strcmp(__argv[i], "--exit-marker") == 0 && i + 1 < __argc)
      exit_marker = __argv[++i];
    else if (std::strcmp(__argv[i], "--unbindable-shell") == 0)
      use_unbindable = true;
  }

  hemu::ShellNotifier& notifier = use_unbindable ? static_cast<hemu::ShellNotifier&>(unbindable)
                                                 : static_cast<hemu::ShellNotifier&>(shell);
  const hemu::ProgramParts parts{cached_icon_path, notifier,
                                 [&] {
                                   shell.unload();
                                   unbindable.unload();
                                 },
                                 [&] {
                                   cached_icon_path.release();
                                   if (std::FILE* marker = std::fopen(exit_marker.c_str(), "w"))
                                     std::fclose(marker);
                                 }};
  return hemu::run_program(instance, parts);
}
