// The association command's steps and their order, against recording services.
#include "assoc/association.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "recording_services.h"
#include "recording_toolkit.h"

namespace hemu {
namespace {

using testkit::FatalErrorRaised;
using testkit::MessageBoxShown;
using Strings = std::vector<std::string>;

class AssociationCommand : public ::testing::Test {
 protected:
  AssociationCommand() {
    toolkit.fields[Control::编辑框_程序路径] = "C:\\Windows\\notepad.exe";
    toolkit.fields[Control::编辑框_后缀名] = "txt|ini";
    toolkit.fields[Control::编辑框_文件类型] = "Text Document";
    toolkit.fields[Control::编辑框_关联名] = "Notepad++ Document";
    icon.replace("C:\\WINDOWS\\Temp\\Cache4071010368.ico");
  }
  void press() { run_association_command(services); }

  testkit::RecordingToolkit toolkit;
  testkit::RecordingRegistry registry;
  testkit::RecordingFiles files;
  testkit::RecordingShell shell;
  CachedIconPath icon;
  testkit::RecordingCaptureStep capture{icon, toolkit.events};
  testkit::RecordingRestore restore;
  AssociationServices services{toolkit, registry, files, shell, icon, capture, restore};
};

const MessageBoxShown kCopyFailed{"保存关联图标失败！请检查程序是否拥有相关权限", 16,
                                  "禾木文件关联修改器 v1.0"};
const MessageBoxShown kRegistryFailed{"写入注册表失败！请检查程序是否拥有相关权限", 16,
                                      "禾木文件关联修改器 v1.0"};
const MessageBoxShown kRemovalFailed{"取消关联失败！请检查程序是否拥有相关权限", 16,
                                     "禾木文件关联修改器 v1.0"};

TEST_F(AssociationCommand, WritesTheAssociationInItsOrder) {
  press();
  EXPECT_EQ(toolkit.reads, (std::vector<Control>{Control::编辑框_后缀名, Control::编辑框_程序路径,
                                                 Control::编辑框_后缀名, Control::编辑框_文件类型,
                                                 Control::编辑框_关联名}));
  EXPECT_EQ(files.calls, (Strings{"mkdir C:\\WINDOWS\\QVFileRel",
                                  "copy C:\\WINDOWS\\Temp\\Cache4071010368.ico -> "
                                  "C:\\WINDOWS\\QVFileRel\\Cache4071010368.ico"}));
  EXPECT_EQ(registry.calls, (Strings{
                                "write_text Notepad++ Document\\ = Text Document",
                                "write_integer Notepad++ Document\\EditFlags = 2",
                                "write_text Notepad++ Document\\Shell\\Open\\Command\\ = "
                                "\"C:\\Windows\\notepad.exe\" \"%1\"",
                                "write_text Notepad++ Document\\DefaultIcon\\ = "
                                "C:\\WINDOWS\\QVFileRel\\Cache4071010368.ico,0",
                                "write_text .txt\\ = Notepad++ Document",
                                "write_text .ini\\ = Notepad++ Document",
                            }));
  EXPECT_EQ(toolkit.statuses, (Strings{"正在保存文件图标...", "正在关联...", "文件关联完毕"}));
  EXPECT_TRUE(toolkit.boxes.empty());
  EXPECT_EQ(shell.notifications, 1);
  EXPECT_EQ(icon.text(), "C:\\WINDOWS\\Temp\\Cache4071010368.ico");
}

TEST_F(AssociationCommand, EmptyExtensionFieldShowsOnlyTheBox) {
  toolkit.fields[Control::编辑框_后缀名] = "";
  press();
  EXPECT_EQ(toolkit.boxes,
            (std::vector<MessageBoxShown>{{"你还没有填写后缀名", 16, "禾木文件关联修改器 v1.0"}}));
  EXPECT_EQ(toolkit.reads, (std::vector<Control>{Control::编辑框_后缀名}));
  EXPECT_TRUE(toolkit.statuses.empty());
  EXPECT_TRUE(files.calls.empty());
  EXPECT_TRUE(registry.calls.empty());
  EXPECT_EQ(shell.notifications, 0);
}

TEST_F(AssociationCommand, BlankTextsAreNotEmpty) {
  toolkit.fields[Control::编辑框_后缀名] = " ";
  toolkit.fields[Control::编辑框_关联名] = " ";
  press();
  EXPECT_TRUE(toolkit.boxes.empty());
  ASSERT_EQ(registry.calls.size(), 5u);
  EXPECT_EQ(registry.calls[0], "write_text  \\ = Text Document");
  EXPECT_EQ(registry.calls[4], "write_text . \\ =  ");
}

TEST_F(AssociationCommand, EmptyAssociationNameUsesTheWholeExtensionText) {
  toolkit.fields[Control::编辑框_关联名] = "";
  toolkit.fields[Control::编辑框_文件类型] = "";
  press();
  EXPECT_EQ(registry.calls.front(), "write_text txt|ini\\ = ");
  EXPECT_EQ(registry.calls[4], "write_text .txt\\ = txt|ini");
  EXPECT_EQ(registry.calls[5], "write_text .ini\\ = txt|ini");
  EXPECT_EQ(toolkit.fields[Control::编辑框_关联名], "");
}

TEST_F(AssociationCommand, ExtensionMembersAreUsedAsSplit) {
  toolkit.fields[Control::编辑框_后缀名] = ".txt||a\\b";
  press();
  ASSERT_EQ(registry.calls.size(), 7u);
  EXPECT_EQ(registry.calls[4], "write_text ..txt\\ = Notepad++ Document");
  EXPECT_EQ(registry.calls[5], "write_text .\\ = Notepad++ Document");
  EXPECT_EQ(registry.calls[6], "write_text .a\\b\\ = Notepad++ Document");
}

TEST_F(AssociationCommand, FailedCopyShowsBoxThenStatusAndWritesNothing) {
  files.copy_succeeds = false;
  press();
  EXPECT_EQ(toolkit.events, (Strings{"status:正在保存文件图标...", "box:" + kCopyFailed.text,
                                     "status:保存关联图标失败"}));
  EXPECT_EQ(toolkit.boxes, (std::vector<MessageBoxShown>{kCopyFailed}));
  EXPECT_TRUE(registry.calls.empty());
  EXPECT_EQ(shell.notifications, 0);
}

TEST_F(AssociationCommand, CachedPathWithoutANameFailsLikeACopyWithoutCopying) {
  icon.replace("\\");
  press();
  EXPECT_EQ(toolkit.boxes, (std::vector<MessageBoxShown>{kCopyFailed}));
  EXPECT_EQ(toolkit.statuses.back(), "保存关联图标失败");
  EXPECT_EQ(files.calls, (Strings{"mkdir C:\\WINDOWS\\QVFileRel"}));
  EXPECT_TRUE(capture.sources.empty());
  EXPECT_TRUE(registry.calls.empty());
  EXPECT_EQ(shell.notifications, 0);
}

// The road the help text describes: paths typed, no "..." button used. The press captures the
// icon itself, from the icon path when one is typed and otherwise from the program, before the
// copy; the copy then takes the file that capture named.
TEST_F(AssociationCommand, PressBeforeAnyBrowseCapturesTheIconFirst) {
  struct Case {
    const char* icon_field;
    const char* source;
  };
  const Case cases[] = {
      {"", "C:\\Windows\\notepad.exe"},
      {"shell32.dll", "shell32.dll"},
      {" ", " "},  // blanks are not empty
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.icon_field);
    testkit::RecordingToolkit typed;
    typed.fields = toolkit.fields;
    typed.fields[Control::编辑框_图标路径] = c.icon_field;
    testkit::RecordingFiles fresh_files;
    testkit::RecordingRegistry fresh_registry;
    CachedIconPath none;
    testkit::RecordingCaptureStep step{none, typed.events};
    AssociationServices s{typed, fresh_registry, fresh_files, shell, none, step, restore};
    run_association_command(s);

    EXPECT_EQ(typed.reads,
              (std::vector<Control>{Control::编辑框_后缀名, Control::编辑框_程序路径,
                                    Control::编辑框_后缀名, Control::编辑框_文件类型,
                                    Control::编辑框_关联名, Control::编辑框_图标路径}));
    EXPECT_EQ(typed.events,
              (Strings{"capture " + std::string(c.source), "status:正在保存文件图标...",
                       "status:正在关联...", "status:文件关联完毕"}));
    EXPECT_EQ(fresh_files.calls, (Strings{"mkdir C:\\WINDOWS\\QVFileRel",
                                          "copy C:\\WINDOWS\\Temp\\Cache1234567890.ico -> "
                                          "C:\\WINDOWS\\QVFileRel\\Cache1234567890.ico"}));
    ASSERT_EQ(fresh_registry.calls.size(), 6u);
    EXPECT_EQ(fresh_registry.calls[3],
              "write_text Notepad++ Document\\DefaultIcon\\ = "
              "C:\\WINDOWS\\QVFileRel\\Cache1234567890.ico,0");
    EXPECT_EQ(none.text(), "C:\\WINDOWS\\Temp\\Cache1234567890.ico");
  }
}

TEST_F(AssociationCommand, CaptureThatWritesNothingFailsAtTheCopy) {
  icon.release();
  files.copy_succeeds = false;  // the capture's cache file is not there
  press();
  EXPECT_EQ(capture.sources, (Strings{"C:\\Windows\\notepad.exe"}));
  EXPECT_EQ(toolkit.events,
            (Strings{"capture C:\\Windows\\notepad.exe", "status:正在保存文件图标...",
                     "box:" + kCopyFailed.text, "status:保存关联图标失败"}));
  EXPECT_TRUE(registry.calls.empty());
  EXPECT_EQ(shell.notifications, 0);
}

// The icon a browse captured is the one associated, whatever the icon path field says now.
TEST_F(AssociationCommand, AfterABrowseTheCapturedIconIsUsedAsItIs) {
  toolkit.fields[Control::编辑框_图标路径] = "C:\\other.ico";
  press();
  EXPECT_TRUE(capture.sources.empty());
  EXPECT_EQ(std::count(toolkit.reads.begin(), toolkit.reads.end(), Control::编辑框_图标路径), 0);
  EXPECT_EQ(files.calls[1],
            "copy C:\\WINDOWS\\Temp\\Cache4071010368.ico -> "
            "C:\\WINDOWS\\QVFileRel\\Cache4071010368.ico");
}

// Any write that fails is reported once, after every write was tried; the shell still hears of
// the ones that took.
TEST_F(AssociationCommand, FailedRegistryWritesAreReportedAfterAllWereTried) {
  const char* const refused[] = {
      "Notepad++ Document\\",
      "Notepad++ Document\\EditFlags",
      "Notepad++ Document\\Shell\\Open\\Command\\",
      "Notepad++ Document\\DefaultIcon\\",
      ".txt\\",
      ".ini\\",
  };
  for (const char* path : refused) {
    SCOPED_TRACE(path);
    testkit::RecordingToolkit fresh_toolkit;
    fresh_toolkit.fields = toolkit.fields;
    testkit::RecordingRegistry failing;
    failing.refused_writes = {path};
    testkit::RecordingShell fresh_shell;
    AssociationServices s{fresh_toolkit, failing, files, fresh_shell, icon, capture, restore};
    run_association_command(s);
    EXPECT_EQ(failing.calls.size(), 6u);
    EXPECT_EQ(fresh_toolkit.events,
              (Strings{"status:正在保存文件图标...", "status:正在关联...",
                       "box:" + kRegistryFailed.text, "status:写入注册表失败"}));
    EXPECT_EQ(fresh_toolkit.boxes, (std::vector<MessageBoxShown>{kRegistryFailed}));
    EXPECT_EQ(fresh_shell.notifications, 1);
  }
}

// A class name with an empty key name in it would put entries at the top of the classes root.
// It is refused before anything happens: no capture, no copy, no write, no notification.
TEST_F(AssociationCommand, ClassNamesWithAnEmptyKeyNameAreRefusedBeforeAnything) {
  struct Case {
    const char* association_name;
    const char* extension_text;  // the class name when the association name is empty
  };
  const Case cases[] = {
      {"\\", "txt"},
      {"\\App", "txt"},
      {"App\\", "txt"},
      {"A\\\\B", "txt"},
      {"\\\\", "txt"},
      {"", "txt\\"},
      {"", "\\txt"},
      {"", "a\\\\b|c"},
      {"\x80\\", "txt"},  // the euro sign stands alone: its backslash ends the name
      // Half a character at the end would take the following backslash as its second byte.
      {"App\xb1", "txt"},
      {"", "txt\xb1"},
      {"App", "txt|\xb1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.association_name + std::string(" / ") + c.extension_text);
    testkit::RecordingToolkit fresh_toolkit;
    fresh_toolkit.fields = toolkit.fields;
    fresh_toolkit.fields[Control::编辑框_关联名] = c.association_name;
    fresh_toolkit.fields[Control::编辑框_后缀名] = c.extension_text;
    testkit::RecordingFiles fresh_files;
    testkit::RecordingRegistry fresh_registry;
    testkit::RecordingShell fresh_shell;
    CachedIconPath none;
    testkit::RecordingCaptureStep step{none, fresh_toolkit.events};
    AssociationServices s{fresh_toolkit, fresh_registry, fresh_files, fresh_shell,
                          none,          step,           restore};
    run_association_command(s);
    EXPECT_EQ(fresh_toolkit.events,
              (Strings{"box:" + kRegistryFailed.text, "status:写入注册表失败"}));
    EXPECT_EQ(fresh_toolkit.boxes, (std::vector<MessageBoxShown>{kRegistryFailed}));
    EXPECT_TRUE(fresh_files.calls.empty());
    EXPECT_TRUE(fresh_registry.calls.empty());
    EXPECT_EQ(fresh_shell.notifications, 0);
  }
}

TEST_F(AssociationCommand, NestedAndTwoByteClassNamesAreWrittenAsGiven) {
  const std::string names[] = {
      "App\\Doc",
      "\x80",                         // the euro sign alone
      std::string("x\x95") + "\x5c",  // a two-byte character whose trail byte is "\"
      std::string("\x95") + "\x5c\\y",
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    testkit::RecordingToolkit fresh_toolkit;
    fresh_toolkit.fields = toolkit.fields;
    fresh_toolkit.fields[Control::编辑框_关联名] = name;
    testkit::RecordingRegistry fresh_registry;
    AssociationServices s{fresh_toolkit, fresh_registry, files, shell, icon, capture, restore};
    run_association_command(s);
    ASSERT_EQ(fresh_registry.calls.size(), 6u);
    EXPECT_EQ(fresh_registry.calls[0], "write_text " + name + "\\ = Text Document");
    EXPECT_EQ(fresh_registry.calls[5], "write_text .ini\\ = " + name);
    EXPECT_EQ(fresh_toolkit.statuses.back(), "文件关联完毕");
  }
}

TEST_F(AssociationCommand, StoredCopyNameIsTheLastPieceOfTheCachedPath) {
  icon.replace("D:\\icons\\set\\");
  files.folder = "";  // no Windows directory: paths relative to the current folder
  press();
  EXPECT_EQ(files.calls, (Strings{"mkdir QVFileRel", "copy D:\\icons\\set\\ -> QVFileRel\\set"}));
  EXPECT_EQ(registry.calls[3], "write_text Notepad++ Document\\DefaultIcon\\ = QVFileRel\\set,0");
}

TEST_F(AssociationCommand, UnbindableShellFunctionIsAFatalError) {
  shell.bindable = false;
  try {
    press();
    FAIL() << "the command returned";
  } catch (const FatalErrorRaised& e) {
    EXPECT_STREQ(e.what(), "无法找到指定DLL库文件“shell32”中的输出命令“SHChangeNotify”");
    EXPECT_EQ(e.code, 0);
  }
  EXPECT_EQ(toolkit.statuses.back(), "文件关联完毕");
  EXPECT_EQ(registry.calls.size(), 6u);
}

TEST_F(AssociationCommand, TenThousandExtensionsEachGetTheirEntry) {
  std::string text;
  for (int i = 0; i < 10000; ++i)
    text += (i ? "|" : "") + std::string("x") + std::to_string(i);
  toolkit.fields[Control::编辑框_后缀名] = text;
  press();
  ASSERT_EQ(registry.calls.size(), 4u + 10000u);
  EXPECT_EQ(registry.calls.back(), "write_text .x9999\\ = Notepad++ Document");
  EXPECT_EQ(shell.notifications, 1);
}

const MessageBoxShown kBackupFailed{"保存注册表备份失败！请检查程序是否拥有相关权限", 16,
                                    "禾木文件关联修改器 v1.0"};

// The restore file is saved before anything else a press does: before the icon is captured or
// stored and before the first write.
TEST_F(AssociationCommand, SavesTheRestoreFileFirst) {
  restore.events = &toolkit.events;
  icon.release();  // the typed road: the press captures too
  press();
  ASSERT_EQ(restore.plans.size(), 1u);
  EXPECT_EQ(restore.plans[0].keys().size(),
            7u);  // class, Shell, Open, Command, DefaultIcon, 2 exts
  EXPECT_EQ(toolkit.events,
            (Strings{"restore", "capture C:\\Windows\\notepad.exe", "status:正在保存文件图标...",
                     "status:正在关联...", "status:文件关联完毕"}));
}

TEST_F(AssociationCommand, ARestoreFileThatCannotBeSavedStopsThePressBeforeAnything) {
  restore.succeeds = false;
  restore.events = &toolkit.events;
  icon.release();
  press();
  EXPECT_EQ(toolkit.events,
            (Strings{"restore", "box:" + kBackupFailed.text, "status:保存注册表备份失败"}));
  EXPECT_EQ(toolkit.boxes, (std::vector<MessageBoxShown>{kBackupFailed}));
  EXPECT_TRUE(capture.sources.empty());
  EXPECT_TRUE(files.calls.empty());
  EXPECT_TRUE(registry.calls.empty());
  EXPECT_EQ(shell.notifications, 0);
}

TEST_F(AssociationCommand, ARefusedClassNameSavesNoRestoreFile) {
  toolkit.fields[Control::编辑框_关联名] = "\\App";
  press();
  EXPECT_TRUE(restore.plans.empty());
  EXPECT_EQ(toolkit.boxes, (std::vector<MessageBoxShown>{kRegistryFailed}));
}

TEST(OpenCommand, QuotesTheProgramPathAsTyped) {
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\Windows\\notepad.exe", "\"C:\\Windows\\notepad.exe\" \"%1\""},
      {"C:\\Program Files\\a b.exe", "\"C:\\Program Files\\a b.exe\" \"%1\""},
      {"\"C:\\x.exe\"", "\"\"C:\\x.exe\"\" \"%1\""},
      {" ", "\" \" \"%1\""},
  };
  for (const auto& [path, command] : cases) {
    EXPECT_EQ(open_command(path), command);
    EXPECT_EQ(open_command(path).size(), path.size() + 7);
  }
}

