#include "assoc/win32_restore_point.h"

#include <windows.h>

#include "assoc/restore_file.h"
#include "assoc/restore_file_name.h"
#include "assoc/win32_registry_state.h"
#include "assoc/win32_restore_folder.h"

namespace hemu {

std::optional<std::string> save_restore_point(const RestorePlan& plan,
                                              const std::string& windows_folder) {
  if (windows_folder.empty())
    return std::nullopt;
  const auto states = read_key_states(HKEY_CLASSES_ROOT, plan.keys());
  if (!states)
    return std::nullopt;
  const auto text = write_restore_file(states_to_restore(plan.keys(), *states));
  if (!text)
    return std::nullopt;
  SYSTEMTIME now{};
  GetLocalTime(&now);
  const LocalTime time{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
  return save_restore_text(restore_folder(windows_folder), *text, time);
}

}  // namespace hemu
