// The two browse buttons as a user meets them: the real program under Wine, its open-file dialog
// answered from outside, the preview read off the screen, and the files and registry entries
// that the road from the first click to the associate button leaves behind.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/win32_handles.h"
#include "dialog_driver.h"
#include "icons/win32_preview_picture.h"
#include "program_driver.h"
#include "window_children.h"
#include "registry_scratch.h"

namespace hemu {
namespace {

using testkit::DrivenProgram;
using namespace testkit;  // the window's children by name
using testkit::raw_value;
using testkit::RegistryValue;
using testkit::text_bytes;
using testkit::wait_until;
using Bytes = std::vector<std::uint8_t>;
using Pixels = std::vector<DWORD>;

constexpr char kCaption[] = "禾木文件关联修改器 v1.0";
constexpr char kProgramTitle[] = "请选择关联主程序:";
constexpr char kIconTitle[] = "请选择图标路径:";
constexpr char kNotepad[] = "C:\\windows\\notepad.exe";
constexpr char kWaiting[] = "等待用户输入";
constexpr char kDescription[] = "禾木测试文档";

std::string windows_folder() {
  char buffer[MAX_PATH] = "";
  GetWindowsDirectoryA(buffer, sizeof(buffer));
  std::string folder = buffer;
  if (folder.empty() || folder.back() != '\\')
    folder += '\\';
  return folder;
}

std::string cache_folder() {
  return windows_folder() + "Temp\\";
}

std::string store_folder() {
  return windows_folder() + "QVFileRel\\";
}

std::set<std::string> cache_files() {
  std::set<std::string> names;
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA((cache_folder() + "Cache*.ico").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE)
    return names;
  do
    names.insert(found.cFileName);
  while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

// Windows paths name the same file whatever the case of their letters; the dialog writes a
// folder's name as the file system stores it.
::testing::AssertionResult same_path(const std::string& shown, const std::string& expected) {
  if (lstrcmpiA(shown.c_str(), expected.c_str()) == 0)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "\"" << shown << "\" is not " << expected;
}

std::optional<Bytes> file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return std::nullopt;
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::uint32_t little_endian(const std::uint8_t* at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i)
    value = value << 8 | at[i];
  return value;
}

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
  const std::uint32_t count = little_endian(group->data() + 4, 2);
  if (icon.size() < 6 || little_endian(icon.data(), 2) != 0 ||
      little_endian(icon.data() + 2, 2) != 1 || little_endian(icon.data() + 4, 2) != count ||
      icon.size() < 6 + 16 * count || group->size() < 6 + 14 * count)
    return ::testing::AssertionFailure()
           << "the header is no icon header of " << count << " images";
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint8_t* entry = icon.data() + 6 + 16 * i;
    const std::uint8_t* listed = group->data() + 6 + 14 * i;
    const auto id = static_cast<WORD>(little_endian(listed + 12, 2));
    std::optional<Bytes> image = resource_bytes(library.get(), MAKEINTRESOURCEA(id), RT_ICON);
    const bool png = image && image->size() >= 4 && little_endian(image->data(), 4) == 0x474E5089;
    if (image && image->size() >= 24 && !png)
      std::fill(image->begin() + 20, image->begin() + 24, 0);
    const std::uint32_t size = little_endian(entry + 8, 4), offset = little_endian(entry + 12, 4);
    if (!image || entry[0] != listed[0] || entry[1] != listed[1] || offset > icon.size() ||
        size > icon.size() - offset ||
        Bytes(icon.begin() + offset, icon.begin() + offset + size) != *image)
      return ::testing::AssertionFailure() << "image " << i << " differs from icon " << id;
  }
  return ::testing::AssertionSuccess();
}

