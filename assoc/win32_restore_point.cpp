#include "assoc/win32_restore_point.h"

#include "assoc/item_path.h"
#include "assoc/restore_file.h"
#include "assoc/restore_file_name.h"
#include "assoc/win32_registry_state.h"
#include "assoc/win32_restore_folder.h"
#include "base/win32_windows_folder.h"

namespace hemu {

std::optional<std::string> save_restore_point(const RestorePlan& plan,
                                              const std::string& windows_folder,
                                              HKEY classes_root) {
  if (windows_folder.empty())
    return std::nullopt;
  // A key whose name is longer than the registry holds can neither be there nor be made by the
  // press: there is nothing of it to keep.
  std::vector<KeyToCapture> keys;
  for (const KeyToCapture& key : plan.keys()) {
    if (key_names_fit(key.path))
      keys.push_back(key);
  }
  const auto states = read_key_states(classes_root, keys);
  if (!states)
    return std::nullopt;
  const auto text = write_restore_file(states_to_restore(keys, *states));
  if (!text)
    return std::nullopt;
  SYSTEMTIME now{};
  GetLocalTime(&now);
  const LocalTime time{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
  return save_restore_text(restore_folder(windows_folder), *text, time);
}

bool Win32RestorePoint::save(const RestorePlan& plan) {
  const std::optional<std::string> file = save_restore_point(
      plan, windows_folder_.empty() ? windows_folder() : windows_folder_, classes_root_);
  if (!file)
    return false;
  last_file_ = *file;
  return true;
}

}  // namespace hemu
