// What a press of the associate button tells the user and what it leaves behind, through the
// real program under Wine: for each row of typed fields, the box (or none) with its title, the
// final status, the whole classes root's difference, and the icon cache file and stored copy.
// Keys the program may not change are the fault tests' rows (tests/faults).
#include <windows.h>

#include <gtest/gtest.h>
#include <shellapi.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "base/win32_handles.h"
#include "icons/win32_icon_extraction.h"
#include "icon_oracles.h"
#include "program_driver.h"
#include "program_texts.h"
#include "registry_scratch.h"
#include "registry_snapshot.h"
#include "scratch_files.h"
#include "screen_pixels.h"

// The program file the tests drive: the one built with the tests, or the release build's.
#ifndef HEMU_TESTED_PROGRAM_FILE
#define HEMU_TESTED_PROGRAM_FILE HEMU_PROGRAM_FILE
#endif

namespace hemu {
namespace {

using namespace testkit;  // the driver, the window's children by name, the texts
using Lines = std::set<std::string>;

constexpr char kDescription[] = "禾木测试文档";
// The euro sign is one byte, 0x80, in code page 936; a lead byte followed by "\" or "|".
constexpr char kEuro[] = "\x80";
const std::string kTrailBackslash = std::string("\x95") + "\x5c";
const std::string kTrailBar = std::string("\x81") + "\x7c";

std::string notepad() {
  return testkit::windows_folder() + "notepad.exe";
}

std::string shell32() {
  return testkit::windows_folder() + "system32\\shell32.dll";
}

// The running test program: a module with no icon of its own.
std::string this_program() {
  char path[MAX_PATH] = "";
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  return std::string(path, length);
}

// What the icon part of a row expects.
enum class IconRoad {
  untouched,  // no capture and no copy: a refusal, or a removal
  stored,     // one new cache file, captured from icon_source, copied into the store
  nothing,    // the capture wrote nothing, so there is nothing to copy
};

// One row: the fields typed, what the registry held before, and what must show and change.
struct Row {
  std::string program = notepad(), extensions, icon, description = kDescription, association;
  std::string box;     // the box's text; empty: no box
  std::string status;  // the status once the press has ended
  Lines differences;   // of the whole classes root
  IconRoad icon_road = IconRoad::stored;
  std::string icon_source = notepad();
  std::string class_name;         // whose DefaultIcon names the stored copy, when it was written
  std::vector<std::string> made;  // keys the row makes or may make

