#include "app/open_file_dialog.h"

#include <commdlg.h>

#include "app/dialog_filter.h"

namespace hemu {

bool OpenFileDialog::run(HWND owner) {
  const std::string filter_list = dialog_filter_list(filter);
  // Room for a long pick beyond the path the box starts with.
  std::string buffer = file_name;
  buffer.resize(file_name.size() + 4096, '\0');
  OPENFILENAMEA settings{};
  settings.lStructSize = sizeof(settings);
  settings.hwndOwner = owner;
  settings.lpstrFilter = filter_list.c_str();
  settings.nFilterIndex = 1;
  settings.lpstrFile = buffer.data();
  settings.nMaxFile = static_cast<DWORD>(buffer.size());
  settings.lpstrTitle = title.empty() ? nullptr : title.c_str();
  settings.Flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT;
  if (!GetOpenFileNameA(&settings))
    return false;
  file_name.assign(buffer.c_str());
  return true;
}

}  // namespace hemu
