// Icon sources that name one image over and over, chosen through the real program's icon
// browse. A few hundred kilobytes on disk ask for a capture of tens of megabytes or more: each
// must write nothing, show no box, clear the preview, and leave the program answering with its
// memory back where it was.
#include <gtest/gtest.h>

#include "fault_support.h"
#include "tests/long_use/process_counts.h"

namespace hemu::testkit {
namespace {

using testkit::wait_until;

// Memory the program may keep after the refused capture: the heap keeps some of what a capture
// touched, and the open-file dialog's folder view grows a little with every opening.
constexpr SIZE_T kMemorySlack = 2 * 1024 * 1024;

void put_u16(Bytes& bytes, std::size_t at, std::uint32_t value) {
  bytes[at] = static_cast<std::uint8_t>(value);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void put_u32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  put_u16(bytes, at, value & 0xFFFF);
  put_u16(bytes, at + 2, value >> 16);
}

// A 32-bit bitmap icon image of the given side and total size, its pixels a pattern.
Bytes bitmap_image(std::int32_t side, std::size_t size) {
  Bytes image(size);
  for (std::size_t i = 40; i < size; ++i)
    image[i] = static_cast<std::uint8_t>(i * 13);
  put_u32(image, 0, 40);
  put_u32(image, 4, static_cast<std::uint32_t>(side));
  put_u32(image, 8, static_cast<std::uint32_t>(2 * side));
  put_u16(image, 12, 1);
  put_u16(image, 14, 32);
  return image;
}

// An icon file whose `count` directory entries all name the one image that follows them.
Bytes icon_naming_one_image(std::size_t count, const Bytes& image) {
  const std::size_t image_offset = 6 + 16 * count;
  Bytes file(image_offset);
  put_u16(file, 2, 1);
  put_u16(file, 4, static_cast<std::uint32_t>(count));
  for (std::size_t i = 0; i < count; ++i) {
    file[6 + 16 * i] = 32;
    file[6 + 16 * i + 1] = 32;
    put_u16(file, 6 + 16 * i + 4, 1);
    put_u16(file, 6 + 16 * i + 6, 32);
    put_u32(file, 6 + 16 * i + 8, static_cast<std::uint32_t>(image.size()));
    put_u32(file, 6 + 16 * i + 12, static_cast<std::uint32_t>(image_offset));
  }
  file.insert(file.end(), image.begin(), image.end());
  return file;
}

std::string source_folder() {
  return test_program_folder() + "repeated\\";
}

std::string icon_fixture(const std::string& name) {
  return testkit::windows_path(std::string(HEMU_ICON_FIXTURES) + "/" + name);
}

struct RepeatedSource {
  const char* name;
  const char* ending;
  Bytes (*make)();
};

void PrintTo(const RepeatedSource& source, std::ostream* out) {
  *out << source.name << source.ending;
}

const RepeatedSource kSources[] = {
    // 30,000 times a 32-pixel image of 4,264 bytes: 128 MB of images from 484 KB.
    {"IconFileNamingOneImage30000Times", ".ico",
     [] { return icon_naming_one_image(30000, bitmap_image(32, 4264)); }},
    // 2,000 times a 64-pixel image of 16,936 bytes: 34 MB of images from a small module.
    {"ModuleGroupNamingOneIcon2000Times", ".dll",
     [] { return read_bytes(icon_fixture("repeated.dll")); }},
    // 65,535 times 65,600 bytes: offsets that pass 4 GiB, from a file of 1.1 MB.
    {"IconFileWhoseOffsetsPass4GiB", ".ico",
     [] { return icon_naming_one_image(65535, bitmap_image(128, 65600)); }},
};

class RepeatedImages : public ::testing::TestWithParam<RepeatedSource> {
 protected:
  void SetUp() override {
    CreateDirectoryA(source_folder().c_str(), nullptr);
    const Bytes bytes = GetParam().make();
    ASSERT_GT(bytes.size(), 6u) << "the source could not be made";
    ASSERT_TRUE(write_bytes(path(), bytes));
    ASSERT_TRUE(write_bytes(good_icon(), read_bytes(icon_fixture("stored_out_of_order.ico"))));
    cache_files_at_start = file_names(temp, "Cache*.ico");
  }