  std::string scratch(const std::string& stem) {
    made.push_back(scratch_name(stem));
    return made.back();
  }
  // The lines of a key that appeared with these values.
  void added(const std::string& key, std::initializer_list<std::string> values = {""}) {
    differences.insert("+HKCR\\" + key);
    for (const std::string& value : values)
      differences.insert("+HKCR\\" + key + "|" + value);
  }
  // The lines of a whole association written under a class name that names one key.
  void associated(const std::string& cls, const std::vector<std::string>& extension_keys) {
    added(cls, {"", "EditFlags"});
    added(cls + "\\Shell", {});
    added(cls + "\\Shell\\Open", {});
    added(cls + "\\Shell\\Open\\Command");
    added(cls + "\\DefaultIcon");
    for (const std::string& key : extension_keys)
      added(key);
    class_name = cls;
    status = kAssociated;
  }
  void refused() {
    box = kBadClassNameBox;
    status = kBadClassName;
    icon_road = IconRoad::untouched;
  }
};

using Arrange = void (*)(Row&);

struct Case {
  const char* what;
  Arrange arrange;
};

// Rows are named by what they show in the test's output.
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.what;
}

const Case kCases[] = {
    {"a 300-character association name: no class key, every extension still written",
     [](Row& r) {
       r.association = r.scratch("HemuLong");
       r.association += std::string(300 - r.association.size(), 'n');
       r.made.push_back(r.association);
       const std::string extension = r.scratch(".hemulong");
       r.extensions = extension.substr(1);
       r.added(extension);
       r.box = kRegistryFailedBox;
       r.status = kRegistryFailed;
     }},
    {"50 extensions with an empty association name: the class name is too long for a key",
     [](Row& r) {
       for (int i = 0; i < 50; ++i) {
         const std::string extension = r.scratch(".hemufifty");
         r.extensions += (i ? "|" : "") + extension.substr(1);
         r.added(extension);
       }
       r.made.push_back(r.extensions);
       r.box = kRegistryFailedBox;
       r.status = kRegistryFailed;
     }},
    {"the name \\ is refused before anything",
     [](Row& r) {
       r.association = "\\";
       r.extensions = r.scratch(".hemuslash").substr(1);
       r.refused();
     }},
    {"\\App is refused",
     [](Row& r) {
       r.association = "\\" + r.scratch("HemuApp");
       r.extensions = r.scratch(".hemuslash").substr(1);
       r.refused();
     }},
    {"App\\ is refused",
     [](Row& r) {
       r.association = r.scratch("HemuApp") + "\\";
       r.extensions = r.scratch(".hemuslash").substr(1);
       r.refused();
     }},
    {"A\\\\B is refused",
     [](Row& r) {
       r.association = r.scratch("HemuA") + "\\\\B";
       r.extensions = r.scratch(".hemuslash").substr(1);
       r.refused();
     }},
    {"App\\Doc names a nested key",
     [](Row& r) {
       const std::string app = r.scratch("HemuApp");
       r.association = app + "\\Doc";
       const std::string extension = r.scratch(".hemunested");
       r.extensions = extension.substr(1);
       r.added(app, {});
       r.associated(r.association, {extension});
     }},
    {"the name \x80 is one key of its own",
     [](Row& r) {
       r.association = kEuro;
       r.made.push_back(kEuro);
       const std::string extension = r.scratch(".hemueuro");
       r.extensions = extension.substr(1);
       r.associated(kEuro, {extension});
     }},
    {"a name ending in a character whose trail byte is \\",
     [](Row& r) {
       r.association = r.scratch("HemuTrail") + kTrailBackslash;
       r.made.push_back(r.association);
       const std::string extension = r.scratch(".hemutrail");
       r.extensions = extension.substr(1);
       r.associated(r.association, {extension});
     }},
    {"the extension list \x80|rtx has two members",
     [](Row& r) {
       r.association = r.scratch("HemuEuroList");
       r.extensions = std::string(kEuro) + "|rtx";
       r.made.push_back(std::string(".") + kEuro);
       r.made.push_back(".rtx");
       r.associated(r.association, {std::string(".") + kEuro, ".rtx"});
     }},
    {"an extension with a character whose trail byte is | is one member",
     [](Row& r) {
       r.association = r.scratch("HemuBarList");
       const std::string extension = r.scratch(".hemubar") + kTrailBar + "z";
       r.made.push_back(extension);
       r.extensions = extension.substr(1);
       r.associated(r.association, {extension});
     }},
    {"the typed road with an empty icon path takes the program's own icon",
     [](Row& r) {
       r.association = r.scratch("HemuTyped");
       const std::string extension = r.scratch(".hemutyped");
       r.extensions = extension.substr(1);
       r.associated(r.association, {extension});
     }},
    {"the typed road with shell32.dll typed as the icon path",
     [](Row& r) {
       r.icon = "shell32.dll";
       r.icon_source = shell32();
       r.association = r.scratch("HemuTypedDll");
       const std::string extension = r.scratch(".hemutypeddll");
       r.extensions = extension.substr(1);
       r.associated(r.association, {extension});
     }},
    {"the typed road with a program that has no icon fails at the copy",
     [](Row& r) {
       r.program = this_program();
       r.association = r.scratch("HemuNoIcon");
       r.extensions = r.scratch(".hemunoicon").substr(1);
       r.box = kCopyFailedBox;
       r.status = kCopyFailedStatus;
       r.icon_road = IconRoad::nothing;
     }},
    {"a removal whose class has another verb keeps Shell and the class key, and says done",
     [](Row& r) {
       r.program.clear();
       const std::string cls = r.scratch("HemuVerbs");
       const std::string extension = r.scratch(".hemuverbs");
       put_raw_value(extension, "", REG_SZ, text_bytes(cls));
       put_raw_value(cls, "", REG_SZ, text_bytes("Verbs"));
       put_raw_value(cls + "\\Shell\\Open\\Command", "", REG_SZ, text_bytes("open.exe"));
       put_raw_value(cls + "\\Shell\\Print\\Command", "", REG_SZ, text_bytes("print.exe"));
       put_raw_value(cls + "\\DefaultIcon", "", REG_SZ, text_bytes("x.ico,0"));
       r.extensions = extension.substr(1);
       r.differences = {"-HKCR\\" + cls + "\\DefaultIcon", "-HKCR\\" + cls + "\\Shell\\Open",
                        "-HKCR\\" + cls + "\\Shell\\Open\\Command", "~HKCR\\" + extension + "|"};
       r.status = kRemoved;
       r.icon_road = IconRoad::untouched;
     }},
    {"a removal whose class name is too long for a key empties the entry and says done",
     [](Row& r) {
       r.program.clear();
       const std::string cls = r.scratch("HemuTooLong") + std::string(300, 'n');
       const std::string extension = r.scratch(".hemutoolong");
       put_raw_value(extension, "", REG_SZ, text_bytes(cls));
       r.extensions = extension.substr(1);
       r.differences = {"~HKCR\\" + extension + "|"};
       r.status = kRemoved;
       r.icon_road = IconRoad::untouched;
     }},
    {"a removal whose class is not there empties the entry and says done",
     [](Row& r) {
       r.program.clear();
       const std::string cls = r.scratch("HemuGone");
       const std::string extension = r.scratch(".hemugone");
       put_raw_value(extension, "", REG_SZ, text_bytes(cls));
       r.extensions = extension.substr(1);
       r.differences = {"~HKCR\\" + extension + "|"};
       r.status = kRemoved;
       r.icon_road = IconRoad::untouched;
     }},
};

class Outcomes : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(program.ready()) << "the program's window did not show"; }

  // Presses the associate button and waits for the command to end with the final status,
  // answering its box on the way. Gives the box's title and text, and the status it came with.
  struct Shown {
    std::string box_title, box_text, status_with_box;
  };
  Shown press(const std::string& final_status) {
    Shown shown;
    program.click(按钮3);
    if (HWND box = program.wait_for_box_or_status(final_status)) {
      shown.box_title = program.text(box);
      shown.box_text = DrivenProgram::message_box_text(box);
      shown.status_with_box = program.status();
      DrivenProgram::dismiss(box);
    }
    wait_until([&] { return program.status() == final_status; });
    // The program answers a sent message only back in its message loop: the command has ended,
    // its notification included.
    program.answers(15000);
    return shown;
  }

  // What the test makes goes after the program has ended.
  ScratchKeys keys;
  ScratchFiles files;
  NewCacheFiles cache_files;
  DrivenProgram program{HEMU_TESTED_PROGRAM_FILE};
};

