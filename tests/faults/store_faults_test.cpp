// The icon store folder and the cache folder made unusable under the real program: the folder
// replaced by a file, the copy's target held open by another program, a read-only folder, and
// the cache folder gone. Each press must end in the copy failure's box and status with the
// registry untouched, or, where the store folder is a file, already in the failure to save the
// restore file that lies inside it; each browse must write nothing and clear the preview.
#include <gtest/gtest.h>

#include "dialog_driver.h"
#include "program_driver.h"
#include "program_texts.h"
#include "registry_scratch.h"
#include "registry_snapshot.h"
#include "scratch_files.h"

namespace hemu::testkit {
namespace {

std::string notepad() {
  return windows_folder() + "notepad.exe";
}

class StoreFaults : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(program.ready()) << "the program's window did not show"; }

  // Captures notepad's icon; returns the name of the cache file it wrote.
  std::string capture_good_icon() {
    const std::set<std::string> before = cache_files.names();
    if (!browse(program, 按钮2, Answer::kConfirm, notepad()))
      return std::string();
    for (const std::string& name : cache_files.names())
      if (!before.count(name))
        return name;
    return std::string();
  }

  // Fills the fields for an association and presses: the press must fail with the box, then the
  // status, and nothing may reach the registry.
  void expect_press_failure(const char* box_text, const char* status) {
    const std::string extension = keys.add("." + scratch_name("hemufault")).substr(1);
    const std::string class_name = keys.add(scratch_name("HemuFaultClass"));
    program.set_field(编辑框_程序路径, notepad());
    program.set_field(编辑框_后缀名, extension);
    program.set_field(编辑框_文件类型, "Fault Document");
    program.set_field(编辑框_关联名, class_name);
    const RegistrySnapshot before = take_classes_snapshot();

    program.click(按钮3);
    ASSERT_NE(program.wait_for_box_or_status(kAssociated), nullptr)
        << "no box; status: " << program.status();
    EXPECT_NE(program.status(), status) << "the status came before the box";
    ASSERT_TRUE(answer_box(program, box_text));
    EXPECT_TRUE(wait_until([&] { return program.status() == status; })) << program.status();
    EXPECT_TRUE(program.answers());
    EXPECT_EQ(classes_differences(before, take_classes_snapshot()), std::set<std::string>{});
  }
  void expect_copy_failure() { expect_press_failure(kCopyFailedBox, kCopyFailedStatus); }

  const std::string store = windows_folder() + "QVFileRel";
  // Both outlive the program, which is ended first.
  ScratchKeys keys;
  NewCacheFiles cache_files;
  DrivenProgram program{HEMU_PROGRAM_FILE};
};

// The icon is stored before the restore file is saved: a file where the store folder goes fails
// the copy, with the copy's own box, before any restore file or registry change.
TEST_F(StoreFaults, AFileWhereTheStoreFolderGoesFailsTheCopyBeforeAnythingElse) {
  ASSERT_NE(capture_good_icon(), "");
  const MovedAside folder(store);
  ASSERT_TRUE(folder.ok()) << "could not move the store folder aside";
  ScratchFiles stand_in;
  ASSERT_TRUE(write_bytes(stand_in.add(store), Bytes{'x'}));

  expect_copy_failure();
  EXPECT_EQ(read_bytes(store), Bytes{'x'}) << "the file standing in the folder's place changed";
}

TEST_F(StoreFaults, AStoredCopyHeldOpenByAnotherProgramFailsTheCopy) {
  const std::string cache_name = capture_good_icon();
  ASSERT_NE(cache_name, "");
  const FolderPresent folder(store);
  ASSERT_TRUE(folder.ok());
  const LockedFile target(store + "\\" + cache_name);
  ASSERT_TRUE(target.ok()) << "could not hold the stored copy's path open";

  expect_copy_failure();
}

// Wine keeps a folder's DOS read-only flag as a flag only (Windows, too, ignores it on folders
// for most writers); whether the copy then fails depends on what the platform enforces, so this
// case asks the platform first and runs only where a read-only folder refuses new files.
TEST_F(StoreFaults, AReadOnlyStoreFolderFailsTheCopy) {
  ASSERT_NE(capture_good_icon(), "");
  const FolderPresent folder(store);
  ASSERT_TRUE(folder.ok());
  const DWORD attributes = GetFileAttributesA(store.c_str());
  ASSERT_TRUE(SetFileAttributesA(store.c_str(), attributes | FILE_ATTRIBUTE_READONLY));
  struct Restore {
    const std::string& path;
    DWORD attributes;
    ~Restore() { SetFileAttributesA(path.c_str(), attributes); }
  } restore{store, attributes};

  const std::string probe = store + "\\" + scratch_name("probe") + ".ico";
  if (write_bytes(probe, Bytes{'x'})) {
    DeleteFileA(probe.c_str());
    GTEST_SKIP() << "this platform lets a program create files in a folder marked read-only "
                    "(Wine does not enforce the flag on folders, and running as root no Unix "
                    "permission stops it either); the copy cannot be made to fail this way";
  }
  expect_copy_failure();
}

TEST_F(StoreFaults, NoCacheFolderMeansNoIconAndTheNextPressFails) {
  ASSERT_TRUE(browse(program, 按钮2, Answer::kConfirm, notepad()));
  ASSERT_TRUE(wait_until([&] { return program.preview_shows_something(); }));

  const MovedAside cache_folder(windows_folder() + "Temp");
  ASSERT_TRUE(cache_folder.ok()) << "could not move the cache folder aside";
  ASSERT_FALSE(exists(windows_folder() + "Temp"));
  const std::set<std::string> aside_before = file_names(cache_folder.aside() + "\\", "*");

  EXPECT_TRUE(browse(program, 按钮2, Answer::kConfirm, notepad()));
  EXPECT_EQ(program.status(), kWaiting);
  EXPECT_EQ(program.message_box(), nullptr);
  EXPECT_TRUE(wait_until([&] { return program.preview_is_empty(); }));
  EXPECT_FALSE(exists(windows_folder() + "Temp")) << "the browse made the cache folder";
  EXPECT_EQ(file_names(cache_folder.aside() + "\\", "*"), aside_before);
  EXPECT_TRUE(program.answers());

  expect_copy_failure();
}

TEST_F(StoreFaults, ACacheFileHeldOpenWhileTheBrowseWritesIt) {
  GTEST_SKIP() << "not arranged: the browse names its cache file from the tick count at the "
                  "moment it runs (\"Cache\" and ten numbers of 0 to 10), so another program "
                  "could only hold it open beforehand by holding every name of every tick the "
                  "browse might start in. The same fault of the extraction's target (held open "
                  "by another opener: nothing is written) is shown by the icon extraction "
                  "tests, which choose the target themselves.";
}

}  // namespace
}  // namespace hemu::testkit