  // Whatever the program wrote goes, whether the test passed or not: a failing capture may
  // have left a file of gigabytes.
  void TearDown() override {
    for (const std::string& name : file_names(temp, "Cache*.ico"))
      if (!cache_files_at_start.count(name))
        DeleteFileA((temp + name).c_str());
    DeleteFileA(path().c_str());
  }

  std::string path() const { return source_folder() + GetParam().name + GetParam().ending; }
  static std::string good_icon() { return source_folder() + "good.ico"; }

  // The sizes of the cache files made since the start of the test, for the failure report.
  std::string new_cache_files() const {
    std::string listed;
    for (const std::string& name : file_names(temp, "Cache*.ico")) {
      if (cache_files_at_start.count(name))
        continue;
      WIN32_FILE_ATTRIBUTE_DATA data{};
      GetFileAttributesExA((temp + name).c_str(), GetFileExInfoStandard, &data);
      const ULONGLONG size = ULONGLONG{data.nFileSizeHigh} << 32 | data.nFileSizeLow;
      listed += " " + name + " (" + std::to_string(size) + " bytes)";
    }
    return listed;
  }

  const std::string temp = windows_folder() + "Temp\\";
  std::set<std::string> cache_files_at_start;
};

SIZE_T private_bytes_of(DWORD process_id) {
  const HANDLE process =
      OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, process_id);
  if (!process)
    return 0;
  const SIZE_T bytes = private_bytes(process);
  CloseHandle(process);
  return bytes;
}

TEST_P(RepeatedImages, WritesNothingAndGivesTheMemoryBack) {
  Program program(program_file());
  ASSERT_TRUE(program.ready());
  const DWORD process_id = program.driver().process_id();
  // Two good captures first: the dialog, the extraction and the preview have all run once, so
  // the level they leave is the one to come back to.
  ASSERT_TRUE(program.icon_browse(good_icon()));
  ASSERT_TRUE(program.icon_browse(good_icon()));
  ASSERT_TRUE(wait_until([&] { return program.preview_shows_something(); }))
      << "the good icon never showed, so clearing it would prove nothing";
  const SIZE_T level = private_bytes_of(process_id);
  ASSERT_GT(level, 0u);

  const std::set<std::string> cache_files = file_names(temp, "Cache*.ico");
  const bool came_back = program.icon_browse(path());
  DWORD exit_code = 0;
  if (!program.answers()) {
    program.driver().wait_for_exit(&exit_code, std::chrono::seconds(5));
    FAIL() << "the program ended or hangs; exit code 0x" << std::hex << exit_code
           << "; new cache files:" << new_cache_files();
  }
  EXPECT_TRUE(came_back) << "the browse did not end as expected: " << program.status();
  EXPECT_EQ(program.status(), kWaiting);
  EXPECT_EQ(program.driver().message_box(), nullptr) << "a box showed";
  EXPECT_EQ(file_names(temp, "Cache*.ico"), cache_files)
      << "a cache file was written:" << new_cache_files();
  EXPECT_TRUE(wait_until([&] { return program.preview_is_empty(); }))
      << "the previous picture stayed or something was drawn";
  const SIZE_T after = private_bytes_of(process_id);
  RecordProperty("private_kb_before", static_cast<int>(level / 1024));
  RecordProperty("private_kb_after", static_cast<int>(after / 1024));
  EXPECT_LE(after, level + kMemorySlack)
      << "private bytes went from " << level / 1024 << " KB to " << after / 1024 << " KB";
}

INSTANTIATE_TEST_SUITE_P(Faults, RepeatedImages, ::testing::ValuesIn(kSources),
                         [](const ::testing::TestParamInfo<RepeatedSource>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace hemu::testkit
