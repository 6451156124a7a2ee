// Icon files whose one bitmap image claims a size no icon has, chosen through the real program's
// icon browse. The capture goes on as for any icon file, but the preview shows nothing: the
// system's icon functions must never see such a size. The program stays up, shows no box, and
// changes nothing else.
#include <gtest/gtest.h>

#include <climits>

#include "fault_support.h"
#include "registry_snapshot.h"

namespace hemu::testkit {
namespace {

using testkit::wait_until;

std::string source_folder() {
  return test_program_folder() + "sizes\\";
}

void put_u32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A good 32-pixel, 32-bit icon image (header, opaque pixels, mask) in an icon file, with one
// header field (offset 4: the width; offset 8: the height of colour and mask rows together)
// replaced.
Bytes icon_with_field(std::size_t field, std::int32_t value) {
  Bytes image(40 + 32 * 32 * 4 + 32 * 4);
  put_u32(image, 0, 40);
  put_u32(image, 4, 32);
  put_u32(image, 8, 64);
  image[12] = 1;
  image[14] = 32;
  for (std::size_t i = 40; i < 40 + 32 * 32 * 4; ++i)
    image[i] = static_cast<std::uint8_t>(i % 4 == 3 ? 0xFF : i * 5);
  put_u32(image, field, static_cast<std::uint32_t>(value));

  Bytes file(6 + 16);
  file[2] = 1;                  // type: icon
  file[4] = 1;                  // one image
  file[6] = 32, file[7] = 32;   // as the directory lists it
  file[10] = 1, file[12] = 32;  // planes, bits per pixel
  put_u32(file, 14, static_cast<std::uint32_t>(image.size()));
  put_u32(file, 18, 6 + 16);
  file.insert(file.end(), image.begin(), image.end());
  return file;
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
    registry_before = new testkit::RegistrySnapshot(testkit::take_classes_snapshot());
  }
  static void TearDownTestSuite() {
    EXPECT_EQ(testkit::classes_differences(*registry_before, testkit::take_classes_snapshot()),
              std::set<std::string>{});
    delete registry_before;
  }

  void SetUp() override {
    ASSERT_TRUE(write_bytes(path(), icon_with_field(GetParam().field, GetParam().value)));
    cache_files_at_start = file_names(temp, "Cache*.ico");
  }
  void TearDown() override {
    for (const std::string& name : file_names(temp, "Cache*.ico"))
      if (!cache_files_at_start.count(name))
        DeleteFileA((temp + name).c_str());
  }

  std::string path() const { return source_folder() + GetParam().name + ".ico"; }
  static std::string good_icon() { return source_folder() + "good.ico"; }

  static testkit::RegistrySnapshot* registry_before;
  const std::string temp = windows_folder() + "Temp\\";
  std::set<std::string> cache_files_at_start;
};

testkit::RegistrySnapshot* ImpossibleSize::registry_before = nullptr;

TEST_P(ImpossibleSize, ShowsNothingAndChangesNothingElse) {
  Program program(program_file());
  ASSERT_TRUE(program.ready());
  program.set(编辑框_程序路径, "C:\\apps\\editor.exe");
  program.set(编辑框_后缀名, "hemusize");
  ASSERT_TRUE(program.icon_browse(good_icon()));
  ASSERT_TRUE(wait_until([&] { return program.preview_shows_something(); }))
      << "the good icon never showed, so clearing it would prove nothing";

  const std::set<std::string> cache_files = file_names(temp, "Cache*.ico");
  const bool came_back = program.icon_browse(path());
  if (!program.answers()) {
    DWORD exit_code = 0;
    program.driver().wait_for_exit(&exit_code, std::chrono::seconds(5));
    FAIL() << "the program ended or hangs; exit code 0x" << std::hex << exit_code;
  }
  EXPECT_TRUE(came_back) << "the browse did not end as expected: " << program.status();
  EXPECT_EQ(program.status(), kWaiting);
  EXPECT_EQ(program.driver().message_box(), nullptr);
  EXPECT_TRUE(wait_until([&] { return program.preview_is_empty(); }))
      << "the previous picture stayed or something was drawn";
  // The capture itself is that of any icon file: one new cache file holding the image.
  std::set<std::string> made = file_names(temp, "Cache*.ico");
  for (const std::string& name : cache_files)
    made.erase(name);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(read_bytes(temp + *made.begin()).size(), read_bytes(path()).size());
  EXPECT_EQ(program.text(编辑框_程序路径), "C:\\apps\\editor.exe");
  EXPECT_EQ(program.text(编辑框_后缀名), "hemusize");
  EXPECT_EQ(program.text(编辑框_图标路径), path());
}

INSTANTIATE_TEST_SUITE_P(Faults, ImpossibleSize, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SizeCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace hemu::testkit
