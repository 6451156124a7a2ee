#pragma once
// The engine on Wine's registry, file system and shell32, driven through a recording toolkit.

#include <gtest/gtest.h>

#include "assoc/association.h"
#include "assoc/win32_platform.h"
#include "assoc/win32_registry.h"
#include "recording_services.h"
#include "recording_toolkit.h"
#include "registry_scratch.h"
#include "scratch_files.h"

namespace hemu::testkit {

class EngineOnWine : public ::testing::Test {
 protected:
  EngineOnWine() {
    const std::string cache_name = scratch_name("Cache") + ".ico";
    cache_path = scratch_files.add(cache_folder() + cache_name);
    stored_path = scratch_files.add(store_folder() + cache_name);
    write_bytes(cache_path, kIconBytes);
    icon.replace(cache_path);
    toolkit.fields[Control::编辑框_程序路径] = "C:\\Program Files\\Note Pad\\np.exe";
    toolkit.fields[Control::编辑框_文件类型] = "Hemu Test Document";
  }
  // The cache and stored files go with their list.
  ~EngineOnWine() override {
    for (const std::string& key : keys)
      delete_tree(key);
    for (const std::string& name : root_values)
      RegDeleteValueA(HKEY_CLASSES_ROOT, name.c_str());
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
  // The fields of a press that associates the extensions with the class, or removes them.
  void fill_association(const std::string& extension_text, const std::string& class_name) {
    toolkit.fields[Control::编辑框_程序路径] = "C:\\windows\\notepad.exe";
    toolkit.fields[Control::编辑框_后缀名] = extension_text;
    toolkit.fields[Control::编辑框_关联名] = class_name;
  }
  void fill_removal(const std::string& extension_text) {
    toolkit.fields[Control::编辑框_程序路径] = "";
    toolkit.fields[Control::编辑框_后缀名] = extension_text;
  }
  void associate(const std::string& extension_text, const std::string& class_name) {
    fill_association(extension_text, class_name);
    press();
  }
  void remove(const std::string& extension_text) {
    fill_removal(extension_text);
    press();
  }
  // A class name of the test's own, registered for cleanup.
  std::string new_class(const std::string& stem = "HemuClass") {
    keys.push_back(scratch_name(stem));
    return keys.back();
  }

  static inline const Bytes kIconBytes = {0, 0, 1, 0, 0, 0, 'i', 'c', 'o', 'n'};
  RecordingToolkit toolkit;
  Win32Registry registry;
  Win32FileSystem files;
  Shell32Notifier shell;
  CachedIconPath icon;
  // The cached icon path always has a value here, as after a browse: nothing is captured.
  RecordingCaptureStep capture{icon, toolkit.events};
  RecordingRestore restore;
  AssociationServices services{toolkit, registry, files, shell, icon, capture, restore};
  ScratchFiles scratch_files;
  std::string cache_path, stored_path;
  std::vector<std::string> keys;            // deleted after the test
  std::vector<std::string> root_values;     // values at the top of the classes root, likewise
  std::vector<std::string> extension_keys;  // the keys of the listed extensions
};

}  // namespace hemu::testkit
