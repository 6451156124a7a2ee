// The two browse buttons as a user meets them: the real program under Wine, its open-file dialog
// answered from outside, the preview read off the screen, and the files and registry entries
// that the road from the first click to the associate button leaves behind.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/win32_handles.h"
#include "dialog_driver.h"
#include "icon_bytes.h"
#include "icons/win32_preview_picture.h"
#include "icon_oracles.h"
#include "program_driver.h"
#include "program_texts.h"
#include "registry_scratch.h"
#include "scratch_files.h"
#include "screen_pixels.h"

// The program file the tests drive: the one built with the tests, or the release build's.
#ifndef HEMU_TESTED_PROGRAM_FILE
#define HEMU_TESTED_PROGRAM_FILE HEMU_PROGRAM_FILE
#endif

namespace hemu {
namespace {

using namespace testkit;  // the drivers, the window's children by name, the texts

constexpr char kNotepad[] = "C:\\windows\\notepad.exe";
constexpr char kDescription[] = "禾木测试文档";

// A resource's bytes, or nothing.
std::optional<Bytes> resource_bytes(HMODULE module, LPCSTR name, LPCSTR type) {
  HRSRC found = FindResourceA(module, name, type);
  HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  const auto* data = loaded ? static_cast<const std::uint8_t*>(LockResource(loaded)) : nullptr;
  if (!data)
    return std::nullopt;
  return Bytes(data, data + SizeofResource(module, found));
}

BOOL CALLBACK take_first_name(HMODULE, LPCSTR, LPSTR name, LONG_PTR first_address) {
  auto& first = *reinterpret_cast<std::string*>(first_address);
  first = IS_INTRESOURCE(name) ? "#" + std::to_string(reinterpret_cast<ULONG_PTR>(name)) : name;
  return FALSE;
}

// The icon file holds, in order, the images of the module's first icon group, each with the
// size the group lists and the bytes of its icon resource, read by the driver from the module
// itself so that the check does not lean on the program's extraction code. The one change the
// file format allows: the bitmap header's image size field (bytes 20 to 23) is written as 0.
// A PNG image has no such header and goes out unchanged.
::testing::AssertionResult holds_first_icon_group(const Bytes& icon, const std::string& module) {
  const UniqueModule library(LoadLibraryExA(module.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
  if (!library)
    return ::testing::AssertionFailure() << module << " cannot be loaded";
  std::string group_name;
  EnumResourceNamesA(library.get(), RT_GROUP_ICON, take_first_name,
                     reinterpret_cast<LONG_PTR>(&group_name));
  const std::optional<Bytes> group =
      resource_bytes(library.get(), group_name.c_str(), RT_GROUP_ICON);
  if (!group || group->size() < 6)
    return ::testing::AssertionFailure() << module << " has no icon group";
  const std::uint32_t count = get_u16(*group, 4);
  if (icon.size() < 6 || get_u16(icon, 0) != 0 || get_u16(icon, 2) != 1 ||
      get_u16(icon, 4) != count || icon.size() < 6 + 16 * count || group->size() < 6 + 14 * count)
    return ::testing::AssertionFailure()
           << "the header is no icon header of " << count << " images";
  for (std::uint32_t i = 0; i < count; ++i) {
    const Entry entry = get_entry(icon, 6 + 16 * i);
    const std::size_t listed = 6 + 14 * i;
    const WORD id = get_u16(*group, listed + 12);
    std::optional<Bytes> image = resource_bytes(library.get(), MAKEINTRESOURCEA(id), RT_ICON);
    const bool png = image && image->size() >= 4 && get_u32(*image, 0) == 0x474E5089;
    if (image && !png)
      image = without_size_image(*image);
    if (!image || entry.width != (*group)[listed] || entry.height != (*group)[listed + 1] ||
        entry.offset > icon.size() || entry.size > icon.size() - entry.offset ||
        Bytes(icon.begin() + entry.offset, icon.begin() + entry.offset + entry.size) != *image)
      return ::testing::AssertionFailure() << "image " << i << " differs from icon " << id;
  }
  return ::testing::AssertionSuccess();
}

class BrowseRoad : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(program.ready()) << "the program's window did not show"; }

  std::string text(Child which) const { return program.field(which); }
  void set_text(Child which, const std::string& text) const { program.set_field(which, text); }
  std::string status() const { return program.status(); }
  Pixels preview() const { return client_pixels(program.child(图片框)); }
  std::set<std::string> new_cache_files() const { return cache_files.names(); }

  // Clicks a browse button, answers the dialog that it opens and waits for the command to end.
  // The text the dialog's file-name box started with is kept in opened_with.
  ::testing::AssertionResult browse(Child button, Answer answer,
                                    const std::string& path = kNotepad) {
    return testkit::browse(program, button, answer, path, &opened_with);
  }

  // Waits for the box to show the pixels; they show on a repaint after the command has ended.
  ::testing::AssertionResult preview_shows(const Pixels& expected) const {
    if (wait_until([&] { return preview() == expected; }, testkit::seconds(5)))
      return ::testing::AssertionSuccess();
    const Pixels shown = preview();
    if (shown.size() != expected.size())
      return ::testing::AssertionFailure() << "the box is not " << kPreviewSide << " pixels square";
    int differing = 0;
    for (std::size_t i = 0; i < shown.size(); ++i)
      differing += shown[i] != expected[i];
    return ::testing::AssertionFailure() << differing << " of the box's pixels differ";
  }

  // Fills the remaining fields with unique names, remembered for cleanup.
  void fill_association() {
    association = keys.add(scratch_name("HemuRoadClass"));
    extensions = {keys.add("." + scratch_name("hemuroad")).substr(1),
                  keys.add("." + scratch_name("hemuroad")).substr(1)};
    set_text(编辑框_后缀名, extensions[0] + "|" + extensions[1]);
    set_text(编辑框_文件类型, kDescription);
    set_text(编辑框_关联名, association);
  }

  // Every file and key the test made goes after the program, also after a failure.
  NewCacheFiles cache_files;
  ScratchKeys keys;
  ScratchFiles files;
  DrivenProgram program{HEMU_TESTED_PROGRAM_FILE};
  std::string opened_with;
  std::string association;
  std::vector<std::string> extensions;
};

TEST_F(BrowseRoad, ProgramBrowseCapturesTheIconAndTheAssociationStoresIt) {
  const Pixels background_only = expected_preview({});
  ASSERT_TRUE(preview_shows(background_only));

  ASSERT_TRUE(browse(按钮1, Answer::kConfirm));
  EXPECT_EQ(text(编辑框_程序路径), kNotepad);
  EXPECT_EQ(text(编辑框_图标路径), "");
  EXPECT_EQ(status(), kWaiting);

  const std::set<std::string> captured = new_cache_files();
  ASSERT_EQ(captured.size(), 1u);
  const std::string cache_name = *captured.begin();
  const Bytes icon = read_bytes(cache_folder() + cache_name);
  ASSERT_FALSE(icon.empty());
  EXPECT_TRUE(holds_first_icon_group(icon, kNotepad));

  const Pixels with_icon = expected_preview(icon);
  ASSERT_NE(with_icon, background_only) << "the icon draws nothing";
  EXPECT_TRUE(preview_shows(with_icon));
  if (const char* build = std::getenv("HEMU_BUILD_DIR")) {
    // The client area only: without a window manager nobody draws the frame.
    const RECT client = client_rect_on_screen(program.window());
    save_bitmap(settled_screen_pixels(client), client.right - client.left,
                client.bottom - client.top,
                windows_path(std::string(build) + "/browse_preview.bmp"));
  }

  fill_association();
  program.click(按钮3);
  ASSERT_TRUE(wait_until([&] { return status() == kAssociated; })) << status();
  EXPECT_EQ(program.message_box(), nullptr);

  const std::string stored = store_folder() + cache_name;
  EXPECT_EQ(read_bytes(stored), icon);
  EXPECT_EQ(raw_value(association, ""), (RegistryValue{REG_SZ, text_bytes(kDescription)}));
  EXPECT_EQ(raw_value(association, "EditFlags"), (RegistryValue{REG_DWORD, {2, 0, 0, 0}}));
  EXPECT_EQ(raw_value(association + "\\Shell\\Open\\Command", ""),
            (RegistryValue{REG_SZ, text_bytes("\"C:\\windows\\notepad.exe\" \"%1\"")}));
  EXPECT_EQ(raw_value(association + "\\DefaultIcon", ""),
            (RegistryValue{REG_SZ, text_bytes(stored + ",0")}));
  for (const std::string& extension : extensions)
    EXPECT_EQ(raw_value("." + extension, ""), (RegistryValue{REG_SZ, text_bytes(association)}))
        << extension;
  // The preview and the captured file stay as they were.
  EXPECT_TRUE(preview_shows(with_icon));
  EXPECT_EQ(new_cache_files(), captured);
}

TEST_F(BrowseRoad, CancellingOrClosingEitherDialogChangesNothing) {
  ASSERT_TRUE(browse(按钮1, Answer::kConfirm));
  const std::set<std::string> captured = new_cache_files();
  ASSERT_EQ(captured.size(), 1u);
  const Pixels with_icon = expected_preview(read_bytes(cache_folder() + *captured.begin()));
  ASSERT_TRUE(preview_shows(with_icon));
  // A confirmed pick would overwrite this; a program browse would also extract again, as the
  // icon field is empty and the dialog still holds notepad's path.
  set_text(编辑框_程序路径, "D:\\其他\\程序.exe");

  struct Case {
    Child button;
    Answer answer;
  };
  for (const Case& c : {Case{按钮1, Answer::kCancel}, Case{按钮1, Answer::kClose},
                        Case{按钮2, Answer::kCancel}, Case{按钮2, Answer::kClose}}) {
    SCOPED_TRACE(browse_title(c.button) +
                 std::string(c.answer == Answer::kCancel ? " cancelled" : " closed"));
    ASSERT_TRUE(browse(c.button, c.answer));
    EXPECT_EQ(text(编辑框_程序路径), "D:\\其他\\程序.exe");
    EXPECT_EQ(text(编辑框_图标路径), "");
    EXPECT_EQ(status(), kWaiting);
    EXPECT_EQ(new_cache_files(), captured);
    EXPECT_TRUE(preview_shows(with_icon));
  }

  // The cached icon path still names the one capture: with the program field naming the file it
  // came from again, the association stores that file.
  set_text(编辑框_程序路径, kNotepad);
  fill_association();
  program.click(按钮3);
  ASSERT_TRUE(wait_until([&] { return status() == kAssociated; })) << status();
  EXPECT_EQ(raw_value(association + "\\DefaultIcon", ""),
            (RegistryValue{REG_SZ, text_bytes(store_folder() + *captured.begin() + ",0")}));
}

TEST_F(BrowseRoad, ProgramBrowseWithAFilledIconFieldOnlyFillsTheProgramPath) {
  const Pixels background_only = expected_preview({});
  set_text(编辑框_图标路径, " ");
  ASSERT_TRUE(browse(按钮1, Answer::kConfirm));
  EXPECT_EQ(text(编辑框_程序路径), kNotepad);
  EXPECT_EQ(text(编辑框_图标路径), " ");
  EXPECT_EQ(status(), kWaiting);
  EXPECT_TRUE(new_cache_files().empty());
  EXPECT_TRUE(preview_shows(background_only));
}

TEST_F(BrowseRoad, IconBrowseOfTheSameFileTwiceWritesTwoCacheFiles) {
  ASSERT_TRUE(browse(按钮2, Answer::kConfirm));
  const std::set<std::string> first = new_cache_files();
  ASSERT_EQ(first.size(), 1u);
  ASSERT_TRUE(browse(按钮2, Answer::kConfirm));
  std::set<std::string> both = new_cache_files();
  ASSERT_EQ(both.size(), 2u);
  both.erase(*first.begin());
  const std::string second = *both.begin();

  EXPECT_EQ(text(编辑框_图标路径), kNotepad);
  EXPECT_EQ(text(编辑框_程序路径), "");
  EXPECT_EQ(status(), kWaiting);
  const Bytes icon = read_bytes(cache_folder() + second);
  ASSERT_FALSE(icon.empty());
  EXPECT_EQ(read_bytes(cache_folder() + *first.begin()), icon);
  EXPECT_TRUE(preview_shows(expected_preview(icon)));

  // The newer file is the one the association stores.
  set_text(编辑框_程序路径, kNotepad);
  fill_association();
  program.click(按钮3);
  ASSERT_TRUE(wait_until([&] { return status() == kAssociated; })) << status();
  EXPECT_EQ(raw_value(association + "\\DefaultIcon", ""),
            (RegistryValue{REG_SZ, text_bytes(store_folder() + second + ",0")}));
  EXPECT_EQ(read_bytes(store_folder() + second), icon);
}

TEST_F(BrowseRoad, IconBrowseOfATextFileClearsThePreviewAndTheAssociationFailsAtTheCopy) {
  const std::string text_file = files.add(cache_folder() + scratch_name("HemuRoadNote") + ".txt");
  std::ofstream(text_file) << "not an icon\r\n";

  ASSERT_TRUE(browse(按钮1, Answer::kConfirm));
  const std::set<std::string> captured = new_cache_files();
  ASSERT_EQ(captured.size(), 1u);
  ASSERT_TRUE(preview_shows(expected_preview(read_bytes(cache_folder() + *captured.begin()))));

  ASSERT_TRUE(browse(按钮2, Answer::kConfirm, text_file));
  EXPECT_EQ(text(编辑框_图标路径), text_file);
  EXPECT_EQ(status(), kWaiting);
  EXPECT_EQ(new_cache_files(), captured) << "the text file gave an icon file";
  EXPECT_TRUE(preview_shows(expected_preview({})));

  fill_association();
  program.click(按钮3);
  ASSERT_TRUE(answer_box(program, kCopyFailedBox));
  EXPECT_TRUE(wait_until([&] { return status() == kCopyFailedStatus; })) << status();
  for (const std::string& key : {association, "." + extensions[0], "." + extensions[1]})
    EXPECT_FALSE(key_exists(key)) << key;
}

// The dialog opens in the folder of the path last confirmed, with its file name in the box, so
// that OK alone picks the same file again. Both buttons share the dialog, and a cancel keeps
// the path.
TEST_F(BrowseRoad, TheDialogStartsWithThePathLastConfirmed) {
  const std::string name = scratch_name("HemuRoadNote") + ".txt";
  const std::string text_file = files.add(cache_folder() + name);
  std::ofstream(text_file) << "not an icon\r\n";

  ASSERT_TRUE(browse(按钮2, Answer::kConfirm, text_file));
  EXPECT_EQ(opened_with, "");
  ASSERT_TRUE(browse(按钮1, Answer::kCancel));
  EXPECT_EQ(opened_with, name);
  ASSERT_TRUE(browse(按钮1, Answer::kAcceptShown));
  EXPECT_EQ(opened_with, name);
  EXPECT_TRUE(same_path(text(编辑框_程序路径), text_file));
  EXPECT_EQ(text(编辑框_图标路径), text_file);
  EXPECT_TRUE(new_cache_files().empty());
}

}  // namespace
}  // namespace hemu