// A 32-bit bitmap to draw into, read back top row first without the unused top byte.
class Picture {
 public:
  Picture(int width, int height) : width_(width), height_(height) {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_.reset(CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0));
    previous_ = SelectObject(dc_, bitmap_.get());
  }
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
  ~Picture() {
    SelectObject(dc_, previous_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  Pixels pixels() const {
    GdiFlush();
    const DWORD* bits = static_cast<const DWORD*>(bits_);
    Pixels pixels(bits, bits + width_ * height_);
    for (DWORD& pixel : pixels)
      pixel &= 0xFFFFFF;
    return pixels;
  }

 private:
  int width_, height_;
  HDC dc_;
  UniqueBitmap bitmap_;
  void* bits_ = nullptr;
  HGDIOBJ previous_;
};

// What the preview box must show for the icon file's bytes: the product's own drawing code,
// run in the driver on the driver's copy of the file, with the box's background colour.
Pixels expected_preview(const Bytes& icon) {
  Picture picture(kPreviewSide, kPreviewSide);
  const UniqueBrush background(CreateSolidBrush(GetSysColor(COLOR_BTNFACE)));
  const RECT box{0, 0, kPreviewSide, kPreviewSide};
  paint_preview(picture.dc(), box, background.get(), make_preview_picture(icon));
  return picture.pixels();
}

// A window's client area as the screen shows it. Wine draws every window of the display onto
// one X screen, so the driver reads another process's pixels through the screen's DC.
Pixels shown_pixels(HWND window) {
  RECT rect;
  GetClientRect(window, &rect);
  MapWindowPoints(window, HWND_DESKTOP, reinterpret_cast<POINT*>(&rect), 2);
  Picture picture(rect.right - rect.left, rect.bottom - rect.top);
  HDC screen = GetDC(nullptr);
  BitBlt(picture.dc(), 0, 0, rect.right - rect.left, rect.bottom - rect.top, screen, rect.left,
         rect.top, SRCCOPY);
  ReleaseDC(nullptr, screen);
  return picture.pixels();
}

// The window's client area, once painting has settled (two pictures in a row agree), saved as
// a 32-bit bitmap file. The client area only: without a window manager nobody draws the frame.
void save_window_picture(HWND window, const std::string& path) {
  Pixels shot, previous;
  wait_until([&] {
    previous = std::move(shot);
    shot = shown_pixels(window);
    return shot == previous;
  });
  RECT client;
  GetClientRect(window, &client);
  // Opaque, for viewers that read the fourth byte as alpha.
  for (DWORD& pixel : shot)
    pixel |= 0xFF000000;
  BITMAPINFOHEADER header{
      sizeof(header), client.right, -client.bottom, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  const DWORD data_size = static_cast<DWORD>(shot.size() * sizeof(DWORD));
  BITMAPFILEHEADER file{0x4D42, static_cast<DWORD>(sizeof(file) + sizeof(header) + data_size), 0, 0,
                        sizeof(file) + sizeof(header)};
  if (std::FILE* out = std::fopen(path.c_str(), "wb")) {
    std::fwrite(&file, sizeof(file), 1, out);
    std::fwrite(&header, sizeof(header), 1, out);
    std::fwrite(shot.data(), 1, data_size, out);
    std::fclose(out);
  }
}

// How the driver answers the dialog: type the path and press OK, press OK on what it shows,
// press Cancel, or close it.
enum class Answer { kConfirm, kAcceptShown, kCancel, kClose };

class BrowseRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(program.started()) << "the program's window did not show";
    children = program.controls();
    ASSERT_EQ(children.size(), static_cast<std::size_t>(kChildCount));
    cache_before = cache_files();
  }

  // Every file and key the test made goes, also after a failure.
  void TearDown() override {
    for (const std::string& name : new_cache_files()) {
      DeleteFileA((cache_folder() + name).c_str());
      DeleteFileA((store_folder() + name).c_str());
    }
    for (const std::string& key : keys_made)
      testkit::delete_tree(key);
    for (const std::string& file : files_made)
      DeleteFileA(file.c_str());
  }

  HWND child(Child which) const { return children[which]; }
  std::string text(Child which) const { return program.text(child(which)); }
  void set_text(Child which, const std::string& text) const {
    program.set_text(child(which), text);
  }
  std::string status() const { return program.status_text(child(状态条1), 1); }
  Pixels preview() const { return shown_pixels(child(图片框)); }

  // The cache files that appeared since the test began.
  std::set<std::string> new_cache_files() const {
    std::set<std::string> added;
    for (const std::string& name : cache_files())
      if (!cache_before.count(name))
        added.insert(name);
    return added;
  }

  // Clicks a browse button, answers the dialog that it opens and waits for the command to end.
  // The text the dialog's file-name box started with is kept in opened_with.
  ::testing::AssertionResult browse(Child button, const char* title, Answer answer,
                                    const std::string& path = kNotepad) {
    // Posted: the click opens a modal dialog, and a sent one would hold the driver until it ends.
    PostMessageA(child(button), BM_CLICK, 0, 0);
    HWND dialog = testkit::wait_for_open_dialog(program, title);
    if (!dialog)
      return ::testing::AssertionFailure() << "no dialog titled " << title;
    opened_with = testkit::dialog_file_name(dialog);
    switch (answer) {
      case Answer::kConfirm:
        testkit::confirm_file(dialog, path);
        break;
      case Answer::kAcceptShown:
        testkit::press_ok(dialog);
        break;
      case Answer::kCancel:
        testkit::cancel_dialog(dialog);
        break;
      case Answer::kClose:
        testkit::close_dialog(dialog);
        break;
    }
    if (!testkit::wait_until_command_done(program, dialog))
      return ::testing::AssertionFailure()
             << "the dialog titled " << title << " did not close, or its command did not end";
    return ::testing::AssertionSuccess();
  }

  // Waits for the box to show the pixels; they show on a repaint after the command has ended.
  ::testing::AssertionResult preview_shows(const Pixels& expected) const {
    if (wait_until([&] { return preview() == expected; }, std::chrono::seconds(5)))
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
    association = testkit::scratch_name("HemuRoadClass");
    extensions = {testkit::scratch_name("hemuroad"), testkit::scratch_name("hemuroad")};
    keys_made = {association, "." + extensions[0], "." + extensions[1]};
    set_text(编辑框_后缀名, extensions[0] + "|" + extensions[1]);
    set_text(编辑框_文件类型, kDescription);
    set_text(编辑框_关联名, association);
  }

  DrivenProgram program{HEMU_PROGRAM_FILE};
  std::vector<HWND> children;
  std::set<std::string> cache_before;
  std::string opened_with;
  std::string association;
  std::vector<std::string> extensions;
  std::vector<std::string> keys_made;
  std::vector<std::string> files_made;
};