class AssociationRemoval : public AssociationCommand {
 protected:
  AssociationRemoval() { toolkit.fields[Control::编辑框_程序路径] = ""; }
};

TEST_F(AssociationRemoval, HandlesEachMemberCompletelyInListOrder) {
  registry.texts[".txt\\"] = "txtfile";
  registry.texts[".ini\\"] = "inifile";
  press();
  EXPECT_EQ(registry.calls, (Strings{
                                // The restore file's plan reads the classes first.
                                "read_text .txt\\",
                                "read_text .ini\\",
                                "read_text .txt\\",
                                "delete_item \\txtfile\\DefaultIcon",
                                "delete_item \\txtfile\\Shell\\Open\\Command",
                                "delete_item \\txtfile\\Shell\\Open",
                                "delete_item \\txtfile\\Shell",
                                "delete_item \\txtfile",
                                "write_text .txt\\ = ",
                                "read_text .ini\\",
                                "delete_item \\inifile\\DefaultIcon",
                                "delete_item \\inifile\\Shell\\Open\\Command",
                                "delete_item \\inifile\\Shell\\Open",
                                "delete_item \\inifile\\Shell",
                                "delete_item \\inifile",
                                "write_text .ini\\ = ",
                            }));
  EXPECT_EQ(toolkit.statuses, (Strings{"正在取消关联...", "取消关联成功"}));
  EXPECT_TRUE(files.calls.empty());
  EXPECT_TRUE(toolkit.boxes.empty());
  EXPECT_EQ(shell.notifications, 1);
}

