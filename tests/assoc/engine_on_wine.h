#pragma once
// The engine on Wine's registry, file system and shell32, driven through a recording toolkit.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "assoc/association.h"
#include "assoc/win32_platform.h"
#include "assoc/win32_registry.h"
#include "recording_services.h"
#include "recording_toolkit.h"
#include "registry_scratch.h"

namespace hemu::testkit {

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class EngineOnWine : public ::testing::Test {
 protected:
  EngineOnWine() {
    cache_path = windows_folder() + "Temp\\" + scratch_name("Cache") + ".ico";
    write_file(cache_path, kIconBytes);
    icon.replace(cache_path);
    stored_path = windows_folder() + "QVFileRel\\" + split_last(cache_path);
    toolkit.fields[Control::编辑框_程序路径] = "C:\\Program Files\\Note Pad\\np.exe";
    toolkit.fields[Control::编辑框_文件类型] = "Hemu Test Document";
  }
  ~EngineOnWine() override {
    for (const std::string& key : keys)
      delete_tree(key);
    DeleteFileA(cache_path.c_str());
    DeleteFileA(stored_path.c_str());
  }
  static std::string split_last(const std::string& path) {
    return path.substr(path.rfind('\\') + 1);
  }
  // Registers keys for cleanup and returns the extension text naming them.
  std::string extensions(std::initializer_list<std::string> names) {
    std::string text;
    for (const std::string& name : names) {
      keys.push_back("." + name);
      extension_keys.push_back("." + name);
      text += (text.empty() ? "" : "|") + name;
    }
    return text;
  }
  void press() { run_association_command(services); }

  static inline const std::string kIconBytes = std::string("\0\0\1\0\0\0", 6) + "icon";
  RecordingToolkit toolkit;
  Win32Registry registry;
  Win32FileSystem files;
  Shell32Notifier shell;
  CachedIconPath icon;
  // The cached icon path always has a value here, as after a browse: nothing is captured.
  RecordingCaptureStep capture{icon, toolkit.events};
  RecordingRestore restore;
  AssociationServices services{toolkit, registry, files, shell, icon, capture, restore};
  std::string cache_path, stored_path;
  std::vector<std::string> keys;            // deleted after the test
  std::vector<std::string> extension_keys;  // the keys of the listed extensions
};

}  // namespace hemu::testkit