TEST_F(BrowseRoad, ProgramBrowseCapturesTheIconAndTheAssociationStoresIt) {
  const Pixels background_only = expected_preview({});
  ASSERT_TRUE(preview_shows(background_only));

  ASSERT_TRUE(browse(按钮1, kProgramTitle, Answer::kConfirm));
  EXPECT_EQ(text(编辑框_程序路径), kNotepad);
  EXPECT_EQ(text(编辑框_图标路径), "");
  EXPECT_EQ(status(), kWaiting);

  const std::set<std::string> captured = new_cache_files();
  ASSERT_EQ(captured.size(), 1u);
  const std::string cache_name = *captured.begin();
  const std::optional<Bytes> icon = file_bytes(cache_folder() + cache_name);
  ASSERT_TRUE(icon);
  EXPECT_TRUE(holds_first_icon_group(*icon, kNotepad));

  const Pixels with_icon = expected_preview(*icon);
  ASSERT_NE(with_icon, background_only) << "the icon draws nothing";
  EXPECT_TRUE(preview_shows(with_icon));
  if (const char* build = std::getenv("HEMU_BUILD_DIR"))
    save_window_picture(program.window(),
                        testkit::windows_path(std::string(build) + "/browse_preview.bmp"));

  fill_association();
  PostMessageA(child(按钮3), BM_CLICK, 0, 0);
  ASSERT_TRUE(wait_until([&] { return status() == "文件关联完毕"; })) << status();
  EXPECT_EQ(program.message_box(), nullptr);

  const std::string stored = store_folder() + cache_name;
  EXPECT_EQ(file_bytes(stored), icon);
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
  ASSERT_TRUE(browse(按钮1, kProgramTitle, Answer::kConfirm));
  const std::set<std::string> captured = new_cache_files();
  ASSERT_EQ(captured.size(), 1u);
  const Pixels with_icon = expected_preview(*file_bytes(cache_folder() + *captured.begin()));
  ASSERT_TRUE(preview_shows(with_icon));
  // A confirmed pick would overwrite this; a program browse would also extract again, as the
  // icon field is empty and the dialog still holds notepad's path.
  set_text(编辑框_程序路径, "D:\\其他\\程序.exe");

  struct Case {
    Child button;
    const char* title;
    Answer answer;
  };
  for (const Case& c :
       {Case{按钮1, kProgramTitle, Answer::kCancel}, Case{按钮1, kProgramTitle, Answer::kClose},
        Case{按钮2, kIconTitle, Answer::kCancel}, Case{按钮2, kIconTitle, Answer::kClose}}) {
    SCOPED_TRACE(c.title + std::string(c.answer == Answer::kCancel ? " cancelled" : " closed"));
    ASSERT_TRUE(browse(c.button, c.title, c.answer));
    EXPECT_EQ(text(编辑框_程序路径), "D:\\其他\\程序.exe");
    EXPECT_EQ(text(编辑框_图标路径), "");
    EXPECT_EQ(status(), kWaiting);
    EXPECT_EQ(new_cache_files(), captured);
    EXPECT_TRUE(preview_shows(with_icon));
  }

  // The cached icon path still names the one capture: the association stores that file.
  fill_association();
  PostMessageA(child(按钮3), BM_CLICK, 0, 0);
  ASSERT_TRUE(wait_until([&] { return status() == "文件关联完毕"; })) << status();
  EXPECT_EQ(raw_value(association + "\\DefaultIcon", ""),
            (RegistryValue{REG_SZ, text_bytes(store_folder() + *captured.begin() + ",0")}));
}

