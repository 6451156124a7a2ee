#pragma once
// The engine's file system and shell services on Win32.

#include <windows.h>

#include "assoc/platform.h"
#include "base/win32_handles.h"
#include "base/win32_windows_folder.h"

namespace hemu {

class Win32FileSystem final : public FileSystem {
 public:
  std::string windows_folder() override { return hemu::windows_folder(); }
  void create_directory(const std::string& path) override;
  bool copy_file(const std::string& source, const std::string& target) override;
};

// Binds the notification function by name from its library the first time it is needed and keeps
// the library loaded until unload().
class Shell32Notifier final : public ShellNotifier {
 public:
  Shell32Notifier() = default;
  // Other names serve tests that need a function which cannot be bound.
  Shell32Notifier(std::string library, std::string function)
      : library_(std::move(library)), function_(std::move(function)) {}

  bool notify_associations_changed() override;
  std::string library_name() const override { return library_; }
  std::string function_name() const override { return function_; }

  // The bound entry, null before the first notification.
  FARPROC bound_entry() const { return entry_; }
  void unload();

 private:
  std::string library_ = "shell32";
  std::string function_ = "SHChangeNotify";
  UniqueModule library_module_;
  FARPROC entry_ = nullptr;
};

}  // namespace hemu
