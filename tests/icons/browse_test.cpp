// The browse commands' steps and their order, against a recording toolkit and icon capture.
#include "icons/browse.h"

#include <gtest/gtest.h>

#include "recording_capture.h"
#include "recording_toolkit.h"

namespace hemu {
namespace {

using Strings = std::vector<std::string>;
using Bytes = std::vector<std::uint8_t>;

constexpr char kCachePath[] = "C:\\WINDOWS\\Temp\\Cache0123456789.ico";

class Browse : public ::testing::Test {
 protected:
  Browse() {
    capture.cache_paths = {kCachePath, "C:\\WINDOWS\\Temp\\Cache9876543210.ico"};
    capture.files[kCachePath] = kIcon;
  }
  void choose(const std::string& path) {
    toolkit.dialog_result = true;
    toolkit.dialog_file = path;
  }

  const Bytes kIcon = {0, 0, 1, 0, 0, 0};
  testkit::RecordingToolkit toolkit;
  testkit::RecordingCapture capture{toolkit.events};
  CachedIconPath cached;
  BrowseServices services{toolkit, cached, capture};
};

// The chosen file is looked up again before anything changes.
Strings capture_of(const std::string& source) {
  return {"exists " + source,       "status:正在提取文件图标...",
          "new_cache_path",         "extract " + source + " -> " + kCachePath,
          "status:正在读取图标...", "read " + std::string(kCachePath),
          "status:等待用户输入"};
}

TEST_F(Browse, ProgramBrowseFillsItsFieldThenCapturesTheIcon) {
  choose("C:\\Apps\\editor.exe");
  run_program_browse(services);

  EXPECT_EQ(toolkit.dialog_title, "请选择关联主程序:");
  EXPECT_EQ(toolkit.dialog_filter, "可执行程序exe|*.exe|所有文件|*.*");
  EXPECT_EQ(toolkit.fields[Field::编辑框_程序路径], "C:\\Apps\\editor.exe");
  EXPECT_EQ(toolkit.reads, (std::vector<Field>{Field::编辑框_图标路径}));
  EXPECT_EQ(toolkit.events, capture_of("C:\\Apps\\editor.exe"));
  EXPECT_EQ(cached.text(), kCachePath);
  EXPECT_EQ(toolkit.pictures, (std::vector<Bytes>{kIcon}));
}

TEST_F(Browse, ProgramBrowseLeavesAChosenIconAlone) {
  for (const char* icon_field : {"C:\\icons\\a.ico", " "}) {
    toolkit.fields[Field::编辑框_图标路径] = icon_field;
    choose("C:\\Apps\\editor.exe");
    run_program_browse(services);
    EXPECT_EQ(toolkit.fields[Field::编辑框_程序路径], "C:\\Apps\\editor.exe");
    EXPECT_EQ(toolkit.fields[Field::编辑框_图标路径], icon_field);
    EXPECT_EQ(toolkit.events, Strings{"exists C:\\Apps\\editor.exe"}) << icon_field;
    toolkit.events.clear();
    EXPECT_FALSE(cached.has_value());
    EXPECT_TRUE(toolkit.pictures.empty());
  }
}

TEST_F(Browse, IconBrowseAlwaysCaptures) {
  toolkit.fields[Field::编辑框_图标路径] = "C:\\icons\\a.ico";
  choose("C:\\icons\\a.ico");
  run_icon_browse(services);

  EXPECT_EQ(toolkit.dialog_title, "请选择图标路径:");
  EXPECT_EQ(toolkit.dialog_filter, "所有文件|*.*|图标文件ico|*.ico|可执行程序exe|*.exe");
  EXPECT_EQ(toolkit.fields[Field::编辑框_图标路径], "C:\\icons\\a.ico");
  EXPECT_TRUE(toolkit.reads.empty());
  EXPECT_EQ(toolkit.events, capture_of("C:\\icons\\a.ico"));
  EXPECT_EQ(toolkit.pictures, (std::vector<Bytes>{kIcon}));
}

TEST_F(Browse, CancelledDialogChangesNothing) {
  cached.replace("C:\\WINDOWS\\Temp\\Cache1.ico");
  toolkit.fields[Field::编辑框_程序路径] = "C:\\old.exe";
  toolkit.dialog_result = false;
  toolkit.dialog_file = "C:\\Apps\\editor.exe";
  run_program_browse(services);
  run_icon_browse(services);

  EXPECT_EQ(toolkit.fields[Field::编辑框_程序路径], "C:\\old.exe");
  EXPECT_EQ(toolkit.fields[Field::编辑框_图标路径], "");
  EXPECT_TRUE(toolkit.events.empty());
  EXPECT_EQ(cached.text(), "C:\\WINDOWS\\Temp\\Cache1.ico");
  EXPECT_TRUE(toolkit.pictures.empty());
}

TEST_F(Browse, ACaptureThatWroteNothingStillNamesItsCacheFileAndClearsThePreview) {
  choose("C:\\docs\\notes.txt");
  run_icon_browse(services);
  choose("C:\\docs\\notes.txt");
  run_icon_browse(services);

  // The second capture finds no file at its new path: the preview is cleared, and the cached
  // icon path names that newest cache file all the same.
  EXPECT_EQ(cached.text(), "C:\\WINDOWS\\Temp\\Cache9876543210.ico");
  EXPECT_EQ(toolkit.pictures, (std::vector<Bytes>{kIcon, Bytes{}}));
}

// A file handed over without the dialog (dropped on the window) takes the browse's road from
// the moment its dialog returns: the same fields, captures, pictures and status texts, in the
// same order, and the dialog is neither opened nor changed.
TEST(UseFile, DoesWhatTheBrowseDoesOnceItsDialogReturnsTheFile) {
  using UseFile = void (*)(BrowseServices&, const std::string&);
  using RunBrowse = void (*)(BrowseServices&);
  struct Case {
    const char* name;
    UseFile use;
    RunBrowse browse;
    const char* icon_field;
  };
  const Case cases[] = {
      {"program, no icon chosen", use_program_file, run_program_browse, ""},
      {"program, an icon chosen", use_program_file, run_program_browse, "C:\\icons\\a.ico"},
      {"icon, no icon chosen", use_icon_file, run_icon_browse, ""},
      {"icon, an icon chosen", use_icon_file, run_icon_browse, "C:\\icons\\a.ico"},
  };
  const std::string path = "C:\\Apps\\编辑器.exe";
  for (const Case& c : cases) {
    struct Run {
      testkit::RecordingToolkit toolkit;
      testkit::RecordingCapture capture{toolkit.events};
      CachedIconPath cached;
      BrowseServices services{toolkit, cached, capture};
    } used, browsed;
    for (Run* run : {&used, &browsed}) {
      run->capture.cache_paths = {kCachePath};
      run->capture.files[kCachePath] = {0, 0, 1, 0, 0, 0};
      run->toolkit.fields[Field::编辑框_图标路径] = c.icon_field;
    }
    browsed.toolkit.dialog_result = true;
    browsed.toolkit.dialog_file = path;
    c.use(used.services, path);
    c.browse(browsed.services);
    // Only the dialog's answer is looked up again first: a dropped file was looked at by the drop.
    ASSERT_FALSE(browsed.toolkit.events.empty()) << c.name;
    EXPECT_EQ(browsed.toolkit.events.front(), "exists " + path) << c.name;
    browsed.toolkit.events.erase(browsed.toolkit.events.begin());

    EXPECT_EQ(used.toolkit.fields, browsed.toolkit.fields) << c.name;
    EXPECT_EQ(used.toolkit.reads, browsed.toolkit.reads) << c.name;
    EXPECT_EQ(used.toolkit.events, browsed.toolkit.events) << c.name;
    EXPECT_EQ(used.toolkit.pictures, browsed.toolkit.pictures) << c.name;
    EXPECT_EQ(used.cached.has_value(), browsed.cached.has_value()) << c.name;
    EXPECT_EQ(used.cached.text(), browsed.cached.text()) << c.name;
    EXPECT_EQ(used.toolkit.dialog_title, "") << c.name;
    EXPECT_EQ(used.toolkit.dialog_filter, "") << c.name;
  }
}

}  // namespace
}  // namespace hemu
