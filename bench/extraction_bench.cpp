// Icon extraction of about 10 MB of images, from an icon file and from a module, against a
// plain CopyFileA of as many bytes; with the peak working set each one needs.
//   extraction_bench.exe            makes the inputs and measures each case in a process of its own
//   extraction_bench.exe --machine  the same, and "bench.<name> <value>" lines for a report
// Each case runs in a fresh process because the peak working set only ever grows.

#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "icons/win32_icon_extraction.h"

namespace {

constexpr int kImageCount = 38;
constexpr int kImageSide = 256;
constexpr int kRepeats = 15;
constexpr char kGroupName[] = "BENCH";

std::string program_path() {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  return std::string(path, length);
}

std::string work_folder() {
  const std::string program = program_path();
  return program.substr(0, program.find_last_of('\\') + 1) + "extraction_bench_work\\";
}

// A 256-pixel 32-bit bitmap icon image: header, colour rows, mask rows.
std::vector<std::uint8_t> big_image(int seed) {
  const std::size_t colour = std::size_t{kImageSide} * kImageSide * 4;
  const std::size_t mask = std::size_t{kImageSide} * (kImageSide / 8);
  std::vector<std::uint8_t> bytes(40 + colour + mask);
  hemu::write_u32_le(&bytes[0], 40);
  hemu::write_u32_le(&bytes[4], kImageSide);
  hemu::write_u32_le(&bytes[8], 2 * kImageSide);
  hemu::write_u16_le(&bytes[12], 1);
  hemu::write_u16_le(&bytes[14], 32);
  hemu::write_u32_le(&bytes[20], static_cast<std::uint32_t>(colour + mask));
  for (std::size_t i = 40; i < 40 + colour; ++i)
    bytes[i] = static_cast<std::uint8_t>(i * 31 + seed);
  return bytes;
}

std::size_t image_bytes() {
  return big_image(0).size() * kImageCount;
}

bool make_inputs(const std::string& folder) {
  CreateDirectoryA(folder.c_str(), nullptr);
  hemu::IconImageSet images;
  for (int i = 0; i < kImageCount; ++i)
    images.push_back(hemu::make_icon_image(big_image(i)));
  // The writer makes new files only: an earlier run's input goes first.
  DeleteFileA((folder + "big.ico").c_str());
  if (!hemu::write_icon_file(folder + "big.ico", images))
    return false;

  // The module is a copy of this program with the images added as resources.
  const std::string module = folder + "big_module.exe";
  if (!CopyFileA(program_path().c_str(), module.c_str(), FALSE))
    return false;
  HANDLE update = BeginUpdateResourceA(module.c_str(), FALSE);
  if (!update)
    return false;
  const WORD language = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);
  std::vector<std::uint8_t> group(6 + 14 * kImageCount);
  hemu::write_u16_le(&group[2], 1);
  hemu::write_u16_le(&group[4], kImageCount);
  bool ok = true;
  for (int i = 0; i < kImageCount; ++i) {
    std::vector<std::uint8_t>& bytes = images[i].bytes;
    const auto id = static_cast<WORD>(i + 1);
    ok = ok && UpdateResourceA(update, MAKEINTRESOURCEA(3), MAKEINTRESOURCEA(id), language,
                               bytes.data(), static_cast<DWORD>(bytes.size()));
    hemu::write_u32_le(&group[6 + 14 * i + 8], static_cast<std::uint32_t>(bytes.size()));
    hemu::write_u16_le(&group[6 + 14 * i + 12], id);
  }
  ok = ok && UpdateResourceA(update, MAKEINTRESOURCEA(14), kGroupName, language, group.data(),
                             static_cast<DWORD>(group.size()));
  if (!EndUpdateResourceA(update, !ok) || !ok)
    return false;

