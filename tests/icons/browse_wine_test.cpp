// The two browse commands on Wine's file system, with the dialog and window recorded.
#include "icons/browse.h"

#include <gtest/gtest.h>

#include <windows.h>

#include "base/win32_handles.h"
#include "assoc/association.h"
#include "assoc/win32_platform.h"
#include "base/win32_text_codec.h"
#include "registry/win32_registry_press.h"
#include "icons/win32_icon_capture.h"
#include "recording_services.h"
#include "recording_toolkit.h"
#include "registry_scratch.h"
#include "scratch_files.h"

namespace hemu {
namespace {

using testkit::RecordingToolkit;
using Strings = std::vector<std::string>;

bool file_exists(const std::string& path) {
  return testkit::exists(path);
}

// A file of five bytes in the cache folder, deleted with the list.
std::string text_file(testkit::ScratchFiles& made) {
  // The file is registered with made before it is written, so it is cleaned up even if the write
  // fails.
  const std::string path =
      made.add(testkit::cache_folder() + testkit::scratch_name("notes") + ".txt");
  testkit::write_bytes(path, {'h', 'e', 'l', 'l', 'o'});
  return path;
}

// The real Win32 capture writes real cache files, and the wrappers register each resulting cached
// path with made so those files are deleted after the test.
class BrowseOnWine : public ::testing::Test {
 protected:
  void choose(const std::string& path) {
    toolkit.dialog_result = true;
    toolkit.dialog_file = path;
  }
  void program_browse() {
    run_program_browse(services);
    // A browse that skipped capture or was cancelled can leave cached without a value; only a path
    // that is set is registered.
    if (cached.has_value())
      made.add(cached.text());
  }
  void icon_browse() {
    run_icon_browse(services);
    if (cached.has_value())
      made.add(cached.text());
  }

