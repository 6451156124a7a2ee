#pragma once
// A restore folder of the test's own, so that presses under test never write into the Windows
// folder: below the temporary folder, and removed with everything in it when the guard goes.

#include <windows.h>

#include <functional>
#include <set>
#include <string>

#include "registry_scratch.h"
#include "scratch_files.h"

namespace hemu::testkit {

inline std::string temporary_folder() {
  char buffer[MAX_PATH + 1];
  const DWORD length = GetTempPathA(MAX_PATH + 1, buffer);
  return length == 0 || length > MAX_PATH ? std::string("C:\\") : std::string(buffer, length);
}

class ScratchRestoreFolder {
 public:
  ScratchRestoreFolder() : folder_(temporary_folder() + scratch_name("HemuRestore")) {}

  // Without a trailing backslash; the folder is made by the first press that saves into it.
  const std::string& path() const { return folder_.path(); }
  std::wstring wide_path() const { return wide(folder_.path()); }
  // The lookup a press is given.
  std::function<std::wstring()> lookup() const {
    const std::wstring folder = wide_path();
    return [folder] { return folder; };
  }
  // The names of the files in it now.
  std::set<std::string> files() const { return file_names(folder_.path() + "\\", "*"); }

 private:
  ScratchFolder folder_;
};

}  // namespace hemu::testkit
