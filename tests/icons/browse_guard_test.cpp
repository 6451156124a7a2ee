// What the browse commands do when the platform gets in their way: a chosen path that names no
// file, and cache names that turn out to be taken when the file is made.
#include <gtest/gtest.h>

#include "icons/browse.h"
#include "recording_capture.h"
#include "recording_toolkit.h"

namespace hemu {
namespace {

using Strings = std::vector<std::string>;
using Bytes = std::vector<std::uint8_t>;

// Expected text of the one error box the browse shows for a chosen path with no file behind it; it
// is compared byte for byte with the box the browse shows.
constexpr char kUnrepresentablePathBox[] =
    "所选文件的路径含有系统代码页无法表示的字符，请将文件移到只含中英文字符的路径后再选择";

// The capture records into the toolkit's own event list, so toolkit and capture events interleave
// in one ordered list that each test compares whole.
class BrowseGuard : public ::testing::Test {
 protected:
  // The next dialog returns true with this path, as if the user picked it and pressed OK.
  void choose(const std::string& path) {
    toolkit.dialog_result = true;
    toolkit.dialog_file = path;
  }

  testkit::RecordingToolkit toolkit;
  testkit::RecordingCapture capture{toolkit.events};
  CachedIconPath cached;
  BrowseServices services{toolkit, cached, capture};
};

// Both browse commands are run against the same missing path, and each pass resets the toolkit and
// the cache so the earlier pass leaves nothing behind.
TEST_F(BrowseGuard, APathThatNamesNoFileIsReportedAndChangesNothing) {
  // The dialog's ANSI answer for C:\Señor\app.exe: the n with a tilde is not in code page 936.
  const std::string chosen = "C:\\Se?or\\app.exe";
  const struct {
    const char* name;
    void (*browse)(BrowseServices&);
  } browses[] = {{"program browse", run_program_browse}, {"icon browse", run_icon_browse}};
  for (const auto& b : browses) {
    // Assigning a fresh toolkit keeps its address, so capture and services still refer to it, and
    // the shared event list starts empty.
    toolkit = testkit::RecordingToolkit();
    toolkit.fields[Field::编辑框_程序路径] = "C:\\old.exe";
    toolkit.fields[Field::编辑框_图标路径] = "";
    cached.replace("C:\\WINDOWS\\Temp\\Cache1.ico");
    // The chosen path is listed as missing, so the existence lookup recorded first finds no file.
    capture.missing = {chosen};
    choose(chosen);
    b.browse(services);

    ASSERT_EQ(toolkit.boxes.size(), 1u) << b.name;
    EXPECT_EQ(toolkit.boxes[0].text, kUnrepresentablePathBox) << b.name;
    EXPECT_EQ(toolkit.boxes[0].style, kStyleError) << b.name;
    EXPECT_EQ(toolkit.boxes[0].title, kCaption) << b.name;
    // Only the lookup and the box are recorded: no status, extraction or read follows, so the
    // check comes before any field or cache is touched.
    EXPECT_EQ(toolkit.events,
              (Strings{"exists " + chosen, "box:" + std::string(kUnrepresentablePathBox)}))
        << b.name;
    EXPECT_EQ(toolkit.fields[Field::编辑框_程序路径], "C:\\old.exe") << b.name;
    EXPECT_EQ(toolkit.fields[Field::编辑框_图标路径], "") << b.name;
    EXPECT_EQ(cached.text(), "C:\\WINDOWS\\Temp\\Cache1.ico") << b.name;
    EXPECT_TRUE(toolkit.pictures.empty()) << b.name;
    EXPECT_TRUE(toolkit.statuses.empty()) << b.name;
  }
}

// The first two extractions report their names taken; a fresh name is drawn before every
// extraction, and only the third file, the one written, is read.
TEST_F(BrowseGuard, ANameTakenWhenTheFileIsMadeIsDrawnAgain) {
  capture.cache_paths = {"C:\\W\\Temp\\Cache1.ico", "C:\\W\\Temp\\Cache2.ico",
                         "C:\\W\\Temp\\Cache3.ico"};
  capture.extractions = {Extraction::name_taken, Extraction::name_taken, Extraction::written};
  capture.files["C:\\W\\Temp\\Cache3.ico"] = {0, 0, 1, 0, 0, 0};
  choose("C:\\icons\\a.ico");
  run_icon_browse(services);

  EXPECT_EQ(
      toolkit.events,
      (Strings{"exists C:\\icons\\a.ico", "status:正在提取文件图标...", "new_cache_path",
               "extract C:\\icons\\a.ico -> C:\\W\\Temp\\Cache1.ico", "new_cache_path",
               "extract C:\\icons\\a.ico -> C:\\W\\Temp\\Cache2.ico", "new_cache_path",
               "extract C:\\icons\\a.ico -> C:\\W\\Temp\\Cache3.ico", "status:正在读取图标...",
               "read C:\\W\\Temp\\Cache3.ico", "status:等待用户输入"}));
  EXPECT_EQ(cached.text(), "C:\\W\\Temp\\Cache3.ico");
  EXPECT_EQ(toolkit.pictures, (std::vector<Bytes>{{0, 0, 1, 0, 0, 0}}));
}

// Each case builds its own toolkit, capture and cache, starting from an earlier cached path that
// must end up as empty text.
TEST(BrowseGuardNames, NoFreeNameLeavesTheCachedPathEmptyAndThePreviewClear) {
  struct Case {
    const char* name;
    std::vector<std::string> paths;
    std::size_t extractions;  // tried before giving up
  };
  std::vector<std::string> taken;
  // This loop draws one name more than the browse may try, so with every extraction taken, the
  // count of extract events shows the browse stopping at kCacheFileAttempts.
  for (int i = 0; i < kCacheFileAttempts + 1; ++i)
    taken.push_back("C:\\W\\Temp\\Cache" + std::to_string(i) + ".ico");
  const Case cases[] = {
      {"every name taken when the file is made", taken, kCacheFileAttempts},
      {"no name drawn free", {}, 0},
      {"no name drawn free after one taken", {taken[0]}, 1},
  };
  for (const Case& c : cases) {
    testkit::RecordingToolkit toolkit;
    testkit::RecordingCapture capture(toolkit.events);
    capture.cache_paths = c.paths;
    // There is one name_taken answer per drawn name; when the names run out before the bound, the
    // browse stops early, hence 0 and 1 extractions.
    capture.extractions.assign(c.paths.size(), Extraction::name_taken);
    CachedIconPath cached;
    cached.replace("C:\\W\\Temp\\Earlier.ico");
    BrowseServices services{toolkit, cached, capture};
    toolkit.dialog_result = true;
    toolkit.dialog_file = "C:\\icons\\a.ico";
    run_icon_browse(services);

    std::size_t tried = 0;
    for (const std::string& event : toolkit.events)
      tried += event.rfind("extract ", 0) == 0;
    EXPECT_EQ(tried, c.extractions) << c.name;
    EXPECT_TRUE(cached.has_value()) << c.name;
    EXPECT_EQ(cached.text(), "") << c.name;
    // There is a single empty picture: the preview is cleared once rather than left showing the
    // earlier icon.
    EXPECT_EQ(toolkit.pictures, (std::vector<Bytes>{Bytes{}})) << c.name;
    EXPECT_EQ(toolkit.statuses, (Strings{"正在提取文件图标...", "正在读取图标...", "等待用户输入"}))
        << c.name;
    EXPECT_EQ(toolkit.events.back(), "status:等待用户输入") << c.name;
    for (const std::string& event : toolkit.events)
      EXPECT_NE(event.rfind("read ", 0), 0u) << c.name << ": a taken name was read";
  }
}

}  // namespace
}  // namespace hemu
