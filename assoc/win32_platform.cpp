/*
 * Maps the engine's file copies and shell notifications onto Win32 ANSI calls; the notifier loads
 * its library and binds its function on first use, then reuses that entry until unload().
 */
#include "assoc/win32_platform.h"

#include <shlobj.h>

namespace hemu {

void Win32FileSystem::create_directory(const std::string& path) {
  // A folder that is already there is fine; any other failure shows later, at the copy.
  CreateDirectoryA(path.c_str(), nullptr);
}

bool Win32FileSystem::copy_file(const std::string& source, const std::string& target) {
  // FALSE lets the copy overwrite an existing target.
  return CopyFileA(source.c_str(), target.c_str(), FALSE) != 0;
}

bool Shell32Notifier::notify_associations_changed() {
  // A failed load or bind returns false and is tried again next call; a loaded library stays held.
  if (!entry_) {
    if (!library_module_)
      library_module_.reset(LoadLibraryA(library_.c_str()));
    if (library_module_)
      entry_ = GetProcAddress(library_module_.get(), function_.c_str());
    if (!entry_)
      return false;
  }
  using ChangeNotify = void(WINAPI*)(LONG, UINT, LPCVOID, LPCVOID);
  // Announces an association change with no item named.
  reinterpret_cast<ChangeNotify>(reinterpret_cast<void*>(entry_))(SHCNE_ASSOCCHANGED, SHCNF_IDLIST,
                                                                  nullptr, nullptr);
  return true;
}

void Shell32Notifier::unload() {
  entry_ = nullptr;
  library_module_.reset();
}

}  // namespace hemu
