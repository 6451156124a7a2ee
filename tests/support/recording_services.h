#pragma once
// Recording stand-ins for the registry, file system and shell, for tests that check the order
// of the engine's calls. Wine's real registry proves their effect in the Windows tests.

#include <map>
#include <string>
#include <vector>

#include "assoc/platform.h"
#include "assoc/registry_items.h"

namespace hemu::testkit {

class RecordingRegistry : public RegistryItems {
 public:
  std::vector<std::string> calls;            // "write_text <path> = <text>" and so on
  std::map<std::string, std::string> texts;  // what read_text answers, by path

  bool write_text(int root, const std::string& path, const std::string& text) override {
    calls.push_back(tag(root) + "write_text " + path + " = " + text);
    return true;
  }
  bool write_integer(int root, const std::string& path, std::uint32_t value) override {
    calls.push_back(tag(root) + "write_integer " + path + " = " + std::to_string(value));
    return true;
  }
  std::string read_text(int root, const std::string& path) override {
    calls.push_back(tag(root) + "read_text " + path);
    auto it = texts.find(path);
    return it == texts.end() ? std::string() : it->second;
  }
  bool delete_item(int root, const std::string& path) override {
    calls.push_back(tag(root) + "delete_item " + path);
    return false;
  }

 private:
  static std::string tag(int root) { return root == kClassesRoot ? "" : "root?"; }
};

class RecordingFiles : public FileSystem {
 public:
  std::string folder = "C:\\WINDOWS\\";
  bool copy_succeeds = true;
  std::vector<std::string> calls;

  std::string windows_folder() override { return folder; }
  void create_directory(const std::string& path) override { calls.push_back("mkdir " + path); }
  bool copy_file(const std::string& source, const std::string& target) override {
    calls.push_back("copy " + source + " -> " + target);
    return copy_succeeds;
  }
};

class RecordingShell : public ShellNotifier {
 public:
  bool bindable = true;
  int notifications = 0;
  bool notify_associations_changed() override {
    if (!bindable)
      return false;
    ++notifications;
    return true;
  }
  std::string library_name() const override { return "shell32"; }
  std::string function_name() const override { return "SHChangeNotify"; }
};

}  // namespace hemu::testkit
