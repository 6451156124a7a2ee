// The association press and the removal press at 10, 100, 1,000 and 10,000 extensions, each
// against yardsticks measured in the same rounds:
//  - the limit of a press that saves its restore file first (bench/press_yardsticks.h): the
//    touched keys read once and kept open, the same file byte for byte, the minimal sequence;
//  - the minimal sequence: the fewest calls that leave the same end state, run in this process
//    as regedit runs an import (per key one create, its values set, one close; the class's keys
//    deleted once), told the class name rather than reading it;
//  - `regedit /S` importing a file with the same entries, timed from starting regedit to its end,
//    as a user waits for all of it.
// The press is the registry part of the command: its change list built (the removal reading
// each extension's class through the press) and applied by the executor, which saves the restore
// file first; with the command's icon copy and shell notification, as every in-process arm. Two
// more arms show the parts apart: the press without its restore file, and the whole command with
// its questions answered "yes" (their look around the registry included).
// The arms run round by round in a rotating order. After every arm the end state is read back
// (outside the timing) and must equal the other arms', and the restore files of the press, the
// limit and the command must be the same bytes. Prints "bench.<name> <values>" lines.
//   assoc_bench.exe           the rounds
//   assoc_bench.exe N R       only N extensions, R rounds
//   assoc_bench.exe trace     each arm once at 100 and at 1,000 extensions, between marker keys
//                             opened under HKEY_CURRENT_USER, for a wineserver trace
#include <windows.h>

#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/typed_path_lookup.h"
#include "assoc/association.h"
#include "assoc/association_changes.h"
#include "assoc/win32_platform.h"
#include "base/icon_folders.h"
#include "base/win32_handles.h"
#include "base/win32_text_codec.h"
#include "bench/measure.h"
#include "bench/press_yardsticks.h"
#include "registry/win32_registry_press.h"

namespace {

using namespace hemu;
using bench::now_ms;

constexpr char kDescription[] = "Bench Document";
constexpr char kProgram[] = "C:\\windows\\notepad.exe";
constexpr const wchar_t* kClassKeysDeepestFirst[] = {L"\\DefaultIcon", L"\\Shell\\Open\\Command",
                                                     L"\\Shell\\Open", L"\\Shell", L""};

std::u16string u16(const std::string& ascii) {
  return std::u16string(ascii.begin(), ascii.end());
}

std::wstring wide_text(const std::string& ascii) {
  return std::wstring(ascii.begin(), ascii.end());
}

// The window stays out of the measurement: texts come from data, nothing is shown, and every
// question is answered "yes".
class QuietToolkit final : public Toolkit {
 public:
  std::string extension_text, program_path, class_name, status;
  int boxes = 0;

