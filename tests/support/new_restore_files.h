#pragma once
// The restore files the program saves before each press of the associate button, in
// "<Windows folder>QVFileRel\RegBackup": the ones that appear in the life of the guard go at
// its end. The program itself never removes one.

#include <windows.h>

#include <set>
#include <string>

#include "scratch_files.h"

namespace hemu::testkit {

// With its trailing backslash.
inline std::string restore_folder() {
  return store_folder() + "RegBackup\\";
}

class NewRestoreFiles {
 public:
  NewRestoreFiles() : before_(file_names(restore_folder(), "*")) {}
  NewRestoreFiles(const NewRestoreFiles&) = delete;
  NewRestoreFiles& operator=(const NewRestoreFiles&) = delete;
  ~NewRestoreFiles() {
    for (const std::string& name : names())
      DeleteFileA((restore_folder() + name).c_str());
  }

  // Names of the files that are there now and were not at the start.
  std::set<std::string> names() const {
    std::set<std::string> added;
    for (const std::string& name : file_names(restore_folder(), "*"))
      if (!before_.count(name))
        added.insert(name);
    return added;
  }

 private:
  std::set<std::string> before_;
};

}  // namespace hemu::testkit
