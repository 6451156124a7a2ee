// Start-up of the program against a bare window program, run alternately under the same
// conditions: time from process start to a visible main window, peak working set once shown,
// and the program file's size and imports.
//   startup_bench [rounds] [--machine]
// With --machine it also prints "bench.<name> <value>" lines for a report to read.
#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/pe_imports.h"

namespace {

struct Sample {
  double milliseconds;
  SIZE_T peak_working_set;
};

struct Search {
  DWORD process_id;
  const char* window_class;
  bool found;
};

BOOL CALLBACK match(HWND window, LPARAM address) {
  auto& search = *reinterpret_cast<Search*>(address);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  char name[64] = "";
  GetClassNameA(window, name, sizeof(name));
  if (owner == search.process_id && IsWindowVisible(window) &&
      lstrcmpA(name, search.window_class) == 0) {
    search.found = true;
    return FALSE;
  }
  return TRUE;
}

std::string windows_path(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path[0] == '\\' ? "Z:" + path : path;
}

bool measure(const std::string& program, const char* window_class, Sample* sample) {
  std::string command = "\"" + windows_path(program) + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  const auto start = std::chrono::steady_clock::now();
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process))
    return false;
  Search search{process.dwProcessId, window_class, false};
  while (!search.found && std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
    EnumWindows(match, reinterpret_cast<LPARAM>(&search));
    if (!search.found)
      Sleep(1);
  }
  sample->milliseconds =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof(counters);
  GetProcessMemoryInfo(process.hProcess, &counters, sizeof(counters));
  sample->peak_working_set = counters.PeakWorkingSetSize;
  TerminateProcess(process.hProcess, 0);
  WaitForSingleObject(process.hProcess, 5000);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return search.found;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  bool machine = false;
  int rounds = 9;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--machine") == 0)
      machine = true;
    else
      rounds = std::atoi(argv[i]);
  }
  std::vector<double> program_times, bare_times;
  SIZE_T program_peak = 0, bare_peak = 0;
  for (int i = 0; i < rounds; ++i) {
    Sample program{}, bare{};
    if (!measure(HEMU_PROGRAM_FILE, "Quorvanta", &program) ||
        !measure(HEMU_BARE_WINDOW_FILE, "BareWindow", &bare)) {
      std::printf("a window did not show\n");
      return 1;
    }
    program_times.push_back(program.milliseconds);
    bare_times.push_back(bare.milliseconds);
    program_peak = std::max(program_peak, program.peak_working_set);
    bare_peak = std::max(bare_peak, bare.peak_working_set);
  }
  const double program_ms = median(program_times), bare_ms = median(bare_times);
  std::printf("start to visible window, median of %d: program %.1f ms, bare %.1f ms, ratio %.3f\n",
              rounds, program_ms, bare_ms, program_ms / bare_ms);
  std::printf("peak working set: program %lu KB, bare %lu KB, difference %ld KB\n",
              static_cast<unsigned long>(program_peak / 1024),
              static_cast<unsigned long>(bare_peak / 1024),
              static_cast<long>(program_peak / 1024) - static_cast<long>(bare_peak / 1024));

  const std::string path = windows_path(HEMU_PROGRAM_FILE);
  WIN32_FILE_ATTRIBUTE_DATA attributes{};
  GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &attributes);
  std::printf("program file: %lu bytes (%.1f KB)\n", attributes.nFileSizeLow,
              attributes.nFileSizeLow / 1024.0);
  std::printf("imports:");
  for (const std::string& name : hemu::pe_imports(path))
    std::printf(" %s", name.c_str());
  std::printf("\n");
  if (machine) {
    std::printf("bench.start_rounds %d\n", rounds);
    std::printf("bench.start_program_ms %.3f\nbench.start_bare_ms %.3f\n", program_ms, bare_ms);
    std::printf("bench.peak_program_kb %lu\nbench.peak_bare_kb %lu\n",
                static_cast<unsigned long>(program_peak / 1024),
                static_cast<unsigned long>(bare_peak / 1024));
    std::printf("bench.program_bytes %lu\nbench.imports", attributes.nFileSizeLow);
    for (const std::string& name : hemu::pe_imports(path))
      std::printf(" %s", name.c_str());
    std::printf("\n");
  }
  return 0;
}