  std::string read_field(Field field) override {
    switch (field) {
      case Field::编辑框_后缀名:
        return extension_text;
      case Field::编辑框_程序路径:
        return program_path;
      case Field::编辑框_关联名:
        return class_name;
      case Field::编辑框_文件类型:
        return kDescription;
      default:
        return {};
    }
  }
  void set_field(Field, const std::string&) override {}
  void set_caption(const std::string&) override {}
  void set_status(const std::string& text) override { status = text; }
  void set_dialog_title(const std::string&) override {}
  void set_dialog_filter(const std::string&) override {}
  bool open_dialog() override { return false; }
  std::string dialog_file_name() override { return {}; }
  void set_picture(const std::vector<std::uint8_t>&) override {}
  void show_message_box(const std::string& text, unsigned, const std::string&) override {
    std::fprintf(stderr, "unexpected box: %s\n", text.c_str());
    ++boxes;
  }
  Answer ask(const std::string&, unsigned, const std::string&) override { return Answer::yes; }
  [[noreturn]] void fatal_error(const std::string& message, int) override {
    std::fprintf(stderr, "fatal: %s\n", message.c_str());
    ExitProcess(1);
  }
};

// The cached icon path is set up front, as after a browse of the program: the press never
// captures.
class NoCapture final : public IconCaptureStep {
 public:
  void capture(const std::string&) override {}
};

// The bench's own folder for restore files, emptied after every arm.
std::wstring restore_folder() {
  return wide_text(bench::windows_folder() + "Temp\\HemuBench" +
                   std::to_string(GetCurrentProcessId()) + "_restore");
}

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
    cache_file = bench::windows_folder() + kCacheFolder + "\\" + stem + ".ico";
    store_folder = bench::windows_folder() + kIconStoreFolder;
    stored_copy = store_folder + "\\" + stem + ".ico";
    command = "\"" + std::string(kProgram) + "\" \"%1\"";
    add_file = bench::windows_folder() + "Temp\\" + stem + "_add.reg";
    remove_file = bench::windows_folder() + "Temp\\" + stem + "_remove.reg";
    entries.class_key = *KeyPath::from_key_names(u16(class_name));
    entries.class_name = u16(class_name);
    entries.description = u16(kDescription);
    entries.open_command = open_command(u16(kProgram));
    entries.default_icon = u16(stored_copy + ",0");
    for (const std::string& extension : extensions)
      entries.extensions.push_back(u16(extension));
  }

  std::string class_name, extension_text, cache_file, store_folder, stored_copy, command, add_file,
      remove_file;
  std::vector<std::string> extensions;
  AssociationEntries entries;
};