  // The plain file holds as many bytes as an extraction writes.
  std::vector<std::uint8_t> plain(6 + 16 * kImageCount + image_bytes(), 0x5A);
  HANDLE file = CreateFileA((folder + "plain.bin").c_str(), GENERIC_WRITE, 0, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  ok = file != INVALID_HANDLE_VALUE &&
       WriteFile(file, plain.data(), static_cast<DWORD>(plain.size()), &written, nullptr) &&
       written == plain.size();
  if (file != INVALID_HANDLE_VALUE)
    CloseHandle(file);
  return ok;
}

PROCESS_MEMORY_COUNTERS memory() {
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return counters;
}

double seconds_now() {
  LARGE_INTEGER count, frequency;
  QueryPerformanceCounter(&count);
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Runs one case kRepeats times and writes the best time, the working set before and the peak.
int measure(const std::string& which, const std::string& folder) {
  const std::string target = folder + "out_" + which + ".ico";
  const SIZE_T baseline = memory().WorkingSetSize;
  double best = 1e9;
  for (int i = 0; i < kRepeats; ++i) {
    DeleteFileA(target.c_str());
    const double start = seconds_now();
    if (which == "copy")
      CopyFileA((folder + "plain.bin").c_str(), target.c_str(), FALSE);
    else if (which == "icon_file")
      hemu::extract_icon(folder + "big.ico", target);
    else
      hemu::extract_icon(folder + "big_module.exe", target);
    best = std::min(best, seconds_now() - start);
  }
  const PROCESS_MEMORY_COUNTERS counters = memory();
  WIN32_FILE_ATTRIBUTE_DATA attributes = {};
  GetFileAttributesExA(target.c_str(), GetFileExInfoStandard, &attributes);
  std::FILE* result = std::fopen((folder + "result_" + which + ".txt").c_str(), "w");
  if (!result)
    return 1;
  std::fprintf(result, "%.6f %lu %lu %lu\n", best, static_cast<unsigned long>(baseline),
               static_cast<unsigned long>(counters.PeakWorkingSetSize),
               static_cast<unsigned long>(attributes.nFileSizeLow));
  std::fclose(result);
  return 0;
}

struct Result {
  double seconds = 0;
  unsigned long baseline = 0, peak = 0, written = 0;
};

bool run_case(const std::string& which, const std::string& folder, Result& result) {
  std::string command = "\"" + program_path() + "\" measure " + which;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process))
    return false;
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  std::FILE* file = std::fopen((folder + "result_" + which + ".txt").c_str(), "r");
  if (!file)
    return false;
  const bool read = std::fscanf(file, "%lf %lu %lu %lu", &result.seconds, &result.baseline,
                                &result.peak, &result.written) == 4;
  std::fclose(file);
  return read;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = work_folder();
  if (argc == 3 && std::string(argv[1]) == "measure")
    return measure(argv[2], folder);
  const bool machine = argc == 2 && std::string(argv[1]) == "--machine";

  if (!make_inputs(folder)) {
    std::printf("cannot make the benchmark inputs in %s\n", folder.c_str());
    return 1;
  }
  const double megabyte = 1024.0 * 1024.0;
  const double images = static_cast<double>(image_bytes());
  std::printf("%d images of %dx%d, 32 bits: %.2f MB; best of %d runs\n", kImageCount, kImageSide,
              kImageSide, images / megabyte, kRepeats);
  Result copy;
  if (!run_case("copy", folder, copy)) {
    std::printf("the copy case failed\n");
    return 1;
  }
  std::printf("%-22s %8.2f ms  peak working set +%6.2f MB\n", "CopyFileA", copy.seconds * 1000,
              (static_cast<double>(copy.peak) - copy.baseline) / megabyte);
  if (machine)
    std::printf("bench.extract_mb %.3f\nbench.extract_repeats %d\nbench.extract_copy_ms %.3f\n",
                images / megabyte, kRepeats, copy.seconds * 1000);
  for (const char* which : {"icon_file", "module"}) {
    Result result;
    if (!run_case(which, folder, result)) {
      std::printf("the %s case failed\n", which);
      return 1;
    }
    const double extra = (static_cast<double>(result.peak) - result.baseline) / megabyte;
    std::printf(
        "extract from %-9s %8.2f ms  peak working set +%6.2f MB  wrote %lu bytes\n"
        "    time ratio to the copy %.2f (goal 1.5 or less); memory goal +%.2f MB or less: %s\n",
        which, result.seconds * 1000, extra, result.written, result.seconds / copy.seconds,
        images / megabyte + 2, extra <= images / megabyte + 2 ? "met" : "missed");
    if (machine)
      std::printf("bench.extract_%s_ms %.3f\nbench.extract_%s_peak_extra_mb %.3f\n", which,
                  result.seconds * 1000, which, extra);
  }
  return 0;
}
