// The association press and the removal press at 10, 100, 1,000 and 10,000 extensions, each
// against two yardsticks measured in the same rounds:
//  - the minimal sequence: the fewest calls that leave the same end state, run in this process
//    as regedit runs an import (per key one create, its values set, one close; the class's keys
//    deleted once), with the same icon copy and shell notification the press makes;
//  - `regedit /S` importing a file with the same entries, timed from starting regedit to its end,
//    as a user waits for all of it.
// The three arms run round by round in a rotating order. After every arm the end state is read
// back (outside the timing) and must equal the other arms'. Prints "bench.<name> <values>" lines.
#include <windows.h>

#include <shlobj.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "assoc/association.h"
#include "assoc/win32_platform.h"
#include "assoc/win32_registry.h"
#include "assoc/win32_restore_point.h"
#include "base/win32_handles.h"
#include "bench/measure.h"

namespace {

using namespace hemu;
using bench::now_ms;

constexpr char kDescription[] = "Bench Document";
constexpr char kProgram[] = "C:\\windows\\notepad.exe";
constexpr const char* kClassKeysDeepestFirst[] = {"\\DefaultIcon", "\\Shell\\Open\\Command",
                                                  "\\Shell\\Open", "\\Shell", ""};

// The window stays out of the measurement: texts come from data, nothing is shown.
class QuietToolkit final : public Toolkit {
 public:
  std::string extension_text, program_path, class_name;
  std::string read_field(Control field) override {
    switch (field) {
      case Control::编辑框_后缀名:
        return extension_text;
      case Control::编辑框_程序路径:
        return program_path;
      case Control::编辑框_关联名:
        return class_name;
      default:
        return kDescription;
    }
  }
  void set_field(Control, const std::string&) override {}
  void set_caption(const std::string&) override {}
  void set_status(const std::string&) override {}
  void set_dialog_title(const std::string&) override {}
  void set_dialog_filter(const std::string&) override {}
  bool open_dialog() override { return false; }
  std::string dialog_file_name() override { return {}; }
  void set_picture(const std::vector<std::uint8_t>&) override {}
  void show_message_box(const std::string& text, unsigned, const std::string&) override {
    std::fprintf(stderr, "unexpected box: %s\n", text.c_str());
  }
  [[noreturn]] void fatal_error(const std::string& message, int) override {
    std::fprintf(stderr, "fatal: %s\n", message.c_str());
    ExitProcess(1);
  }
};

// The cached icon path is set up front, as after a browse: the press never captures.
class NoCapture final : public IconCaptureStep {
 public:
  void capture(const std::string&) override {}
};

// The entries of one press for a number of extensions, and the files that hold them.
struct Workload {
  explicit Workload(int count) {
    const std::string stem =
        "HemuBench" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(count);
    class_name = stem + "Class";
    for (int i = 0; i < count; ++i) {
      extensions.push_back(stem + "_" + std::to_string(i));
      extension_text += (i ? "|" : "") + extensions.back();
    }
    cache_file = bench::windows_folder() + "Temp\\" + stem + ".ico";
    store_folder = bench::windows_folder() + "QVFileRel";
    stored_copy = store_folder + "\\" + stem + ".ico";
    icon_value = stored_copy + ",0";
    command = "\"" + std::string(kProgram) + "\" \"%1\"";
    add_file = bench::windows_folder() + "Temp\\" + stem + "_add.reg";
    remove_file = bench::windows_folder() + "Temp\\" + stem + "_remove.reg";
  }

