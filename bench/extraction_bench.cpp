// Icon extraction of 10 MB of images, from an icon file and from a module, against a plain
// CopyFileA of as many bytes. The three cases run round by round in a rotating order; prints
// "bench.<name> <values>" lines, the per-round ratios among them.

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "bench/measure.h"
#include "icons/win32_icon_extraction.h"

namespace {

// 39 images of 256 x 256 pixels: 10.06 MB.
constexpr int kImageCount = 39;
constexpr int kImageSide = 256;
constexpr int kRounds = 21;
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
  if (hemu::write_new_icon_file(folder + "big.ico", images) != hemu::Extraction::written)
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

enum Case { kCopy, kIconFile, kModule, kCases };
const char* const kCaseNames[] = {"copy", "icon_file", "module"};

// One timed run of a case; the target is deleted first, so every run creates its file.
double timed_run(Case which, const std::string& folder) {
  const std::string target = folder + "out_" + kCaseNames[which] + ".ico";
  DeleteFileA(target.c_str());
  const double start = hemu::bench::now_ms();
  if (which == kCopy)
    CopyFileA((folder + "plain.bin").c_str(), target.c_str(), FALSE);
  else
    hemu::extract_icon(folder + (which == kIconFile ? "big.ico" : "big_module.exe"), target);
  const double elapsed = hemu::bench::now_ms() - start;
  WIN32_FILE_ATTRIBUTE_DATA attributes = {};
  const bool written = GetFileAttributesExA(target.c_str(), GetFileExInfoStandard, &attributes) &&
                       attributes.nFileSizeLow == 6 + 16 * kImageCount + image_bytes();
  return written ? elapsed : -1;
}

}  // namespace

int main() {
  const std::string folder = work_folder();
  if (!make_inputs(folder)) {
    std::printf("cannot make the benchmark inputs in %s\n", folder.c_str());
    return 1;
  }
  // One untimed round first: every file is then in the page cache for every arm alike.
  std::vector<double> times[kCases];
  for (int round = -1; round < kRounds; ++round) {
    for (int which : hemu::bench::round_order(kCases, round < 0 ? 0 : round)) {
      const double elapsed = timed_run(static_cast<Case>(which), folder);
      if (elapsed < 0) {
        std::printf("the %s case did not write the whole file\n", kCaseNames[which]);
        return 1;
      }
      if (round >= 0)
        times[which].push_back(elapsed);
    }
  }
  hemu::bench::print_value("extract_mb", image_bytes() / (1024.0 * 1024.0));
  hemu::bench::print_value("extract_rounds", kRounds);
  for (int which = 0; which < kCases; ++which)
    hemu::bench::print_spread(std::string("extract_") + kCaseNames[which] + "_ms", times[which]);
  for (int which : {kIconFile, kModule})
    hemu::bench::print_spread(std::string("extract_") + kCaseNames[which] + "_vs_copy",
                              hemu::bench::ratios(times[which], times[kCopy]));
  return 0;
}
