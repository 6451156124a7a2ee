// Icon files whose one bitmap image claims a size no icon has, chosen through the real program's
// icon browse. The capture goes on as for any icon file, but the preview shows nothing: the
// system's icon functions must never see such a size. The program stays up, shows no box, and
// changes nothing else.
#include <gtest/gtest.h>

#include <climits>
#include <optional>

#include "dialog_driver.h"
#include "icon_bytes.h"
#include "program_driver.h"
#include "program_texts.h"
#include "scratch_files.h"
#include "unchanged_classes_root.h"

namespace hemu::testkit {
namespace {

std::string source_folder() {
  return test_program_folder() + "sizes\\";
}

// A good 32-pixel, 32-bit icon image (header, opaque pixels, mask) in an icon file, with one
// header field (offset 4: the width; offset 8: the height of colour and mask rows together)
// replaced.
Bytes icon_with_field(std::size_t field, std::int32_t value) {
  Bytes image(40 + 32 * 32 * 4 + 32 * 4);
  put_u32(image, 0, 40);
  put_u32(image, 4, 32);
  put_u32(image, 8, 64);
  put_u16(image, 12, 1);
  put_u16(image, 14, 32);
  for (std::size_t i = 40; i < 40 + 32 * 32 * 4; ++i)
    image[i] = static_cast<std::uint8_t>(i % 4 == 3 ? 0xFF : i * 5);
  put_u32(image, field, static_cast<std::uint32_t>(value));
  // As the directory lists it: 32 pixels, one plane, 32 bits per pixel.
  const Entry entry{32, 32, 0, 0, 1, 32, static_cast<std::uint32_t>(image.size()), 6 + 16};
  return icon_file({entry}, {image});
}

struct SizeCase {
  const char* name;
  std::size_t field;
  std::int32_t value;
};

void PrintTo(const SizeCase& c, std::ostream* out) {
  *out << c.name;
}

constexpr std::size_t kWidth = 4, kHeight = 8;

const SizeCase kCases[] = {
    {"WidthIntMin", kWidth, INT_MIN},
    {"WidthMinusOne", kWidth, -1},
    {"WidthZero", kWidth, 0},
    {"WidthIntMax", kWidth, INT_MAX},
    {"Width65536", kWidth, 0x10000},
    {"WidthC0000000", kWidth, static_cast<std::int32_t>(0xC0000000u)},
    {"HeightIntMin", kHeight, INT_MIN},
    {"HeightMinusOne", kHeight, -1},
    {"HeightZero", kHeight, 0},
    {"HeightIntMax", kHeight, INT_MAX},
    {"Height65536", kHeight, 0x10000},
};

class ImpossibleSize : public ::testing::TestWithParam<SizeCase> {
 protected:
  // Browsing touches no registry entry; the whole suite is checked at once.
  static void SetUpTestSuite() {
    CreateDirectoryA(source_folder().c_str(), nullptr);
    write_bytes(good_icon(), icon_with_field(kWidth, 32));
    registry.emplace();
  }
  static void TearDownTestSuite() {
    registry.reset();
    DeleteFileA(good_icon().c_str());
    RemoveDirectoryA(source_folder().c_str());
  }

  void SetUp() override {
    ASSERT_TRUE(
        write_bytes(sources.add(path()), icon_with_field(GetParam().field, GetParam().value)));
    ASSERT_TRUE(program.ready()) << "the program's window did not show";
  }

  std::string path() const { return source_folder() + GetParam().name + ".ico"; }
  static std::string good_icon() { return source_folder() + "good.ico"; }

  static inline std::optional<UnchangedClassesRoot> registry;
  // The source and the cache files go after the program has ended.
  ScratchFiles sources;
  NewCacheFiles cache_files;
  DrivenProgram program{HEMU_PROGRAM_FILE};
};

TEST_P(ImpossibleSize, ShowsNothingAndChangesNothingElse) {
  program.set_field(编辑框_程序路径, "C:\\apps\\editor.exe");
  program.set_field(编辑框_后缀名, "hemusize");
  ASSERT_TRUE(browse(program, 按钮2, Answer::kConfirm, good_icon()));
  ASSERT_TRUE(wait_until([&] { return program.preview_shows_something(); }))
      << "the good icon never showed, so clearing it would prove nothing";

  const std::set<std::string> before = cache_files.names();
  const ::testing::AssertionResult came_back = browse(program, 按钮2, Answer::kConfirm, path());
  if (!program.answers()) {
    DWORD exit_code = 0;
    program.wait_for_exit(&exit_code, testkit::seconds(5));
    FAIL() << "the program ended or hangs; exit code 0x" << std::hex << exit_code;
  }
  EXPECT_TRUE(came_back) << "status: " << program.status();
  EXPECT_EQ(program.status(), kWaiting);
  EXPECT_EQ(program.message_box(), nullptr);
  EXPECT_TRUE(wait_until([&] { return program.preview_is_empty(); }))
      << "the previous picture stayed or something was drawn";
  // The capture itself is that of any icon file: one new cache file holding the image.
  std::set<std::string> made = cache_files.names();
  for (const std::string& name : before)
    made.erase(name);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(read_bytes(cache_folder() + *made.begin()).size(), read_bytes(path()).size());
  EXPECT_EQ(program.field(编辑框_程序路径), "C:\\apps\\editor.exe");
  EXPECT_EQ(program.field(编辑框_后缀名), "hemusize");
  EXPECT_EQ(program.field(编辑框_图标路径), path());
}

INSTANTIATE_TEST_SUITE_P(Faults, ImpossibleSize, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SizeCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace hemu::testkit
