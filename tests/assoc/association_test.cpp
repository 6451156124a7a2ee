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
  AssociationServices services{toolkit, registry, files, shell, icon};
};

const MessageBoxShown kCopyFailed{"保存关联图标失败！请检查程序是否拥有相关权限", 16,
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

TEST_F(AssociationCommand, NoExtractedIconFailsLikeACopyWithoutCopying) {
  for (const char* cached : {"", "\\"}) {
    SCOPED_TRACE(cached);
    testkit::RecordingToolkit fresh_toolkit = toolkit;
    testkit::RecordingFiles fresh_files;
    CachedIconPath none;
    if (*cached)
      none.replace(cached);
    AssociationServices s{fresh_toolkit, registry, fresh_files, shell, none};
    run_association_command(s);
    EXPECT_EQ(fresh_toolkit.boxes, (std::vector<MessageBoxShown>{kCopyFailed}));
    EXPECT_EQ(fresh_toolkit.statuses.back(), "保存关联图标失败");
    EXPECT_EQ(fresh_files.calls, (Strings{"mkdir C:\\WINDOWS\\QVFileRel"}));
  }
  EXPECT_TRUE(registry.calls.empty());
  EXPECT_EQ(shell.notifications, 0);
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
  toolkit.fields[Control::编辑框_后缀名] = "none|slash";
  registry.texts[".slash\\"] = "\\\\";
  press();
  EXPECT_EQ(registry.calls, (Strings{"read_text .none\\", "write_text .none\\ = ",
                                     "read_text .slash\\", "write_text .slash\\ = "}));
  EXPECT_EQ(toolkit.statuses.back(), "取消关联成功");
  EXPECT_EQ(shell.notifications, 1);
}

TEST_F(AssociationRemoval, SharedClassIsAskedForOncePerExtension) {
  registry.texts[".txt\\"] = "shared";
  registry.texts[".ini\\"] = "shared";
  press();
  EXPECT_EQ(std::count(registry.calls.begin(), registry.calls.end(), "delete_item \\shared"), 2);
}

TEST_F(AssociationRemoval, UnbindableShellFunctionIsAFatalError) {
  shell.bindable = false;
  EXPECT_THROW(press(), FatalErrorRaised);
  EXPECT_EQ(toolkit.statuses.back(), "取消关联成功");
}

}  // namespace
}  // namespace hemu
