// Start-up of the program file as shipped against the same window written in plain C and against
// a bare window: the time from creating the process until its window is shown, painted and the
// program waits for input, and the working set at that moment. The three run round by round in a
// rotating order; prints "bench.<name> <values>" lines, the per-round ratios and differences
// among them.
#include <windows.h>

#include <psapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/measure.h"
#include "tests/support/pe_imports.h"

namespace {

using hemu::bench::now_ms;

constexpr int kRounds = 21;
constexpr double kTimeLimitMs = 20000;

struct Sample {
  double milliseconds = 0;
  double working_set_kb = 0;
};

struct Search {
  DWORD process_id;
  HWND found;
};

BOOL CALLBACK match(HWND window, LPARAM address) {
  auto& search = *reinterpret_cast<Search*>(address);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == search.process_id && IsWindowVisible(window)) {
    search.found = window;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK check_painted(HWND child, LPARAM unpainted) {
  if (IsWindowVisible(child) && GetUpdateRect(child, nullptr, FALSE))
    ++*reinterpret_cast<int*>(unpainted);
  return TRUE;
}

// Shown and painted: visible, and neither the window nor any visible control has a region
// waiting to be painted.
bool shown_and_painted(DWORD process_id) {
  Search search{process_id, nullptr};
  EnumWindows(match, reinterpret_cast<LPARAM>(&search));
  if (!search.found || GetUpdateRect(search.found, nullptr, FALSE))
    return false;
  int unpainted = 0;
  EnumChildWindows(search.found, check_painted, reinterpret_cast<LPARAM>(&unpainted));
  return unpainted == 0;
}

// The program waits for input with no message pending (WaitForInputIdle) after its window has
// been painted. The idle state is also reached before the window shows when a program waits
// for messages early; then it is looked at again a millisecond later.
bool measure(const std::string& program, Sample& sample) {
  std::string command = "\"" + hemu::bench::windows_path(program) + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  const double start = now_ms();
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process))
    return false;
  bool ready = false;
  while (!ready && now_ms() - start < kTimeLimitMs) {
    const auto left = static_cast<DWORD>(kTimeLimitMs - (now_ms() - start));
    if (WaitForInputIdle(process.hProcess, left) != 0)
      break;
    ready = shown_and_painted(process.dwProcessId);
    if (!ready)
      Sleep(1);
  }
  sample.milliseconds = now_ms() - start;
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof(counters);
  GetProcessMemoryInfo(process.hProcess, &counters, sizeof(counters));
  sample.working_set_kb = counters.WorkingSetSize / 1024.0;
  TerminateProcess(process.hProcess, 0);
  WaitForSingleObject(process.hProcess, 5000);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return ready;
}

}  // namespace

int main() {
  enum { kProgram, kPlain, kBare, kArms };
  const char* const names[] = {"program", "plain", "bare"};
  const std::string files[] = {HEMU_RELEASE_PROGRAM_FILE, HEMU_PLAIN_WINDOW_FILE,
                               HEMU_BARE_WINDOW_FILE};
  std::vector<double> times[kArms], memory[kArms];
  // One untimed round first: every file is then in the page cache for every arm alike.
  for (int round = -1; round < kRounds; ++round) {
    for (int arm : hemu::bench::round_order(kArms, round < 0 ? 0 : round)) {
      Sample sample;
      if (!measure(files[arm], sample)) {
        std::printf("the %s window was not shown, painted and idle within %.0f s: %s\n", names[arm],
                    kTimeLimitMs / 1000, files[arm].c_str());
        return 1;
      }
      if (round >= 0) {
        times[arm].push_back(sample.milliseconds);
        memory[arm].push_back(sample.working_set_kb);
      }
    }
  }
  hemu::bench::print_value("start_rounds", kRounds);
  for (int arm = 0; arm < kArms; ++arm) {
    hemu::bench::print_spread(std::string("start_") + names[arm] + "_ms", times[arm]);
    hemu::bench::print_spread(std::string("memory_") + names[arm] + "_kb", memory[arm]);
  }
  for (int yardstick : {kPlain, kBare}) {
    hemu::bench::print_spread(std::string("start_vs_") + names[yardstick],
                              hemu::bench::ratios(times[kProgram], times[yardstick]));
    hemu::bench::print_spread(std::string("memory_vs_") + names[yardstick],
                              hemu::bench::differences(memory[kProgram], memory[yardstick]));
  }

  WIN32_FILE_ATTRIBUTE_DATA attributes{};
  const std::string program = hemu::bench::windows_path(HEMU_RELEASE_PROGRAM_FILE);
  GetFileAttributesExA(program.c_str(), GetFileExInfoStandard, &attributes);
  hemu::bench::print_value("program_bytes", attributes.nFileSizeLow);
  std::printf("bench.imports");
  for (const std::string& name : hemu::testkit::pe_imports(program))
    std::printf(" %s", name.c_str());
  std::printf("\n");
  return 0;
}
