#pragma once
// The engine on Wine's registry, file system and shell32, driven through a recording toolkit.

#include <gtest/gtest.h>

#include "assoc/association.h"
#include "assoc/win32_platform.h"
#include "base/win32_text_codec.h"
#include "registry/win32_registry_press.h"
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
    // As after a program browse of the program the fields name.
    icon.replace(cache_path, "C:\\Program Files\\Note Pad\\np.exe");
    capture.next_cache_path = cache_path;
    toolkit.fields[Field::编辑框_程序路径] = "C:\\Program Files\\Note Pad\\np.exe";
    toolkit.fields[Field::编辑框_文件类型] = "Hemu Test Document";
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
    toolkit.fields[Field::编辑框_程序路径] = "C:\\windows\\notepad.exe";
    icon.replace(cache_path, "C:\\windows\\notepad.exe");
    toolkit.fields[Field::编辑框_后缀名] = extension_text;
    toolkit.fields[Field::编辑框_关联名] = class_name;
  }
  void fill_removal(const std::string& extension_text) {
    toolkit.fields[Field::编辑框_程序路径] = "";
    toolkit.fields[Field::编辑框_后缀名] = extension_text;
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
  Win32TextCodec text;
  // Restore files go to a folder of the test's own, which goes whole at the end.
  ScratchFolder restore_files{cache_folder() + scratch_name("HemuRestore")};
  Win32RegistryPress registry{Win32Roots{},
                              [this] { return to_wstring(text.widen(restore_files.path())); }};
  Win32FileSystem files;
  Shell32Notifier shell;
  CachedIconPath icon;
  // The cached icon path always names the test's cache file, as after a browse: a capture the
  // press asks for names it again.
  RecordingCaptureStep capture{icon, toolkit.events};
  RecordingReader survey;  // nothing is shared: a question would fail the test's expectations
  RecordingPaths paths;    // every typed file is there
  AssociationServices services{toolkit, text,  registry, registry, survey,
                               paths,   files, shell,    icon,     capture};
  ScratchFiles scratch_files;
  std::string cache_path, stored_path;
  std::vector<std::string> keys;            // deleted after the test
  std::vector<std::string> root_values;     // values at the top of the classes root, likewise
  std::vector<std::string> extension_keys;  // the keys of the listed extensions
};

}  // namespace hemu::testkit