TEST_F(BrowseRoad, ProgramBrowseWithAFilledIconFieldOnlyFillsTheProgramPath) {
  const Pixels background_only = expected_preview({});
  set_text(编辑框_图标路径, " ");
  ASSERT_TRUE(browse(按钮1, kProgramTitle, Answer::kConfirm));
  EXPECT_EQ(text(编辑框_程序路径), kNotepad);
  EXPECT_EQ(text(编辑框_图标路径), " ");
  EXPECT_EQ(status(), kWaiting);
  EXPECT_TRUE(new_cache_files().empty());
  EXPECT_TRUE(preview_shows(background_only));
}

TEST_F(BrowseRoad, IconBrowseOfTheSameFileTwiceWritesTwoCacheFiles) {
  ASSERT_TRUE(browse(按钮2, kIconTitle, Answer::kConfirm));
  const std::set<std::string> first = new_cache_files();
  ASSERT_EQ(first.size(), 1u);
  ASSERT_TRUE(browse(按钮2, kIconTitle, Answer::kConfirm));
  std::set<std::string> both = new_cache_files();
  ASSERT_EQ(both.size(), 2u);
  both.erase(*first.begin());
  const std::string second = *both.begin();

  EXPECT_EQ(text(编辑框_图标路径), kNotepad);
  EXPECT_EQ(text(编辑框_程序路径), "");
  EXPECT_EQ(status(), kWaiting);
  const std::optional<Bytes> icon = file_bytes(cache_folder() + second);
  ASSERT_TRUE(icon);
  EXPECT_EQ(file_bytes(cache_folder() + *first.begin()), icon);
  EXPECT_TRUE(preview_shows(expected_preview(*icon)));

  // The newer file is the one the association stores.
  set_text(编辑框_程序路径, kNotepad);
  fill_association();
  PostMessageA(child(按钮3), BM_CLICK, 0, 0);
  ASSERT_TRUE(wait_until([&] { return status() == "文件关联完毕"; })) << status();
  EXPECT_EQ(raw_value(association + "\\DefaultIcon", ""),
            (RegistryValue{REG_SZ, text_bytes(store_folder() + second + ",0")}));
  EXPECT_EQ(file_bytes(store_folder() + second), icon);
}

TEST_F(BrowseRoad, IconBrowseOfATextFileClearsThePreviewAndTheAssociationFailsAtTheCopy) {
  const std::string text_file = cache_folder() + testkit::scratch_name("HemuRoadNote") + ".txt";
  files_made.push_back(text_file);
  std::ofstream(text_file) << "not an icon\r\n";

  ASSERT_TRUE(browse(按钮1, kProgramTitle, Answer::kConfirm));
  const std::set<std::string> captured = new_cache_files();
  ASSERT_EQ(captured.size(), 1u);
  ASSERT_TRUE(preview_shows(expected_preview(*file_bytes(cache_folder() + *captured.begin()))));

  ASSERT_TRUE(browse(按钮2, kIconTitle, Answer::kConfirm, text_file));
  EXPECT_EQ(text(编辑框_图标路径), text_file);
  EXPECT_EQ(status(), kWaiting);
  EXPECT_EQ(new_cache_files(), captured) << "the text file gave an icon file";
  EXPECT_TRUE(preview_shows(expected_preview({})));

  fill_association();
  PostMessageA(child(按钮3), BM_CLICK, 0, 0);
  HWND box = program.wait_for_message_box();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(program.text(box), kCaption);
  EXPECT_EQ(DrivenProgram::message_box_text(box), "保存关联图标失败！请检查程序是否拥有相关权限");
  DrivenProgram::dismiss(box);
  EXPECT_TRUE(wait_until([&] { return status() == "保存关联图标失败"; })) << status();
  for (const std::string& key : keys_made)
    EXPECT_FALSE(testkit::key_exists(key)) << key;
}

// The dialog opens in the folder of the path last confirmed, with its file name in the box, so
// that OK alone picks the same file again. Both buttons share the dialog, and a cancel keeps
// the path.
TEST_F(BrowseRoad, TheDialogStartsWithThePathLastConfirmed) {
  const std::string name = testkit::scratch_name("HemuRoadNote") + ".txt";
  const std::string text_file = cache_folder() + name;
  files_made.push_back(text_file);
  std::ofstream(text_file) << "not an icon\r\n";

  ASSERT_TRUE(browse(按钮2, kIconTitle, Answer::kConfirm, text_file));
  EXPECT_EQ(opened_with, "");
  ASSERT_TRUE(browse(按钮1, kProgramTitle, Answer::kCancel));
  EXPECT_EQ(opened_with, name);
  ASSERT_TRUE(browse(按钮1, kProgramTitle, Answer::kAcceptShown));
  EXPECT_EQ(opened_with, name);
  EXPECT_TRUE(same_path(text(编辑框_程序路径), text_file));
  EXPECT_EQ(text(编辑框_图标路径), text_file);
  EXPECT_TRUE(new_cache_files().empty());
}

}  // namespace
}  // namespace hemu