  std::string class_name, extension_text, cache_file, store_folder, stored_copy, icon_value,
      command, add_file, remove_file;
  std::vector<std::string> extensions;
};

bool write_file(const std::string& path, const std::string& bytes) {
  UniqueFile file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  DWORD written = 0;
  return file &&
         WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size();
}

// A REGEDIT4 string: backslashes and quotes escaped.
std::string reg_string(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"')
      quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

bool write_reg_files(const Workload& w) {
  const std::string key = "[HKEY_CLASSES_ROOT\\";
  std::string add = "REGEDIT4\r\n\r\n" + key + w.class_name + "]\r\n@=" + reg_string(kDescription) +
                    "\r\n\"EditFlags\"=dword:00000002\r\n\r\n" + key + w.class_name +
                    "\\Shell\\Open\\Command]\r\n@=" + reg_string(w.command) + "\r\n\r\n" + key +
                    w.class_name + "\\DefaultIcon]\r\n@=" + reg_string(w.icon_value) + "\r\n\r\n";
  std::string remove = "REGEDIT4\r\n\r\n[-HKEY_CLASSES_ROOT\\" + w.class_name + "]\r\n\r\n";
  for (const std::string& extension : w.extensions) {
    add += key + "." + extension + "]\r\n@=" + reg_string(w.class_name) + "\r\n\r\n";
    remove += key + "." + extension + "]\r\n@=\"\"\r\n\r\n";
  }
  return write_file(w.add_file, add) && write_file(w.remove_file, remove);
}

// Runs regedit silently on the file: the time from creating the process to its end, or a
// negative time when it could not run or failed.
double timed_import(const std::string& reg_file) {
  std::string command = "\"" + bench::windows_folder() + "regedit.exe\" /S \"" + reg_file + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  const double start = now_ms();
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process))
    return -1;
  WaitForSingleObject(process.hProcess, INFINITE);
  const double elapsed = now_ms() - start;
  DWORD exit_code = 1;
  GetExitCodeProcess(process.hProcess, &exit_code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return exit_code == 0 ? elapsed : -1;
}

struct Value {
  const char* name;
  DWORD type;
  std::string bytes;
};

Value text_value(const char* name, const std::string& text) {
  return {name, REG_SZ, std::string(text.c_str(), text.size() + 1)};
}

Value flags_value() {
  const DWORD flags = 2;
  return {"EditFlags", REG_DWORD, std::string(reinterpret_cast<const char*>(&flags), sizeof flags)};
}

// One key made or opened and its values set, as an import does it.
void set_values(const std::string& key_path, const std::vector<Value>& values) {
  HKEY key;
  if (RegCreateKeyExA(HKEY_CLASSES_ROOT, key_path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                      &key, nullptr) != ERROR_SUCCESS)
    return;
  for (const Value& value : values)
    RegSetValueExA(key, value.name, 0, value.type,
                   reinterpret_cast<const BYTE*>(value.bytes.data()),
                   static_cast<DWORD>(value.bytes.size()));
  RegCloseKey(key);
}

void minimal_associate(const Workload& w) {
  CreateDirectoryA(w.store_folder.c_str(), nullptr);
  CopyFileA(w.cache_file.c_str(), w.stored_copy.c_str(), FALSE);
  set_values(w.class_name, {text_value("", kDescription), flags_value()});
  set_values(w.class_name + "\\Shell\\Open\\Command", {text_value("", w.command)});
  set_values(w.class_name + "\\DefaultIcon", {text_value("", w.icon_value)});
  for (const std::string& extension : w.extensions)
    set_values("." + extension, {text_value("", w.class_name)});
  SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
}

void minimal_remove(const Workload& w) {
  for (const char* key : kClassKeysDeepestFirst)
    RegDeleteKeyA(HKEY_CLASSES_ROOT, (w.class_name + key).c_str());
  for (const std::string& extension : w.extensions)
    set_values("." + extension, {text_value("", "")});
  SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
}

void delete_entries(const Workload& w) {
  for (const std::string& extension : w.extensions)
    RegDeleteKeyA(HKEY_CLASSES_ROOT, ("." + extension).c_str());
  for (const char* key : kClassKeysDeepestFirst)
    RegDeleteKeyA(HKEY_CLASSES_ROOT, (w.class_name + key).c_str());
  DeleteFileA(w.stored_copy.c_str());
}

std::string value_line(const std::string& name, DWORD type, const std::string& data) {
  return "  " + name + " " + std::to_string(type) + " " + data + "\n";
}

std::string value_line(const Value& value) {
  return value_line(value.name, value.type, value.bytes);
}

// A key and everything under it as text: values (name, type, bytes) and subkeys, in the
// registry's order; "-" when the key is not there.
void describe_key(HKEY parent, const std::string& path, std::string& out) {
  UniqueKey key;
  if (RegOpenKeyExA(parent, path.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS) {
    out += path + " -\n";
    return;
  }
  out += path + "\n";
  for (DWORD i = 0;; ++i) {
    char name[256];
    DWORD name_size = sizeof(name), type = 0;
    BYTE data[1024];
    DWORD data_size = sizeof(data);
    if (RegEnumValueA(key.get(), i, name, &name_size, nullptr, &type, data, &data_size) !=
        ERROR_SUCCESS)
      break;
    out += value_line(std::string(name, name_size), type,
                      std::string(reinterpret_cast<char*>(data), data_size));
  }
  for (DWORD i = 0;; ++i) {
    char name[256];
    DWORD name_size = sizeof(name);
    if (RegEnumKeyExA(key.get(), i, name, &name_size, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS)
      break;
    describe_key(key.get(), std::string(name, name_size), out);
  }
}

std::string end_state(const Workload& w) {
  std::string state;
  describe_key(HKEY_CLASSES_ROOT, w.class_name, state);
  for (const std::string& extension : w.extensions)
    describe_key(HKEY_CLASSES_ROOT, "." + extension, state);
  return state;
}

// The press is also run without its restore file, to show the registry work apart from the
// reading and writing that file takes.
enum Arm { kPress, kMinimal, kRegedit, kUnsaved, kArms };
const char* const kArmNames[] = {"press", "minimal", "regedit", "unsaved"};

class NoRestoreFile final : public RestorePoint {
 public:
  bool save(const RestorePlan&) override { return true; }
};

struct Times {
  std::vector<double> associate, remove;
};

class AssociationRounds {
 public:
  AssociationRounds(Workload& workload) : w_(workload) {
    toolkit_.extension_text = w_.extension_text;
    toolkit_.class_name = w_.class_name;
    cached_.replace(w_.cache_file);
  }

  // One round: every arm associates and removes once, in the round's order. False when an arm
  // failed or left another end state than the arms before it.
  bool run_round(int round) {
    for (int arm : bench::round_order(kArms, round)) {
      double associate = 0, remove = 0;
      if (!run_arm(static_cast<Arm>(arm), associate, remove))
        return false;
      times_[arm].associate.push_back(associate);
      times_[arm].remove.push_back(remove);
    }
    return true;
  }

  const Times& times(Arm arm) const { return times_[arm]; }

 private:
  bool run_arm(Arm arm, double& associate, double& remove) {
    double start = now_ms();
    switch (arm) {
      case kPress:
      case kUnsaved:
        toolkit_.program_path = kProgram;
        run_association_command(arm == kPress ? services_ : unsaved_);
        break;
      case kMinimal:
        minimal_associate(w_);
        break;
      default:
        if (timed_import(w_.add_file) < 0)
          return failed(arm, "the import of the entries");
    }
    associate = now_ms() - start;
    if (!same_state(arm, "associated", associated_))
      return false;

    start = now_ms();
    switch (arm) {
      case kPress:
      case kUnsaved:
        toolkit_.program_path.clear();
        run_association_command(arm == kPress ? services_ : unsaved_);
        break;
      case kMinimal:
        minimal_remove(w_);
        break;
      default:
        if (timed_import(w_.remove_file) < 0)
          return failed(arm, "the import of the removal");
    }
    remove = now_ms() - start;
    if (!same_state(arm, "removed", removed_))
      return false;
    delete_entries(w_);
    return true;
  }

  // The first arm's state becomes the one every later arm must leave too; it is checked
  // against the entries themselves first.
  bool same_state(Arm arm, const char* what, std::string& reference) {
    const std::string state = end_state(w_);
    const bool associated = what[0] == 'a';
    if (reference.empty() && !expected(state, associated))
      return failed(arm, std::string("the entries when ") + what);
    if (reference.empty())
      reference = state;
    if (state != reference)
      return failed(arm, std::string("the same end state as the other arms when ") + what);
    return true;
  }

  // Associated: the class with its description, flags, command and icon, and every extension
  // naming it. Removed: no class, and every extension's default empty.
  bool expected(const std::string& state, bool associated) const {
    auto count = [&](const std::string& line) {
      std::size_t found = 0;
      for (std::size_t at = state.find(line); at != std::string::npos;
           at = state.find(line, at + 1))
        ++found;
      return found;
    };
    const std::size_t extensions = w_.extensions.size();
    if (!associated)
      return state.rfind(w_.class_name + " -\n", 0) == 0 &&
             count(value_line(text_value("", ""))) == extensions;
    const std::string class_key =
        w_.class_name + "\n" + value_line(text_value("", kDescription)) + value_line(flags_value());
    return state.rfind(class_key, 0) == 0 && count(value_line(text_value("", w_.command))) == 1 &&
           count(value_line(text_value("", w_.icon_value))) == 1 &&
           count(value_line(text_value("", w_.class_name))) == extensions;
  }

  bool failed(Arm arm, const std::string& what) {
    std::printf("%s at %zu extensions did not make %s\n", kArmNames[arm], w_.extensions.size(),
                what.c_str());
    return false;
  }

  Workload& w_;
  QuietToolkit toolkit_;
  Win32Registry registry_;
  Win32FileSystem files_;
  Shell32Notifier shell_;
  CachedIconPath cached_;
  NoCapture no_capture_;
  Win32RestorePoint restore_;
  AssociationServices services_{toolkit_, registry_,   files_,  shell_,
                                cached_,  no_capture_, restore_};
  NoRestoreFile no_restore_file_;
  AssociationServices unsaved_{toolkit_, registry_,   files_,          shell_,
                               cached_,  no_capture_, no_restore_file_};
  std::string associated_, removed_;
  Times times_[kArms];
};

}  // namespace

int main() {
  struct Size {
    int extensions, rounds;
  };
  // Rounds are a multiple of the four arms, so each arm leads equally often.
  const Size sizes[] = {{10, 20}, {100, 20}, {1000, 20}, {10000, 4}};
  const std::string empty_file = bench::windows_folder() + "Temp\\HemuBench" +
                                 std::to_string(GetCurrentProcessId()) + "_empty.reg";
  if (!write_file(empty_file, "REGEDIT4\r\n\r\n")) {
    std::printf("cannot write %s\n", empty_file.c_str());
    return 1;
  }
  std::vector<double> empty_imports;
  int status = 0;
  for (const Size& size : sizes) {
    Workload workload(size.extensions);
    if (!write_reg_files(workload) ||
        !write_file(workload.cache_file, std::string("\0\0\1\0\0\0", 6))) {
      std::printf("cannot write the benchmark files in %sTemp\n", bench::windows_folder().c_str());
      return 1;
    }
    AssociationRounds rounds(workload);
    std::fprintf(stderr, "%d extensions, %d rounds\n", size.extensions, size.rounds);
    for (int round = 0; round < size.rounds && status == 0; ++round) {
      if (size.extensions == 1000)
        empty_imports.push_back(timed_import(empty_file));
      if (!rounds.run_round(round))
        status = 1;
    }
    delete_entries(workload);
    DeleteFileA(workload.cache_file.c_str());
    DeleteFileA(workload.add_file.c_str());
    DeleteFileA(workload.remove_file.c_str());
    if (status != 0)
      break;

    const std::string n = std::to_string(size.extensions);
    bench::print_value("assoc_rounds_" + n, size.rounds);
    for (const char* kind : {"associate", "remove"}) {
      auto of = [&](Arm arm) -> const std::vector<double>& {
        return kind[0] == 'a' ? rounds.times(arm).associate : rounds.times(arm).remove;
      };
      const std::string name = std::string(kind) + "_" + n;
      for (int arm = 0; arm < kArms; ++arm)
        bench::print_spread(name + "_" + kArmNames[arm] + "_ms", of(static_cast<Arm>(arm)));
      bench::print_spread(name + "_vs_minimal", bench::ratios(of(kPress), of(kMinimal)));
      bench::print_spread(name + "_vs_regedit", bench::ratios(of(kPress), of(kRegedit)));
      bench::print_spread(name + "_unsaved_vs_minimal", bench::ratios(of(kUnsaved), of(kMinimal)));
      bench::print_spread(name + "_unsaved_vs_regedit", bench::ratios(of(kUnsaved), of(kRegedit)));
    }
  }
  DeleteFileA(empty_file.c_str());
  if (status == 0)
    bench::print_spread("regedit_empty_ms", empty_imports);
  return status;
}
