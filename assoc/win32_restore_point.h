#pragma once
// The restore file of one press, made before the press changes anything.

#include <windows.h>

#include <optional>
#include <string>

#include "assoc/platform.h"
#include "assoc/restore_plan.h"

namespace hemu {

// Reads what the planned keys below the classes root hold now and saves the restore file for
// them into the restore folder inside the icon store of the given Windows folder (with its
// trailing backslash), named by the local time. A plan that touches nothing still gives a file.
// The path written; nothing when any key could not be read or the file could not be written.
std::optional<std::string> save_restore_point(const RestorePlan& plan,
                                              const std::string& windows_folder,
                                              HKEY classes_root = HKEY_CLASSES_ROOT);

// The program's restore point: the Windows folder as it is at each press (tests may give a
// folder of their own).
class Win32RestorePoint final : public RestorePoint {
 public:
  explicit Win32RestorePoint(HKEY classes_root = HKEY_CLASSES_ROOT,
                             std::string windows_folder = std::string())
      : classes_root_(classes_root), windows_folder_(std::move(windows_folder)) {}

  bool save(const RestorePlan& plan) override;
  // The file the last successful save wrote; empty before the first.
  const std::string& last_file() const { return last_file_; }

 private:
  HKEY classes_root_;
  std::string windows_folder_;
  std::string last_file_;
};

}  // namespace hemu