  testkit::ScratchFiles made;
  RecordingToolkit toolkit;
  CachedIconPath cached;
  Win32IconCapture capture;
  BrowseServices services{toolkit, cached, capture};
};

// These are the status texts of one capture, in order; two captures show them twice, six in all.
const Strings kCaptureStatuses = {"正在提取文件图标...", "正在读取图标...", "等待用户输入"};

TEST_F(BrowseOnWine, ProgramBrowseCapturesTheProgramsIcon) {
  choose("C:\\windows\\notepad.exe");
  program_browse();

  EXPECT_EQ(toolkit.dialog_title, "请选择关联主程序:");
  EXPECT_EQ(toolkit.dialog_filter, "可执行程序exe|*.exe|所有文件|*.*");
  EXPECT_EQ(toolkit.fields[Field::编辑框_程序路径], "C:\\windows\\notepad.exe");
  EXPECT_EQ(toolkit.fields[Field::编辑框_图标路径], "");
  EXPECT_EQ(toolkit.statuses, kCaptureStatuses);
  const std::string folder = testkit::cache_folder() + "Cache";
  ASSERT_TRUE(cached.has_value());
  // A zero result from compare means the cached path begins with the cache folder followed by
  // Cache, the prefix of every drawn name.
  EXPECT_EQ(cached.text().compare(0, folder.size(), folder), 0) << cached.text();
  ASSERT_TRUE(file_exists(cached.text()));
  ASSERT_EQ(toolkit.pictures.size(), 1u);
  // The picture must be the cache file's whole content, and longer than six bytes.
  EXPECT_GT(toolkit.pictures[0].size(), 6u);
  EXPECT_EQ(toolkit.pictures[0], read_file_bytes(cached.text()));
}

TEST_F(BrowseOnWine, ProgramBrowseWithAnIconChosenOnlyFillsItsField) {
  // A single space counts as a chosen icon: the program browse then skips capture, so no status or
  // picture appears and the earlier cached path stays.
  toolkit.fields[Field::编辑框_图标路径] = " ";
  cached.replace("C:\\earlier.ico");
  choose("C:\\windows\\notepad.exe");
  program_browse();
  EXPECT_EQ(toolkit.fields[Field::编辑框_程序路径], "C:\\windows\\notepad.exe");
  EXPECT_TRUE(toolkit.statuses.empty());
  EXPECT_TRUE(toolkit.pictures.empty());
  EXPECT_EQ(cached.text(), "C:\\earlier.ico");
}

// The same source is chosen twice; each browse extracts into a new cache file and leaves the first
// one in place.
TEST_F(BrowseOnWine, IconBrowseExtractsEveryTimeIntoANewFile) {
  choose("C:\\windows\\system32\\shell32.dll");
  icon_browse();
  const std::string first = cached.text();
  icon_browse();
  EXPECT_EQ(toolkit.dialog_title, "请选择图标路径:");
  EXPECT_EQ(toolkit.dialog_filter, "所有文件|*.*|图标文件ico|*.ico|可执行程序exe|*.exe");
  EXPECT_EQ(toolkit.fields[Field::编辑框_图标路径], "C:\\windows\\system32\\shell32.dll");
  EXPECT_NE(cached.text(), first);
  EXPECT_TRUE(file_exists(first));
  EXPECT_TRUE(file_exists(cached.text()));
  EXPECT_EQ(toolkit.statuses.size(), 6u);
}

// A text file yields no icon: the capture leaves no file at the cached path and clears the
// preview, and the association command then cannot save the icon.
TEST_F(BrowseOnWine, FileWithoutIconClearsThePreviewAndTheNextPressFails) {
  const std::string notes = text_file(made);
  choose(notes);
  icon_browse();
  EXPECT_EQ(toolkit.statuses, kCaptureStatuses);
  ASSERT_EQ(toolkit.pictures.size(), 1u);
  EXPECT_TRUE(toolkit.pictures[0].empty());
  EXPECT_FALSE(file_exists(cached.text()));

  // The program and extension fields are filled so that the press gets as far as saving the icon
  // from the cached path.
  toolkit.fields[Field::编辑框_程序路径] = "C:\\windows\\notepad.exe";
  // Made only if the press wrongly went through: the extension's key, and the class named
  // after the extension text.
  testkit::ScratchKeys keys;
  const std::string extension = keys.add(testkit::scratch_name("hemunone"));
  keys.add("." + extension);
  toolkit.fields[Field::编辑框_后缀名] = extension;
  Win32TextCodec text;
  Win32RegistryPress registry;
  Win32FileSystem files;
  Shell32Notifier shell;
  // no_capture records instead of capturing again, so the press uses the path the browse left,
  // which names no file.
  testkit::RecordingCaptureStep no_capture{cached, toolkit.events};  // the browse captured
  testkit::RecordingReader survey;
  testkit::RecordingPaths paths;
  AssociationServices association{toolkit, text,  registry, registry, survey,
                                  paths,   files, shell,    cached,   no_capture};
  run_association_command(association);
  ASSERT_EQ(toolkit.boxes.size(), 1u);
  EXPECT_EQ(toolkit.boxes[0].text, "保存关联图标失败！请检查程序是否拥有相关权限");
  // The extension's key does not exist afterwards: the failed save left nothing behind in the
  // registry.
  EXPECT_FALSE(testkit::key_exists("." + toolkit.fields[Field::编辑框_后缀名]));
}

// After the icon browse has filled the icon field, the program browse skips capture, so the cached
// path and the single picture are unchanged.
TEST_F(BrowseOnWine, ProgramChosenAfterAnIconKeepsTheIcon) {
  choose("C:\\windows\\system32\\shell32.dll");
  icon_browse();
  const std::string icon = cached.text();
  choose("C:\\windows\\notepad.exe");
  program_browse();
  EXPECT_EQ(cached.text(), icon);
  EXPECT_EQ(toolkit.pictures.size(), 1u);
}

// read_file_bytes returns an empty vector for an empty path, a missing file, a file another handle
// holds for writing, and an empty file.
TEST(ReadFileBytes, ReadsWholeFilesAndRespectsWriters) {
  testkit::ScratchFiles made;
  const std::string path = text_file(made);
  EXPECT_EQ(read_file_bytes(path), (std::vector<std::uint8_t>{'h', 'e', 'l', 'l', 'o'}));
  EXPECT_TRUE(read_file_bytes("").empty());
  EXPECT_TRUE(read_file_bytes(path + ".missing").empty());
  {
    // Another opener is writing the file: it is not read meanwhile.
    const UniqueFile writer(CreateFileA(path.c_str(), GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                        0, nullptr));
    ASSERT_TRUE(writer);
    // While the writer's handle is open the read gives nothing, even though the writer shares both
    // read and write.
    EXPECT_TRUE(read_file_bytes(path).empty());
  }
  {
    // CREATE_ALWAYS truncates the file to zero bytes, and the handle closes at the end of this
    // block, so the read below meets an empty file rather than a held one.
    const UniqueFile truncate(
        CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  }
  EXPECT_TRUE(read_file_bytes(path).empty());
}

}  // namespace
}  // namespace hemu
