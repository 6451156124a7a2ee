// The yardstick of the association press that a user would reach for without the program:
// `regedit /S` importing a REGEDIT4 file with the same entries as one press on 1,000
// extensions, and a second file removing them as the removal press does. Each import is timed
// from process creation to its end, as the user waits for all of it; an empty file's import is
// timed too, to show how much of that is regedit starting. Prints "bench.<name> <value>" lines.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kExtensions = 1000;
constexpr int kRounds = 5;

std::string windows_folder() {
  char path[MAX_PATH] = "";
  std::string folder(path, GetWindowsDirectoryA(path, MAX_PATH));
  if (folder.empty() || folder.back() != '\\')
    folder += '\\';
  return folder;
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

bool write_text(const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file)
    return false;
  const bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  return std::fclose(file) == 0 && ok;
}

double now_ms() {
  LARGE_INTEGER counter, frequency;
  QueryPerformanceCounter(&counter);
  QueryPerformanceFrequency(&frequency);
  return 1000.0 * counter.QuadPart / frequency.QuadPart;
}

// Runs regedit silently on the file; the time from creating the process to its end, or a
// negative time when it could not run or failed.
double timed_import(const std::string& reg_file) {
  std::string command = "\"" + windows_folder() + "regedit.exe\" /S \"" + reg_file + "\"";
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

std::string default_value(const std::string& key_path) {
  char value[512] = "";
  LONG size = sizeof(value);
  if (RegQueryValueA(HKEY_CLASSES_ROOT, key_path.c_str(), value, &size) != ERROR_SUCCESS)
    return "<missing>";
  return value;
}

bool key_exists(const std::string& key_path) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key_path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return false;
  RegCloseKey(key);
  return true;
}

void delete_keys(const std::vector<std::string>& extensions, const std::string& cls) {
  for (const std::string& extension : extensions)
    RegDeleteKeyA(HKEY_CLASSES_ROOT, ("." + extension).c_str());
  for (const char* key :
       {"\\DefaultIcon", "\\Shell\\Open\\Command", "\\Shell\\Open", "\\Shell", ""})
    RegDeleteKeyA(HKEY_CLASSES_ROOT, (cls + key).c_str());
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main() {
  const std::string stem = "HemuRegedit" + std::to_string(GetCurrentProcessId());
  const std::string cls = stem + "Class";
  std::vector<std::string> extensions;
  for (int i = 0; i < kExtensions; ++i)
    extensions.push_back(stem + "_" + std::to_string(i));

  // The entries of one press, in the order the press writes them.
  const std::string root = "[HKEY_CLASSES_ROOT\\";
  std::string add =
      "REGEDIT4\r\n\r\n" + root + cls + "]\r\n@=" + reg_string("Bench Document") +
      "\r\n\"EditFlags\"=dword:00000002\r\n\r\n" + root + cls +
      "\\Shell\\Open\\Command]\r\n@=" + reg_string("\"C:\\windows\\notepad.exe\" \"%1\"") +
      "\r\n\r\n" + root + cls +
      "\\DefaultIcon]\r\n@=" + reg_string(windows_folder() + "QVFileRel\\" + stem + ".ico,0") +
      "\r\n\r\n";
  // The removal's: the class keys go, each extension's default becomes empty.
  std::string remove = "REGEDIT4\r\n\r\n[-HKEY_CLASSES_ROOT\\" + cls + "]\r\n\r\n";
  for (const std::string& extension : extensions) {
    add += root + "." + extension + "]\r\n@=" + reg_string(cls) + "\r\n\r\n";
    remove += root + "." + extension + "]\r\n@=\"\"\r\n\r\n";
  }
  const std::string folder = windows_folder() + "Temp\\";
  const std::string add_file = folder + stem + "_add.reg";
  const std::string remove_file = folder + stem + "_remove.reg";
  const std::string empty_file = folder + stem + "_empty.reg";
  if (!write_text(add_file, add) || !write_text(remove_file, remove) ||
      !write_text(empty_file, "REGEDIT4\r\n\r\n")) {
    std::printf("cannot write the .reg files in %s\n", folder.c_str());
    return 1;
  }

  std::vector<double> add_times, remove_times, empty_times;
  int status = 0;
  for (int round = 0; round < kRounds && status == 0; ++round) {
    empty_times.push_back(timed_import(empty_file));
    add_times.push_back(timed_import(add_file));
    // The import must have written what a press writes, or its time means nothing.
    if (default_value(cls + "\\Shell\\Open\\Command") != "\"C:\\windows\\notepad.exe\" \"%1\"" ||
        default_value("." + extensions.front()) != cls ||
        default_value("." + extensions.back()) != cls) {
      std::printf("the import did not write the press's entries\n");
      status = 1;
    }
    remove_times.push_back(timed_import(remove_file));
    if (key_exists(cls) || default_value("." + extensions.back()) != "") {
      std::printf("the removal import did not remove the entries\n");
      status = 1;
    }
    delete_keys(extensions, cls);
  }
  DeleteFileA(add_file.c_str());
  DeleteFileA(remove_file.c_str());
  DeleteFileA(empty_file.c_str());
  for (const std::vector<double>* times : {&add_times, &remove_times, &empty_times})
    if (std::count_if(times->begin(), times->end(), [](double t) { return t < 0; }))
      status = 1;
  if (status != 0) {
    std::printf("regedit failed\n");
    return status;
  }
  std::printf("bench.regedit_rounds %d\n", kRounds);
  std::printf("bench.regedit_add_ms %.3f\n", median(add_times));
  std::printf("bench.regedit_remove_ms %.3f\n", median(remove_times));
  std::printf("bench.regedit_empty_ms %.3f\n", median(empty_times));
  return 0;
}