TEST_F(AssociationRemoval, ClassLessExtensionsNameNothingAtTheTopOfTheRoot) {
  toolkit.fields[Control::编辑框_后缀名] = "none|slash|lead|trail|double";
  registry.texts[".slash\\"] = "\\\\";
  registry.texts[".lead\\"] = "\\Shell";
  registry.texts[".trail\\"] = "Shell\\";
  registry.texts[".double\\"] = "a\\\\b";
  registry.texts[".half\\"] = "App\xb1";
  toolkit.fields[Control::编辑框_后缀名] += "|half";
  press();
  EXPECT_EQ(registry.calls,
            (Strings{"read_text .none\\", "read_text .slash\\", "read_text .lead\\",
                     "read_text .trail\\", "read_text .double\\", "read_text .half\\",
                     "read_text .none\\", "write_text .none\\ = ", "read_text .slash\\",
                     "write_text .slash\\ = ", "read_text .lead\\", "write_text .lead\\ = ",
                     "read_text .trail\\", "write_text .trail\\ = ", "read_text .double\\",
                     "write_text .double\\ = ", "read_text .half\\", "write_text .half\\ = "}));
  EXPECT_EQ(toolkit.statuses.back(), "取消关联成功");
  EXPECT_EQ(shell.notifications, 1);
}