// Copies only: the store also holds the folder of restore files, which every press may make.
std::set<std::string> stored_copies() {
  return file_names(testkit::store_folder(), "*");
}

// Each row in a program of its own, so that no row's capture serves another.
class OutcomeTable : public Outcomes, public ::testing::WithParamInterface<Case> {};

TEST_P(OutcomeTable, ShowsAndLeavesExactlyItsOutcome) {
  SCOPED_TRACE(GetParam().what);
  Row row;
  GetParam().arrange(row);
  for (const std::string& key : row.made)
    keys.add(key);
  program.set_field(编辑框_程序路径, row.program);
  program.set_field(编辑框_后缀名, row.extensions);
  program.set_field(编辑框_图标路径, row.icon);
  program.set_field(编辑框_文件类型, row.description);
  program.set_field(编辑框_关联名, row.association);
  ASSERT_EQ(program.field(编辑框_关联名), row.association);
  ASSERT_EQ(program.field(编辑框_后缀名), row.extensions);
  const RegistrySnapshot before = take_classes_snapshot();
  const std::set<std::string> stored_before = stored_copies();

  const Shown shown = press(row.status);

  EXPECT_EQ(shown.box_text, row.box);
  if (!row.box.empty()) {
    EXPECT_EQ(shown.box_title, kCaption);
    EXPECT_NE(shown.status_with_box, row.status) << "the status came before the box";
  }
  EXPECT_EQ(program.status(), row.status);
  EXPECT_EQ(classes_differences(before, take_classes_snapshot()), row.differences);

  const std::set<std::string> captured = cache_files.names();
  switch (row.icon_road) {
    case IconRoad::untouched:
      EXPECT_TRUE(captured.empty()) << "a cache file was written";
      EXPECT_EQ(stored_copies(), stored_before);
      break;
    case IconRoad::nothing:
      EXPECT_TRUE(captured.empty()) << "the capture wrote a file";
      EXPECT_EQ(stored_copies(), stored_before);
      EXPECT_FALSE(program.preview_shows_something());
      break;
    case IconRoad::stored: {
      ASSERT_EQ(captured.size(), 1u);
      const std::string name = *captured.begin();
      const Bytes icon = read_bytes(testkit::cache_folder() + name);
      ASSERT_FALSE(icon.empty());
      EXPECT_EQ(icon, browse_capture_of(row.icon_source)) << "not the browse's capture";
      EXPECT_EQ(read_bytes(testkit::store_folder() + name), icon);
      EXPECT_TRUE(wait_until([&] { return program.preview_shows_something(); }));
      if (key_exists(row.class_name + "\\DefaultIcon")) {
        EXPECT_EQ(raw_value(row.class_name + "\\DefaultIcon", ""),
                  (RegistryValue{REG_SZ, text_bytes(testkit::store_folder() + name + ",0")}));
      }
      break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, OutcomeTable, ::testing::ValuesIn(kCases));

// A press whose restore file cannot be saved (a file stands where its folder goes) changes
// nothing in the registry; its icon was stored first. Its box, then its status.
TEST_F(Outcomes, ARestoreFileThatCannotBeSavedStopsThePressBeforeTheRegistry) {
  const FolderPresent store(testkit::store_folder());
  ASSERT_TRUE(store.ok()) << "no store folder";
  const std::string folder = testkit::store_folder() + "RegBackup";
  const MovedAside blocked(folder);
  ASSERT_TRUE(blocked.ok()) << "could not move " << folder << " aside";
  ScratchFiles blocking;  // goes first, so that the folder can come back
  ASSERT_TRUE(write_bytes(blocking.add(folder), {})) << "could not block " << folder;

  const std::string cls = keys.add(scratch_name("HemuNoBackup"));
  const std::string extension = keys.add("." + scratch_name("hemunobackup")).substr(1);
  program.set_field(编辑框_程序路径, notepad());
  program.set_field(编辑框_后缀名, extension);
  program.set_field(编辑框_关联名, cls);
  const RegistrySnapshot before = take_classes_snapshot();
  const std::set<std::string> stored_before = stored_copies();

  const Shown shown = press(kBackupFailed);

  EXPECT_EQ(shown.box_title, kCaption);
  EXPECT_EQ(shown.box_text, kBackupFailedBox);
  EXPECT_NE(shown.status_with_box, kBackupFailed) << "the status came before the box";
  EXPECT_EQ(classes_differences(before, take_classes_snapshot()), Lines{});
  const std::set<std::string> captured = cache_files.names();
  ASSERT_EQ(captured.size(), 1u) << "the typed press captures its icon before the registry";
  std::set<std::string> stored_after = stored_before;
  stored_after.insert(*captured.begin());
  EXPECT_EQ(stored_copies(), stored_after);
}

// Draws the icon at the large icon size onto a plain background, read back as pixels.
Pixels drawn_pixels(HICON icon, COLORREF background) {
  const int side = GetSystemMetrics(SM_CXICON);
  Picture picture(side, side);
  const UniqueBrush brush(CreateSolidBrush(background));
  const RECT all{0, 0, side, side};
  FillRect(picture.dc(), &all, brush.get());
  DrawIconEx(picture.dc(), 0, 0, icon, side, side, 0, nullptr, DI_NORMAL);
  return picture.pixels();
}

// The typed road as a real client sees it: the shell opens a file of the new type with the
// typed program, and shows it with the icon the press stored.
TEST_F(Outcomes, TheShellOpensTheNewTypeWithTheTypedProgramAndShowsTheStoredIcon) {
  const std::string cls = keys.add(scratch_name("HemuClient"));
  // The shell takes an extension of up to 20 characters (Wine's looks no further): the scratch
  // name loses digits of its process number to fit, and keeps its time and count.
  std::string extension = scratch_name("hc");
  if (extension.size() > 20)
    extension.erase(2, extension.size() - 20);
  keys.add("." + extension);
  program.set_field(编辑框_程序路径, notepad());
  program.set_field(编辑框_后缀名, extension);
  program.set_field(编辑框_文件类型, kDescription);
  program.set_field(编辑框_关联名, cls);
  const Shown shown = press(kAssociated);
  ASSERT_EQ(shown.box_text, "");
  ASSERT_EQ(program.status(), kAssociated);
  const std::set<std::string> captured = cache_files.names();
  ASSERT_EQ(captured.size(), 1u);
  const std::string stored = testkit::store_folder() + *captured.begin();

  const std::string document =
      files.add(testkit::cache_folder() + scratch_name("HemuClientDoc") + "." + extension);
  ASSERT_TRUE(write_file(document, "opened through the shell\r\n"));

  // The shell's icon for the document is the stored copy's.
  SHFILEINFOA info{};
  ASSERT_NE(SHGetFileInfoA(document.c_str(), 0, &info, sizeof(info), SHGFI_ICON | SHGFI_LARGEICON),
            0u);
  ASSERT_NE(info.hIcon, nullptr);
  const int side = GetSystemMetrics(SM_CXICON);
  const HICON stored_icon = static_cast<HICON>(
      LoadImageA(nullptr, stored.c_str(), IMAGE_ICON, side, side, LR_LOADFROMFILE));
  ASSERT_NE(stored_icon, nullptr);
  for (COLORREF background : {RGB(255, 255, 255), RGB(0, 0, 0)})
    EXPECT_EQ(drawn_pixels(info.hIcon, background), drawn_pixels(stored_icon, background));
  // The comparison can tell icons apart: a file of a type nobody associated looks otherwise.
  const std::string plain = testkit::cache_folder() + scratch_name("HemuClientPlain") + ".hemunone";
  SHFILEINFOA other{};
  SHGetFileInfoA(plain.c_str(), FILE_ATTRIBUTE_NORMAL, &other, sizeof(other),
                 SHGFI_ICON | SHGFI_LARGEICON | SHGFI_USEFILEATTRIBUTES);
  ASSERT_NE(other.hIcon, nullptr);
  EXPECT_NE(drawn_pixels(other.hIcon, RGB(255, 255, 255)),
            drawn_pixels(stored_icon, RGB(255, 255, 255)));
  DestroyIcon(other.hIcon);
  DestroyIcon(info.hIcon);
  DestroyIcon(stored_icon);

  // Opening the document runs the typed program with it.
  SHELLEXECUTEINFOA open{};
  open.cbSize = sizeof(open);
  open.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  open.lpVerb = "open";
  open.lpFile = document.c_str();
  open.nShow = SW_SHOWNORMAL;
  ASSERT_TRUE(ShellExecuteExA(&open)) << GetLastError();
  ASSERT_NE(open.hProcess, nullptr);
  const std::string name = document.substr(document.rfind('\\') + 1);
  HWND editor = nullptr;
  EXPECT_TRUE(wait_until([&] {
    editor = find_top_level_window(GetProcessId(open.hProcess), "Notepad");
    return editor && program.text(editor).find(name) != std::string::npos;
  })) << (editor ? program.text(editor) : "no notepad window");
  TerminateProcess(open.hProcess, 0);
  WaitForSingleObject(open.hProcess, 5000);
  CloseHandle(open.hProcess);
}

}  // namespace
}  // namespace hemu