bool write_file(const std::string& path, const std::string& bytes) {
  UniqueFile file(
      CreateFileW(wide_text(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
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
                    w.class_name + "\\DefaultIcon]\r\n@=" + reg_string(w.stored_copy + ",0") +
                    "\r\n\r\n";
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
  std::wstring command =
      wide_text("\"" + bench::windows_folder() + "regedit.exe\" /S \"" + reg_file + "\"");
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  const double start = now_ms();
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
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

// The icon copy and shell notification every in-process arm makes, as the command makes them.
void copy_icon(const Workload& w) {
  CreateDirectoryW(wide_text(w.store_folder).c_str(), nullptr);
  CopyFileW(wide_text(w.cache_file).c_str(), wide_text(w.stored_copy).c_str(), FALSE);
}

void notify_shell() {
  SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
}

// One key made or opened from the root, a value set and the key closed, as an import does it.
void set_value(const std::wstring& key_path, const wchar_t* name, DWORD type,
               const std::vector<std::uint8_t>& data) {
  UniqueKey key;
  if (RegCreateKeyExW(HKEY_CLASSES_ROOT, key_path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                      key.put(), nullptr) != ERROR_SUCCESS)
    return;
  RegSetValueExW(key.get(), name, 0, type, data.data(), static_cast<DWORD>(data.size()));
}

void minimal_associate(const Workload& w) {
  copy_icon(w);
  const std::wstring class_key = wide_text(w.class_name);
  {
    UniqueKey key;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, class_key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        key.put(), nullptr) == ERROR_SUCCESS) {
      const auto description = bench::text_bytes(u16(kDescription));
      const auto flags = bench::dword_bytes(2);
      RegSetValueExW(key.get(), L"", 0, REG_SZ, description.data(),
                     static_cast<DWORD>(description.size()));
      RegSetValueExW(key.get(), L"EditFlags", 0, REG_DWORD, flags.data(),
                     static_cast<DWORD>(flags.size()));
    }
  }
  set_value(class_key + L"\\Shell\\Open\\Command", L"", REG_SZ, bench::text_bytes(u16(w.command)));
  set_value(class_key + L"\\DefaultIcon", L"", REG_SZ,
            bench::text_bytes(u16(w.stored_copy + ",0")));
  const auto class_name = bench::text_bytes(u16(w.class_name));
  for (const std::string& extension : w.extensions)
    set_value(wide_text("." + extension), L"", REG_SZ, class_name);
  notify_shell();
}

void minimal_remove(const Workload& w) {
  for (const wchar_t* key : kClassKeysDeepestFirst)
    RegDeleteKeyW(HKEY_CLASSES_ROOT, (wide_text(w.class_name) + key).c_str());
  const auto empty = bench::text_bytes(u"");
  for (const std::string& extension : w.extensions)
    set_value(wide_text("." + extension), L"", REG_SZ, empty);
  notify_shell();
}

void delete_entries(const Workload& w) {
  for (const std::string& extension : w.extensions)
    RegDeleteKeyW(HKEY_CLASSES_ROOT, wide_text("." + extension).c_str());
  for (const wchar_t* key : kClassKeysDeepestFirst)
    RegDeleteKeyW(HKEY_CLASSES_ROOT, (wide_text(w.class_name) + key).c_str());
  DeleteFileW(wide_text(w.stored_copy).c_str());
}

std::string value_line(const std::string& name, DWORD type, const std::string& data) {
  return "  " + name + " " + std::to_string(type) + " " + data + "\n";
}

std::string text_line(const std::string& text) {
  const auto bytes = bench::text_bytes(u16(text));
  return value_line("", REG_SZ, std::string(bytes.begin(), bytes.end()));
}

std::string flags_line() {
  const auto bytes = bench::dword_bytes(2);
  return value_line("EditFlags", REG_DWORD, std::string(bytes.begin(), bytes.end()));
}

std::string narrow_ascii(const wchar_t* text, DWORD size) {
  std::string narrow;
  for (DWORD i = 0; i < size; ++i)
    narrow += text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
  return narrow;
}

// A key and everything under it as text: values (name, type, bytes) and subkeys, in the
// registry's order; "-" when the key is not there.
void describe_key(HKEY parent, const std::wstring& path, std::string& out) {
  const std::string name_text = narrow_ascii(path.c_str(), static_cast<DWORD>(path.size()));
  UniqueKey key;
  if (RegOpenKeyExW(parent, path.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS) {
    out += name_text + " -\n";
    return;
  }
  out += name_text + "\n";
  for (DWORD i = 0;; ++i) {
    wchar_t name[256];
    DWORD name_size = 256, type = 0;
    BYTE data[1024];
    DWORD data_size = sizeof(data);
    if (RegEnumValueW(key.get(), i, name, &name_size, nullptr, &type, data, &data_size) !=
        ERROR_SUCCESS)
      break;
    out += value_line(narrow_ascii(name, name_size), type,
                      std::string(reinterpret_cast<char*>(data), data_size));
  }
  for (DWORD i = 0;; ++i) {
    wchar_t name[256];
    DWORD name_size = 256;
    if (RegEnumKeyExW(key.get(), i, name, &name_size, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS)
      break;
    describe_key(key.get(), std::wstring(name, name_size), out);
  }
}

std::string end_state(const Workload& w) {
  std::string state;
  describe_key(HKEY_CLASSES_ROOT, wide_text(w.class_name), state);
  for (const std::string& extension : w.extensions)
    describe_key(HKEY_CLASSES_ROOT, wide_text("." + extension), state);
  return state;
}

// The files in the restore folder, read and deleted.
std::vector<std::vector<std::uint8_t>> take_restore_files() {
  std::vector<std::vector<std::uint8_t>> files;
  const std::wstring folder = restore_folder() + L"\\";
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW((folder + L"*.reg").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE)
    return files;
  std::vector<std::wstring> names;
  do {
    names.push_back(found.cFileName);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  for (const std::wstring& name : names) {
    const std::wstring path = folder + name;
    std::vector<std::uint8_t> bytes;
    {
      UniqueFile file(
          CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
      LARGE_INTEGER size{};
      if (file && GetFileSizeEx(file.get(), &size) && size.QuadPart < (64 << 20)) {
        bytes.resize(static_cast<std::size_t>(size.QuadPart));
        DWORD read = 0;
        if (!ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) ||
            read != bytes.size())
          bytes.clear();
      }
    }
    DeleteFileW(path.c_str());
    files.push_back(std::move(bytes));
  }
  return files;
}

enum Arm { kPress, kUnsaved, kLimit, kMinimal, kRegedit, kCommand, kArms };
const char* const kArmNames[] = {"press", "unsaved", "limit", "minimal", "regedit", "command"};
// The arms that save a restore file, all of the same bytes.
bool saves_file(Arm arm) {
  return arm == kPress || arm == kLimit || arm == kCommand;
}

enum Kind { kAssociate, kRemove };
const char* const kKindNames[] = {"associate", "remove"};

// Opens a key named for the label under HKEY_CURRENT_USER: a request that stands out in a
// wineserver trace, around the work counted.
void trace_marker(const std::string& label) {
  UniqueKey key;
  RegOpenKeyExW(HKEY_CURRENT_USER, wide_text("HemuBenchTrace " + label).c_str(), 0, KEY_READ,
                key.put());
}

struct Times {
  std::vector<double> of[2];  // by Kind
};

class AssociationRounds {
 public:
  explicit AssociationRounds(Workload& workload) : w_(workload) {
    toolkit_.extension_text = w_.extension_text;
    toolkit_.class_name = w_.class_name;
    cached_.replace(w_.cache_file, kProgram);
  }

  // One round: every arm associates and removes once, in the round's order. False when an arm
  // failed, left another end state than the arms before it, or saved another restore file.
  bool run_round(int round) {
    std::vector<std::uint8_t> files[kArms][2];
    for (int arm : bench::round_order(kArms, round)) {
      double times[2] = {0, 0};
      if (!run_arm(static_cast<Arm>(arm), times, files[arm], false))
        return false;
      for (int kind : {kAssociate, kRemove})
        times_[arm].of[kind].push_back(times[kind]);
    }
    for (int kind : {kAssociate, kRemove}) {
      for (Arm arm : {kLimit, kCommand}) {
        if (files[arm][kind] != files[kPress][kind]) {
          // Both kept for a look: the names say which arm saved which.
          const std::string stem = bench::windows_folder() + "Temp\\HemuBench_" + kKindNames[kind];
          write_file(stem + "_press.reg",
                     std::string(files[kPress][kind].begin(), files[kPress][kind].end()));
          write_file(stem + "_" + kArmNames[arm] + ".reg",
                     std::string(files[arm][kind].begin(), files[arm][kind].end()));
          return failed(arm, std::string("the press's restore file when ") + kKindNames[kind] +
                                 " (both kept as " + stem + "_*.reg)");
        }
      }
    }
    return true;
  }

  // Every arm once, each press between trace markers when `marked`.
  bool run_once(bool marked) {
    for (int arm = 0; arm < kArms; ++arm) {
      double times[2];
      std::vector<std::uint8_t> files[2];
      if (!run_arm(static_cast<Arm>(arm), times, files, marked))
        return false;
    }
    return true;
  }

  const std::vector<double>& times(Arm arm, Kind kind) const { return times_[arm].of[kind]; }

 private:
  bool run_arm(Arm arm, double times[2], std::vector<std::uint8_t> files[2], bool traced) {
    for (Kind kind : {kAssociate, kRemove}) {
      const std::string label = std::string(kKindNames[kind]) + " " + kArmNames[arm] + " " +
                                std::to_string(w_.extensions.size());
      if (traced)
        trace_marker("begin " + label);
      const double start = now_ms();
      const bool done = kind == kAssociate ? associate(arm) : remove(arm);
      times[kind] = now_ms() - start;
      if (traced)
        trace_marker("end " + label);
      if (!done)
        return failed(arm, std::string("its press when ") + kKindNames[kind]);
      if (!same_state(arm, kind))
        return false;
      auto saved = take_restore_files();
      if (saved.size() != (saves_file(arm) ? 1u : 0u) || (!saved.empty() && saved[0].empty()))
        return failed(
            arm, std::string("one restore file, or none, as it should, when ") + kKindNames[kind]);
      if (!saved.empty())
        files[kind] = std::move(saved[0]);
    }
    delete_entries(w_);
    return true;
  }

  bool associate(Arm arm) {
    switch (arm) {
      case kPress: {
        files_.create_directory(w_.store_folder);
        if (!files_.copy_file(w_.cache_file, w_.stored_copy))
          return false;
        last_outcome_ = press_.apply(association_changes(w_.entries));
        shell_.notify_associations_changed();
        return last_outcome_.all_done();
      }
      case kUnsaved: {
        files_.create_directory(w_.store_folder);
        if (!files_.copy_file(w_.cache_file, w_.stored_copy))
          return false;
        const bool done = unsaved_.apply(association_changes(w_.entries));
        shell_.notify_associations_changed();
        return done;
      }
      case kLimit: {
        copy_icon(w_);
        bench::LimitPress limit(restore_folder() + L"\\limit.reg");
        const bool done = limit.associate(w_.entries);
        notify_shell();
        return done;
      }
      case kMinimal:
        minimal_associate(w_);
        return true;
      case kRegedit:
        return timed_import(w_.add_file) >= 0;
      default:
        toolkit_.program_path = kProgram;
        return run_command("文件关联完毕");
    }
  }

  bool remove(Arm arm) {
    switch (arm) {
      case kPress: {
        last_outcome_ = press_.apply(removal_changes(w_.entries.extensions, press_));
        shell_.notify_associations_changed();
        return last_outcome_.all_done();
      }
      case kUnsaved: {
        const bool done = unsaved_.apply(removal_changes(w_.entries.extensions, unsaved_));
        shell_.notify_associations_changed();
        return done;
      }
      case kLimit: {
        bench::LimitPress limit(restore_folder() + L"\\limit.reg");
        const bool done = limit.remove(w_.entries.extensions);
        notify_shell();
        return done;
      }
      case kMinimal:
        minimal_remove(w_);
        return true;
      case kRegedit:
        return timed_import(w_.remove_file) >= 0;
      default:
        toolkit_.program_path.clear();
        return run_command("取消关联成功");
    }
  }

  bool run_command(const std::string& success) {
    toolkit_.status.clear();
    toolkit_.boxes = 0;
    run_association_command(services_);
    return toolkit_.boxes == 0 && toolkit_.status == success;
  }

  // The first arm's state becomes the one every later arm must leave too; it is checked
  // against the entries themselves first.
  bool same_state(Arm arm, Kind kind) {
    const std::string state = end_state(w_);
    std::string& reference = kind == kAssociate ? associated_ : removed_;
    const std::string when = std::string(" when ") + kKindNames[kind];
    if (reference.empty() && !expected(state, kind == kAssociate))
      return failed(arm, "the entries" + when);
    if (reference.empty())
      reference = state;
    if (state != reference)
      return failed(arm, "the same end state as the other arms" + when);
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
      return state.rfind(w_.class_name + " -\n", 0) == 0 && count(text_line("")) == extensions;
    const std::string class_key = w_.class_name + "\n" + text_line(kDescription) + flags_line();
    return state.rfind(class_key, 0) == 0 && count(text_line(w_.command)) == 1 &&
           count(text_line(w_.stored_copy + ",0")) == 1 &&
           count(text_line(w_.class_name)) == extensions;
  }

  bool failed(Arm arm, const std::string& what) {
    std::printf("%s at %zu extensions did not make %s\n", kArmNames[arm], w_.extensions.size(),
                what.c_str());
    if (arm == kPress) {
      std::printf("  the press stopped: %d; changes failed:", static_cast<int>(last_outcome_.stop));
      for (std::size_t i = 0; i < last_outcome_.results.size(); ++i) {
        if (last_outcome_.results[i] == ChangeResult::failed)
          std::printf(" %zu", i);
      }
      std::printf("\n");
    }
    if (arm == kCommand)
      std::printf("  the command's status: %s\n", toolkit_.status.c_str());
    return false;
  }

  Workload& w_;
  Win32FileSystem files_;
  Shell32Notifier shell_;
  Win32RegistryPress press_{Win32Roots{}, restore_folder};
  PressOutcome last_outcome_;
  bench::UnsavedPress unsaved_;

  // The whole command, with presses of its own.
  QuietToolkit toolkit_;
  Win32TextCodec text_;
  Win32RegistryPress command_press_{Win32Roots{}, restore_folder};
  Win32RegistryPress survey_{Win32Roots{}, restore_folder};
  Win32PathLookup paths_;
  CachedIconPath cached_;
  NoCapture no_capture_;
  AssociationServices services_{toolkit_, text_,  command_press_, command_press_, survey_,
                                paths_,   files_, shell_,         cached_,        no_capture_};

  std::string associated_, removed_;
  Times times_[kArms];
};

bool write_inputs(const Workload& w) {
  if (!write_reg_files(w) || !write_file(w.cache_file, std::string("\0\0\1\0\0\0", 6))) {
    std::printf("cannot write the benchmark files in %sTemp\n", bench::windows_folder().c_str());
    return false;
  }
  return true;
}

void remove_inputs(const Workload& w) {
  delete_entries(w);
  DeleteFileW(wide_text(w.cache_file).c_str());
  DeleteFileW(wide_text(w.add_file).c_str());
  DeleteFileW(wide_text(w.remove_file).c_str());
  take_restore_files();
}

// Each arm once at two sizes, for the requests per extension the trace shows; first once
// unmarked, so that what the process does only the first time (loading, first opens) falls
// outside both.
int run_trace() {
  trace_marker("warm");
  int status = 0;
  for (int extensions : {10, 100, 1000}) {
    Workload workload(extensions);
    if (!write_inputs(workload))
      return 1;
    AssociationRounds rounds(workload);
    if (!rounds.run_once(extensions != 10))
      status = 1;
    remove_inputs(workload);
    if (status != 0)
      break;
  }
  RemoveDirectoryW(restore_folder().c_str());
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "trace") == 0)
    return run_trace();
  struct Size {
    int extensions, rounds;
  };
  // Rounds are a multiple of the six arms, so each arm leads equally often.
  std::vector<Size> sizes = {{10, 24}, {100, 24}, {1000, 24}, {10000, 6}};
  if (argc > 2)
    sizes = {{std::atoi(argv[1]), std::atoi(argv[2])}};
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
    if (!write_inputs(workload))
      return 1;
    AssociationRounds rounds(workload);
    std::fprintf(stderr, "%d extensions, %d rounds\n", size.extensions, size.rounds);
    for (int round = 0; round < size.rounds && status == 0; ++round) {
      if (size.extensions == 1000)
        empty_imports.push_back(timed_import(empty_file));
      if (!rounds.run_round(round))
        status = 1;
    }
    remove_inputs(workload);
    if (status != 0)
      break;

    const std::string n = std::to_string(size.extensions);
    bench::print_value("assoc_rounds_" + n, size.rounds);
    for (Kind kind : {kAssociate, kRemove}) {
      auto of = [&](Arm arm) -> const std::vector<double>& { return rounds.times(arm, kind); };
      const std::string name = std::string(kKindNames[kind]) + "_" + n;
      for (int arm = 0; arm < kArms; ++arm)
        bench::print_spread(name + "_" + kArmNames[arm] + "_ms", of(static_cast<Arm>(arm)));
      for (Arm arm : {kPress, kUnsaved, kLimit, kCommand}) {
        const std::string prefix = name + (arm == kPress ? "" : std::string("_") + kArmNames[arm]);
        for (Arm yardstick : {kLimit, kMinimal, kRegedit}) {
          if (arm != yardstick)
            bench::print_spread(prefix + "_vs_" + kArmNames[yardstick],
                                bench::ratios(of(arm), of(yardstick)));
        }
      }
      bench::print_spread(name + "_command_vs_press", bench::ratios(of(kCommand), of(kPress)));
    }
  }
  DeleteFileW(wide_text(empty_file).c_str());
  RemoveDirectoryW(restore_folder().c_str());
  if (status == 0)
    bench::print_spread("regedit_empty_ms", empty_imports);
  return status;
}