// The last member may end in half a character: its entry's path would lose its backslash to
// that character and name a value of the root itself. It is left alone, and that is reported.
TEST_F(AssociationRemoval, AnExtensionEndingInHalfACharacterIsLeftAloneAndReported) {
  toolkit.fields[Control::编辑框_后缀名] = "txt|ini\xb1";
  registry.texts[".txt\\"] = "";
  press();
  EXPECT_EQ(registry.calls,
            (Strings{"read_text .txt\\", "read_text .txt\\", "write_text .txt\\ = "}));
  EXPECT_EQ(toolkit.events, (Strings{"status:正在取消关联...", "box:" + kRemovalFailed.text,
                                     "status:取消关联失败"}));
  EXPECT_EQ(shell.notifications, 1);
}

TEST_F(AssociationRemoval, SharedClassIsAskedForOncePerExtension) {
  registry.texts[".txt\\"] = "shared";
  registry.texts[".ini\\"] = "shared";
  press();
  EXPECT_EQ(std::count(registry.calls.begin(), registry.calls.end(), "delete_item \\shared"), 2);
}

// Not there, and kept by other subkeys, are what a removal expects; anything else that stays,
// and an extension entry that cannot be emptied, are reported once every member was handled.
TEST_F(AssociationRemoval, OnlyRealFailuresAreReported) {
  struct Case {
    const char* what;
    Deletion answer;  // for \\txtfile\\Shell
    bool refuse_extension_write;
    bool reported;
  };
  const Case cases[] = {
      {"deleted", Deletion::deleted, false, false},
      {"not there", Deletion::not_there, false, false},
      {"another verb", Deletion::has_subkeys, false, false},
      {"refused", Deletion::failed, false, true},
      {"entry not emptied", Deletion::deleted, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testkit::RecordingToolkit fresh_toolkit;
    fresh_toolkit.fields = toolkit.fields;
    testkit::RecordingRegistry fresh_registry;
    fresh_registry.texts[".txt\\"] = "txtfile";
    fresh_registry.texts[".ini\\"] = "inifile";
    fresh_registry.deletions["\\txtfile\\Shell"] = c.answer;
    if (c.refuse_extension_write)
      fresh_registry.refused_writes = {".txt\\"};
    testkit::RecordingShell fresh_shell;
    AssociationServices s{fresh_toolkit, fresh_registry, files,  fresh_shell,
                          icon,          capture,        restore};
    run_association_command(s);
    EXPECT_EQ(fresh_registry.calls.size(), 2u + 14u)
        << "every member is handled whatever happened, after the plan's two reads";
    const Strings done{"status:正在取消关联...", "status:取消关联成功"};
    const Strings failed{"status:正在取消关联...", "box:" + kRemovalFailed.text,
                         "status:取消关联失败"};
    EXPECT_EQ(fresh_toolkit.events, c.reported ? failed : done);
    EXPECT_EQ(fresh_shell.notifications, 1);
  }
}

TEST_F(AssociationRemoval, SavesTheRestoreFileBeforeTheFirstDeletion) {
  restore.events = &toolkit.events;
  registry.texts[".txt\\"] = "txtfile";
  press();
  ASSERT_EQ(restore.plans.size(), 1u);
  EXPECT_EQ(restore.plans[0].keys().front().path, "txtfile");
  EXPECT_EQ(toolkit.events, (Strings{"status:正在取消关联...", "restore", "status:取消关联成功"}));
  // Nothing but the plan's reads came before the file was saved.
  EXPECT_EQ(registry.calls[0], "read_text .txt\\");
  EXPECT_EQ(registry.calls[1], "read_text .ini\\");
}

TEST_F(AssociationRemoval, ARestoreFileThatCannotBeSavedStopsTheRemoval) {
  restore.succeeds = false;
  restore.events = &toolkit.events;
  registry.texts[".txt\\"] = "txtfile";
  press();
  EXPECT_EQ(toolkit.events, (Strings{"status:正在取消关联...", "restore",
                                     "box:" + kBackupFailed.text, "status:保存注册表备份失败"}));
  EXPECT_EQ(registry.calls, (Strings{"read_text .txt\\", "read_text .ini\\"}));
  EXPECT_EQ(shell.notifications, 0);
}

TEST_F(AssociationRemoval, UnbindableShellFunctionIsAFatalError) {
  shell.bindable = false;
  EXPECT_THROW(press(), FatalErrorRaised);
  EXPECT_EQ(toolkit.statuses.back(), "取消关联成功");
}

}  // namespace
}  // namespace hemu
