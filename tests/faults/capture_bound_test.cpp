// Icon sources that name one image over and over, chosen through the real program's icon
// browse. A few hundred kilobytes on disk ask for a capture of tens of megabytes or more: each
// must write nothing, show no box, clear the preview, and leave the program answering with its
// memory back where it was.
#include <gtest/gtest.h>

#include "dialog_driver.h"
#include "icon_bytes.h"
#include "icon_fixtures.h"
#include "program_driver.h"
#include "program_texts.h"
#include "scratch_files.h"
#include "tests/long_use/process_counts.h"

namespace hemu::testkit {
namespace {

// Memory the program may keep after the refused capture: the heap keeps some of what a capture
// touched, and the open-file dialog's folder view grows a little with every opening.
constexpr SIZE_T kMemorySlack = 2 * 1024 * 1024;

// A 32-bit bitmap icon image of the given side and total size, its pixels a pattern.
Bytes square_image(std::int32_t side, std::size_t size) {
  return bitmap_image(BitmapFields{side, 2 * side, 1, 32, 0}, size, 0);
}

// An icon file whose `count` directory entries all name the one image that follows them.
Bytes icon_naming_one_image(std::size_t count, const Bytes& image) {
  const Entry entry{32,
                    32,
                    0,
                    0,
                    1,
                    32,
                    static_cast<std::uint32_t>(image.size()),
                    static_cast<std::uint32_t>(6 + 16 * count)};
  return icon_file(std::vector<Entry>(count, entry), {image});
}

std::string source_folder() {
  return test_program_folder() + "repeated\\";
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
     [] { return icon_naming_one_image(30000, square_image(32, 4264)); }},
    // 2,000 times a 64-pixel image of 16,936 bytes: 34 MB of images from a small module.
    {"ModuleGroupNamingOneIcon2000Times", ".dll",
     [] { return read_bytes(icon_fixture("repeated.dll")); }},
    // 65,535 times 65,600 bytes: offsets that pass 4 GiB, from a file of 1.1 MB.
    {"IconFileWhoseOffsetsPass4GiB", ".ico",
     [] { return icon_naming_one_image(65535, square_image(128, 65600)); }},
};

class RepeatedImages : public ::testing::TestWithParam<RepeatedSource> {
 protected:
  void SetUp() override {
    CreateDirectoryA(source_folder().c_str(), nullptr);
    const Bytes bytes = GetParam().make();
    ASSERT_GT(bytes.size(), 6u) << "the source could not be made";
    ASSERT_TRUE(write_bytes(path(), bytes));
    ASSERT_TRUE(write_bytes(good_icon(), read_bytes(icon_fixture("stored_out_of_order.ico"))));
    ASSERT_TRUE(program.ready()) << "the program's window did not show";
  }

  std::string path() const { return source_folder() + GetParam().name + GetParam().ending; }
  static std::string good_icon() { return source_folder() + "good.ico"; }

  // The sizes of the cache files made since the start of the test, for the failure report.
  std::string new_cache_files() const {
    std::string listed;
    for (const std::string& name : cache_files.names()) {
      WIN32_FILE_ATTRIBUTE_DATA data{};
      GetFileAttributesExA((cache_folder() + name).c_str(), GetFileExInfoStandard, &data);
      const ULONGLONG size = ULONGLONG{data.nFileSizeHigh} << 32 | data.nFileSizeLow;
      listed += " " + name + " (" + std::to_string(size) + " bytes)";
    }
    return listed;
  }

  // Whatever the program wrote goes after it has ended, whether the test passed or not: a
  // failing capture may have left a file of gigabytes.
  ScratchFolder sources{test_program_folder() + "repeated"};
  NewCacheFiles cache_files;
  DrivenProgram program{HEMU_PROGRAM_FILE};
};

TEST_P(RepeatedImages, WritesNothingAndGivesTheMemoryBack) {
  // Two good captures first: the dialog, the extraction and the preview have all run once, so
  // the level they leave is the one to come back to.
  ASSERT_TRUE(browse(program, 按钮2, Answer::kConfirm, good_icon()));
  ASSERT_TRUE(browse(program, 按钮2, Answer::kConfirm, good_icon()));
  ASSERT_TRUE(wait_until([&] { return program.preview_shows_something(); }))
      << "the good icon never showed, so clearing it would prove nothing";
  const SIZE_T level = private_bytes(program.process());
  ASSERT_GT(level, 0u);

  const std::set<std::string> before = cache_files.names();
  const ::testing::AssertionResult came_back = browse(program, 按钮2, Answer::kConfirm, path());
  DWORD exit_code = 0;
  if (!program.answers()) {
    program.wait_for_exit(&exit_code, testkit::seconds(5));
    FAIL() << "the program ended or hangs; exit code 0x" << std::hex << exit_code
           << "; new cache files:" << new_cache_files();
  }
  EXPECT_TRUE(came_back) << "status: " << program.status();
  EXPECT_EQ(program.status(), kWaiting);
  EXPECT_EQ(program.message_box(), nullptr) << "a box showed";
  EXPECT_EQ(cache_files.names(), before) << "a cache file was written:" << new_cache_files();
  EXPECT_TRUE(wait_until([&] { return program.preview_is_empty(); }))
      << "the previous picture stayed or something was drawn";
  const SIZE_T after = private_bytes(program.process());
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
