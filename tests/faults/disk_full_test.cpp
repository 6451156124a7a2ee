// The icon extraction writing onto a disk that fills up part-way. The wrapper script mounts a
// small memory file system and names it in HEMU_SMALL_DISK (a host path, reached through Wine's
// drive Z:), or says in HEMU_SMALL_DISK_UNAVAILABLE why it could not.
#include <gtest/gtest.h>

#include <cstdlib>

#include "icon_fixtures.h"
#include "icons/win32_icon_extraction.h"
#include "scratch_files.h"

namespace hemu::testkit {
namespace {

std::string small_disk() {
  const char* host = std::getenv("HEMU_SMALL_DISK");
  return host && *host ? windows_path(host) + "\\" : std::string();
}

// Fills the disk up to `left` free bytes, as far as the disk allows.
void fill_disk_leaving(const std::string& folder, ULONGLONG left) {
  ULARGE_INTEGER free_bytes{};
  if (!GetDiskFreeSpaceExA(folder.c_str(), &free_bytes, nullptr, nullptr) ||
      free_bytes.QuadPart <= left)
    return;
  write_bytes(folder + "filler.bin", Bytes(static_cast<std::size_t>(free_bytes.QuadPart - left)));
}

struct Case {
  const char* what;
  ULONGLONG left;  // free bytes when the extraction starts; 0: the disk as mounted
};

class DiskFull : public ::testing::TestWithParam<Case> {
 protected:
  // The disk is emptied for the next case whatever happened in this one.
  void TearDown() override {
    const std::string disk = small_disk();
    if (!disk.empty())
      for (const std::string& name : file_names(disk, "*"))
        DeleteFileA((disk + name).c_str());
    DeleteFileA(full_target.c_str());
  }

  const std::string full_target = test_program_folder() + "disk_full_reference.ico";
};

TEST_P(DiskFull, TheTargetKeepsWhatWasWrittenAndNothingElseAppears) {
  const std::string disk = small_disk();
  if (disk.empty()) {
    const char* why = std::getenv("HEMU_SMALL_DISK_UNAVAILABLE");
    GTEST_SKIP() << "no small disk to fill: " << (why ? why : "the test ran without its script");
  }
  // A 32-pixel image and a 256-pixel PNG of a quarter megabyte: more than the disk holds.
  const std::string source = icon_fixture("png.dll");
  DeleteFileA(full_target.c_str());
  extract_icon(source, full_target);
  const Bytes full = read_bytes(full_target);
  ULARGE_INTEGER capacity{};
  ASSERT_TRUE(GetDiskFreeSpaceExA(disk.c_str(), nullptr, &capacity, nullptr));
  ASSERT_GT(full.size(), capacity.QuadPart) << "the icon would fit: the disk never fills";

  if (GetParam().left)
    fill_disk_leaving(disk, GetParam().left);
  const std::set<std::string> before = file_names(disk, "*");
  const std::string target = disk + "Cache0123456789.ico";
  extract_icon(source, target);

  const Bytes written = read_bytes(target);
  EXPECT_TRUE(exists(target)) << "the target was made, then removed";
  EXPECT_LT(written.size(), full.size());
  if (GetParam().left)
    EXPECT_LE(written.size(), GetParam().left);
  else  // what was written before the disk filled stays: most of an empty disk's room
    EXPECT_GT(written.size(), capacity.QuadPart / 2);
  EXPECT_EQ(written,
            Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(written.size())))
      << "the target holds other bytes than the start of the icon";
  std::set<std::string> after = file_names(disk, "*");
  after.erase("Cache0123456789.ico");
  EXPECT_EQ(after, before) << "other files appeared on the disk";
}

INSTANTIATE_TEST_SUITE_P(Faults, DiskFull,
                         ::testing::Values(Case{"EmptyDisk", 0}, Case{"AlmostFullDisk", 4096}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return info.param.what;
                         });

}  // namespace
}  // namespace hemu::testkit
