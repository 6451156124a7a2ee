#pragma once
// The restore file of one press, made before the press changes anything.

#include <optional>
#include <string>

#include "assoc/restore_plan.h"

namespace hemu {

// Reads what the planned keys below HKEY_CLASSES_ROOT hold now and saves the restore file for
// them into the restore folder inside the icon store of the given Windows folder (with its
// trailing backslash), named by the local time. A plan that touches nothing still gives a file.
// The path written; nothing when any key could not be read or the file could not be written.
std::optional<std::string> save_restore_point(const RestorePlan& plan,
                                              const std::string& windows_folder);

}  // namespace hemu
