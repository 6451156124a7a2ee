#include "app/open_file_dialog.h"

#include <commdlg.h>

#include "app/dialog_filter.h"
#include "base/win32_handles.h"

namespace hemu {

namespace {

using GetOpenFileNameFunction = BOOL(WINAPI*)(OPENFILENAMEA*);

// The dialog library is loaded when a dialog is first opened, not at start-up: most of its
// weight (the shell's folder views) is not needed to show the window. It stays loaded for the
// rest of the run.
GetOpenFileNameFunction open_file_name_function() {
  static const UniqueModule library(LoadLibraryA("comdlg32.dll"));
  static const GetOpenFileNameFunction function =
      library ? reinterpret_cast<GetOpenFileNameFunction>(
                    reinterpret_cast<void*>(GetProcAddress(library.get(), "GetOpenFileNameA")))
              : nullptr;
  return function;
}

}  // namespace

bool OpenFileDialog::run(HWND owner) {
  const GetOpenFileNameFunction get_open_file_name = open_file_name_function();
  if (!get_open_file_name)
    return false;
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
  if (!get_open_file_name(&settings))
    return false;
  file_name.assign(buffer.c_str());
  return true;
}

}  // namespace hemu
