#pragma once
// Recording stand-ins for the registry, text codec, file system and shell, for tests that check the
// order of the engine's calls. Wine's real registry proves their effect in the Windows tests.

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "assoc/platform.h"
#include "base/cached_icon_path.h"
#include "base/gbk.h"
#include "base/text_codec.h"
#include "registry/registry_press.h"

namespace hemu::testkit {

// Answers the removal's reads from a table of key texts ("key" or "key|value") and records them.
class RecordingReader : public RegistryReader {
 public:
  std::vector<std::u16string> reads;               // "key|value" in the order asked
  std::map<std::u16string, std::u16string> texts;  // what read_text answers; else nothing
  int forgotten = 0;

  std::u16string read_text(RegistryRoot root, const KeyPath& key,
                           std::u16string_view name) override {
    const std::u16string where =
        (root == RegistryRoot::classes ? u"" : u"HKCU:") + key.text() + u"|" + std::u16string(name);
    reads.push_back(where);
    const auto found = texts.find(where);
    return found == texts.end() ? std::u16string() : found->second;
  }
  // Keys that are there, with their subkeys; any other key is not there.
  std::map<std::u16string, std::vector<std::u16string>> subkeys;
  std::optional<std::vector<std::u16string>> subkey_names(RegistryRoot,
                                                          const KeyPath& key) override {
    const auto found = subkeys.find(key.text());
    if (found == subkeys.end())
      return std::nullopt;
    return found->second;
  }
  void forget_reads() override { ++forgotten; }
};

// Takes the change lists it is given and answers with the outcome the test sets: every change
// done unless the test names changes that fail, or a stop before anything.
class RecordingPress : public RegistryPress {
 public:
  std::vector<ChangeList> lists;
  PressOutcome::Stop stop = PressOutcome::Stop::none;
  Unrecordable unrecordable;
  std::set<std::size_t> failing;  // indices within a list
  // When given, "apply" is added to it at every list, to place it among other steps.
  std::vector<std::string>* events = nullptr;

  PressOutcome apply(const ChangeList& changes) override {
    lists.push_back(changes);
    if (events)
      events->push_back("apply");
    PressOutcome outcome;
    outcome.stop = stop;
    outcome.unrecordable = unrecordable;
    if (stop == PressOutcome::Stop::none) {
      outcome.restore_file = u"C:\\WINDOWS\\QVFileRel\\RegBackup\\20261213-120000-01.reg";
      for (std::size_t i = 0; i < changes.size(); ++i)
        outcome.results.push_back(failing.count(i) ? ChangeResult::failed : ChangeResult::done);
    }
    return outcome;
  }
};

// The ANSI code page with the GBK character rule, standing in for the system's conversion: a
// byte below 0x81 is one unit of the same number, a two-byte character one unit of its own
// (0x100 and up), so that a trail byte 0x5C or 0x7C never becomes a backslash or a bar.
class GbkStandInCodec : public TextCodec {
 public:
  std::u16string widen(std::string_view ansi) const override {
    std::u16string wide;
    for (GbkCursor at(ansi); !at.done(); at.next()) {
      const std::string_view c = at.character();
      const auto first = static_cast<unsigned char>(c[0]);
      wide += c.size() == 1 ? static_cast<char16_t>(first)
                            : static_cast<char16_t>(0x100 + ((first - 0x81) << 8) +
                                                    static_cast<unsigned char>(c[1]));
    }
    return wide;
  }
  std::string narrow_for_display(std::u16string_view wide) const override {
    std::string ansi;
    for (char16_t unit : wide) {
      if (unit == 0 || unit >= 0x7F00) {
        ansi += '?';
      } else if (unit < 0x100) {
        ansi += static_cast<char>(unit);
      } else {
        ansi += static_cast<char>(((unit - 0x100) >> 8) + 0x81);
        ansi += static_cast<char>((unit - 0x100) & 0xFF);
      }
    }
    return ansi;
  }
};

// Every typed path names a file of the same name unless the test says otherwise.
class RecordingPaths : public PathLookup {
 public:
  std::map<std::string, std::string> located;  // typed -> full path; else the typed text itself
  std::set<std::string> missing;
  std::vector<std::string> lookups;

  std::optional<std::string> locate(const std::string& typed) override {
    lookups.push_back(typed);
    if (typed.empty() || missing.count(typed))
      return std::nullopt;
    const auto found = located.find(typed);
    return found == located.end() ? typed : found->second;
  }
  bool same_file(const std::string& a, const std::string& b) override {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return std::tolower(static_cast<unsigned char>(x)) ==
                    std::tolower(static_cast<unsigned char>(y));
           });
  }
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
class RecordingCaptureStep : public IconCaptureStep {
 public:
  RecordingCaptureStep(CachedIconPath& cached_icon_path, std::vector<std::string>& events)
      : cached_icon_path_(cached_icon_path), events_(events) {}

  std::string next_cache_path = "C:\\WINDOWS\\Temp\\Cache1234567890.ico";
  std::vector<std::string> sources;

  void capture(const std::string& source) override {
    sources.push_back(source);
    events_.push_back("capture " + source);
    cached_icon_path_.replace(next_cache_path, source);
  }

 private:
  CachedIconPath& cached_icon_path_;
  std::vector<std::string>& events_;
};

}  // namespace hemu::testkit
