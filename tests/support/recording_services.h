#pragma once
// Recording stand-ins for the registry, file system and shell, for tests that check the order
// of the engine's calls. Wine's real registry proves their effect in the Windows tests.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "assoc/platform.h"
#include "assoc/registry_items.h"
#include "base/cached_icon_path.h"

namespace hemu::testkit {

class RecordingRegistry : public RegistryItems {
 public:
  std::vector<std::string> calls;             // "write_text <path> = <text>" and so on
  std::map<std::string, std::string> texts;   // what read_text answers, by path
  std::set<std::string> refused_writes;       // paths whose writes fail
  std::map<std::string, Deletion> deletions;  // what delete_item answers, by path; else deleted

  bool write_text(int root, const std::string& path, const std::string& text) override {
    calls.push_back(tag(root) + "write_text " + path + " = " + text);
    return refused_writes.count(path) == 0;
  }
  bool write_integer(int root, const std::string& path, std::uint32_t value) override {
    calls.push_back(tag(root) + "write_integer " + path + " = " + std::to_string(value));
    return refused_writes.count(path) == 0;
  }
  std::string read_text(int root, const std::string& path) override {
    calls.push_back(tag(root) + "read_text " + path);
    auto it = texts.find(path);
    return it == texts.end() ? std::string() : it->second;
  }
  Deletion delete_item(int root, const std::string& path) override {
    calls.push_back(tag(root) + "delete_item " + path);
    const auto answer = deletions.find(path);
    return answer == deletions.end() ? Deletion::deleted : answer->second;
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

// Records the sources it is asked to capture from and, like the real capture, makes the cached
// icon path name a new cache file; the test says which, and whether anything is there.
// Saves nothing; records the plans it was given, and fails when told to.
class RecordingRestore : public RestorePoint {
 public:
  bool succeeds = true;
  std::vector<RestorePlan> plans;
  // When given, "restore" is added to it at every save, to place the save among other steps.
  std::vector<std::string>* events = nullptr;

  bool save(const RestorePlan& plan) override {
    plans.push_back(plan);
    if (events)
      events->push_back("restore");
    return succeeds;
  }
};

class RecordingCaptureStep : public IconCaptureStep {
 public:
  RecordingCaptureStep(CachedIconPath& cached_icon_path, std::vector<std::string>& events)
      : cached_icon_path_(cached_icon_path), events_(events) {}

  std::string next_cache_path = "C:\\WINDOWS\\Temp\\Cache1234567890.ico";
  std::vector<std::string> sources;

  void capture(const std::string& source) override {
    sources.push_back(source);
    events_.push_back("capture " + source);
    cached_icon_path_.replace(next_cache_path);
  }

 private:
  CachedIconPath& cached_icon_path_;
  std::vector<std::string>& events_;
};

}  // namespace hemu::testkit
