// The associate button's two roads against recording services: what each reads, refuses, stores,
// hands to the registry as its change list and reports, in order.
#include "assoc/association.h"
#include "assoc/typed_path.h"

#include <gtest/gtest.h>

#include "change_list_text.h"
#include "recording_services.h"
#include "recording_toolkit.h"

namespace hemu {
namespace {

using testkit::describe;
using testkit::FatalErrorRaised;
using testkit::MessageBoxShown;
using Strings = std::vector<std::string>;
using Lines = std::vector<std::u16string>;

const MessageBoxShown kCopyFailed{"保存关联图标失败！请检查程序是否拥有相关权限", 16,
                                  "禾木文件关联修改器 v1.0"};
const MessageBoxShown kRegistryFailed{"写入注册表失败！请检查程序是否拥有相关权限", 16,
                                      "禾木文件关联修改器 v1.0"};
const MessageBoxShown kRemovalFailed{"取消关联失败！请检查程序是否拥有相关权限", 16,
                                     "禾木文件关联修改器 v1.0"};
const MessageBoxShown kBackupFailed{"保存注册表备份失败！请检查程序是否拥有相关权限", 16,
                                    "禾木文件关联修改器 v1.0"};
const MessageBoxShown kBadClassName{"关联名不能以“\\”开头或结尾，也不能含有相连的“\\”", 16,
                                    "禾木文件关联修改器 v1.0"};
const MessageBoxShown kHalfCharacter{"后缀名的最后一个字不完整", 16, "禾木文件关联修改器 v1.0"};

// One press's services, all recording; the fields of an association of txt and ini.
struct Services {
  Services() {
    toolkit.fields[Field::编辑框_程序路径] = "C:\\Windows\\notepad.exe";
    toolkit.fields[Field::编辑框_后缀名] = "txt|ini";
    toolkit.fields[Field::编辑框_文件类型] = "Text Document";
    toolkit.fields[Field::编辑框_关联名] = "Notepad++ Document";
    // As after a program browse of the file the program path names.
    icon.replace("C:\\WINDOWS\\Temp\\Cache4071010368.ico", "C:\\Windows\\notepad.exe");
    press.events = &toolkit.events;
  }
  void run() { run_association_command(services); }
  // The one list the press applied, as lines; empty when it applied none.
  Lines applied() const { return press.lists.empty() ? Lines{} : describe(press.lists.at(0)); }

  testkit::RecordingToolkit toolkit;
  testkit::GbkStandInCodec text;
  testkit::RecordingReader reader;
  testkit::RecordingPress press;
  testkit::RecordingReader survey;
  testkit::RecordingPaths paths;
  testkit::RecordingFiles files;
  testkit::RecordingShell shell;
  CachedIconPath icon;
  testkit::RecordingCaptureStep capture{icon, toolkit.events};
  AssociationServices services{toolkit, text,  reader, press, survey,
                               paths,   files, shell,  icon,  capture};
};

TEST(AssociationCommand, StoresTheIconThenAppliesTheEntriesInTheirOrder) {
  Services s;
  s.run();
  EXPECT_EQ(s.toolkit.reads, (std::vector<Field>{Field::编辑框_后缀名, Field::编辑框_程序路径,
                                                 Field::编辑框_后缀名, Field::编辑框_文件类型,
                                                 Field::编辑框_关联名, Field::编辑框_图标路径}));
  EXPECT_EQ(s.files.calls, (Strings{"mkdir C:\\WINDOWS\\QVFileRel",
                                    "copy C:\\WINDOWS\\Temp\\Cache4071010368.ico -> "
                                    "C:\\WINDOWS\\QVFileRel\\Cache4071010368.ico"}));
  EXPECT_EQ(
      s.applied(),
      (Lines{
          u"set Notepad++ Document| = Text Document",
          u"int Notepad++ Document|EditFlags = 2",
          u"set Notepad++ Document\\Shell\\Open\\Command| = \"C:\\Windows\\notepad.exe\" \"%1\"",
          u"set Notepad++ Document\\DefaultIcon| = "
          u"C:\\WINDOWS\\QVFileRel\\Cache4071010368.ico,0",
          u"set .txt| = Notepad++ Document",
          u"set .ini| = Notepad++ Document",
      }));
  // The icon is stored before the restore file is saved with the list.
  EXPECT_EQ(s.toolkit.events, (Strings{"status:正在保存文件图标...", "status:正在关联...", "apply",
                                       "status:文件关联完毕"}));
  EXPECT_TRUE(s.toolkit.boxes.empty());
  EXPECT_EQ(s.shell.notifications, 1);
  EXPECT_EQ(s.icon.text(), "C:\\WINDOWS\\Temp\\Cache4071010368.ico");
  EXPECT_TRUE(s.reader.reads.empty());
}

TEST(AssociationCommand, EmptyExtensionFieldShowsOnlyTheBox) {
  Services s;
  s.toolkit.fields[Field::编辑框_后缀名] = "";
  s.run();
  EXPECT_EQ(s.toolkit.boxes,
            (std::vector<MessageBoxShown>{{"你还没有填写后缀名", 16, "禾木文件关联修改器 v1.0"}}));
  EXPECT_EQ(s.toolkit.reads, (std::vector<Field>{Field::编辑框_后缀名}));
  EXPECT_TRUE(s.toolkit.statuses.empty());
  EXPECT_TRUE(s.files.calls.empty());
  EXPECT_TRUE(s.press.lists.empty());
  EXPECT_EQ(s.shell.notifications, 0);
}

// Fields are used as typed: blanks are not empty, the whole extension text names the class when
// the association name is empty, members keep their dots and empty members count.
TEST(AssociationCommand, FieldsAreUsedAsTyped) {
  struct Case {
    const char* extensions;
    const char* name;
    const char* description;
    Lines wanted;  // the first change and each extension's entry
  };
  const Case cases[] = {
      {" ", " ", "Text Document", {u"set  | = Text Document", u"set . | =  "}},
      {"txt|ini", "", "", {u"set txt|ini| = ", u"set .txt| = txt|ini", u"set .ini| = txt|ini"}},
      {".txt||a\\b", "N", "", {u"set N| = ", u"set ..txt| = N", u"set .| = N", u"set .a\\b| = N"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extensions);
    Services s;
    s.toolkit.fields[Field::编辑框_后缀名] = c.extensions;
    s.toolkit.fields[Field::编辑框_关联名] = c.name;
    s.toolkit.fields[Field::编辑框_文件类型] = c.description;
    s.run();
    const Lines applied = s.applied();
    ASSERT_EQ(applied.size(), 4 + c.wanted.size() - 1);
    Lines seen{applied[0]};
    seen.insert(seen.end(), applied.begin() + 4, applied.end());
    EXPECT_EQ(seen, c.wanted);
    EXPECT_EQ(s.toolkit.fields[Field::编辑框_关联名], c.name);
  }
}

// The class key is named by key names alone, each as the system reads the text: a two-byte
// character whose second byte is 0x5C stays one character of the name.
TEST(AssociationCommand, NestedAndTwoByteClassNamesAreWrittenAsGiven) {
  const std::string trail_backslash = std::string("\x95") + "\x5c";
  struct Case {
    std::string name;
    std::size_t key_names;
  };
  const Case cases[] = {
      {"App\\Doc", 2},
      {"\x80", 1},  // the euro sign alone
      {"x" + trail_backslash, 1},
      {trail_backslash + "\\y", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Services s;
    s.toolkit.fields[Field::编辑框_关联名] = c.name;
    s.run();
    ASSERT_EQ(s.press.lists.size(), 1u);
    EXPECT_EQ(s.press.lists[0][0].key.names().size(), c.key_names);
    EXPECT_EQ(s.press.lists[0].back().text, s.text.widen(c.name));
    EXPECT_EQ(s.toolkit.statuses.back(), "文件关联完毕");
  }
}

TEST(AssociationCommand, FailedCopyShowsBoxThenStatusAndAppliesNothing) {
  Services s;
  s.files.copy_succeeds = false;
  s.run();
  EXPECT_EQ(s.toolkit.events, (Strings{"status:正在保存文件图标...", "box:" + kCopyFailed.text,
                                       "status:保存关联图标失败"}));
  EXPECT_TRUE(s.press.lists.empty());
  EXPECT_EQ(s.shell.notifications, 0);
}

TEST(AssociationCommand, CachedPathWithoutANameFailsLikeACopyWithoutCopying) {
  Services s;
  s.icon.replace("\\", "C:\\Windows\\notepad.exe");
  s.run();
  EXPECT_EQ(s.toolkit.boxes, (std::vector<MessageBoxShown>{kCopyFailed}));
  EXPECT_EQ(s.files.calls, (Strings{"mkdir C:\\WINDOWS\\QVFileRel"}));
  EXPECT_TRUE(s.press.lists.empty());
}

TEST(AssociationCommand, StoredCopyNameIsTheLastPieceOfTheCachedPath) {
  Services s;
  s.icon.replace("D:\\icons\\set\\", "C:\\Windows\\notepad.exe");
  s.files.folder = "";  // no Windows directory: paths relative to the current folder
  s.run();
  EXPECT_EQ(s.files.calls, (Strings{"mkdir QVFileRel", "copy D:\\icons\\set\\ -> QVFileRel\\set"}));
  EXPECT_EQ(s.applied().at(3), u"set Notepad++ Document\\DefaultIcon| = QVFileRel\\set,0");
}

// The road the help text describes: paths typed, no "..." button used. The press captures the
// icon itself, from the icon path when one is typed and otherwise from the program, before the
// copy; the copy then takes the file that capture named.
TEST(AssociationCommand, PressBeforeAnyBrowseCapturesTheIconFirst) {
  struct Case {
    const char* icon_field;
    const char* source;
  };
  const Case cases[] = {
      {"", "C:\\Windows\\notepad.exe"},
      {"shell32.dll", "shell32.dll"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.icon_field);
    Services s;
    s.icon.release();
    s.toolkit.fields[Field::编辑框_图标路径] = c.icon_field;
    s.run();
    EXPECT_EQ(s.toolkit.events,
              (Strings{"capture " + std::string(c.source), "status:正在保存文件图标...",
                       "status:正在关联...", "apply", "status:文件关联完毕"}));
    EXPECT_EQ(s.files.calls, (Strings{"mkdir C:\\WINDOWS\\QVFileRel",
                                      "copy C:\\WINDOWS\\Temp\\Cache1234567890.ico -> "
                                      "C:\\WINDOWS\\QVFileRel\\Cache1234567890.ico"}));
    EXPECT_EQ(
        s.applied().at(3),
        u"set Notepad++ Document\\DefaultIcon| = C:\\WINDOWS\\QVFileRel\\Cache1234567890.ico,0");
  }
}

// Any change the registry refused is reported once, after every change was tried; the shell
// still hears of the ones that took.
TEST(AssociationCommand, RefusedChangesAreReportedAfterAllWereTried) {
  for (std::size_t refused = 0; refused < 6; ++refused) {
    SCOPED_TRACE(refused);
    Services s;
    s.press.failing = {refused};
    s.run();
    EXPECT_EQ(s.press.lists.at(0).size(), 6u);
    EXPECT_EQ(s.toolkit.events,
              (Strings{"status:正在保存文件图标...", "status:正在关联...", "apply",
                       "box:" + kRegistryFailed.text, "status:写入注册表失败"}));
    EXPECT_EQ(s.shell.notifications, 1);
  }
}

// A press that cannot have its restore file changes nothing and says why; a key the file cannot
// name is named in the box, never blamed on rights.
TEST(AssociationCommand, APressWithoutItsRestoreFileStopsAndSaysWhy) {
  struct Case {
    PressOutcome::Stop stop;
    Strings events;
  };
  const std::string unrecordable_box =
      "box:无法备份注册表项“HKEY_CLASSES_ROOT\\Doc\\a\nb”：名称中有换行。未做任何修改";
  const Case cases[] = {
      {PressOutcome::Stop::not_saved,
       {"status:正在保存文件图标...", "status:正在关联...", "apply", "box:" + kBackupFailed.text,
        "status:保存注册表备份失败"}},
      {PressOutcome::Stop::unrecordable,
       {"status:正在保存文件图标...", "status:正在关联...", "apply", unrecordable_box,
        "status:无法备份注册表，未做修改"}},
  };
  for (const Case& c : cases) {
    Services s;
    s.press.stop = c.stop;
    s.press.unrecordable = {RegistryRoot::classes, *KeyPath::from_key_names(u"Doc\\a\nb"),
                            UnrecordableReason::line_break_in_key_name};
    s.run();
    EXPECT_EQ(s.toolkit.events, c.events);
    EXPECT_EQ(s.shell.notifications, 0);
  }
}

// Refused before anything happens: no capture, no copy, no list, no notification, and a box that
// says what is wrong with the field rather than blaming rights.
TEST(AssociationCommand, FieldsThatWouldReachTheTopOfTheRootAreRefusedBeforeAnything) {
  struct Case {
    const char* association_name;
    const char* extension_text;  // the class name when the association name is empty
    MessageBoxShown box;
    const char* status;
  };
  const Case cases[] = {
      {"\\", "txt", kBadClassName, "关联名有误"},
      {"\\App", "txt", kBadClassName, "关联名有误"},
      {"App\\", "txt", kBadClassName, "关联名有误"},
      {"A\\\\B", "txt", kBadClassName, "关联名有误"},
      {"", "txt\\", kBadClassName, "关联名有误"},
      {"", "\\txt", kBadClassName, "关联名有误"},
      {"", "a\\\\b|c", kBadClassName, "关联名有误"},
      {"\x80\\", "txt", kBadClassName, "关联名有误"},  // the euro sign stands alone
      // Half a character at the end would take the following backslash as its second byte.
      {"App", "txt\xb1", kHalfCharacter, "后缀名有误"},
      {"", "txt|\xb1", kHalfCharacter, "后缀名有误"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.association_name + std::string(" / ") + c.extension_text);
    for (const bool removal : {false, true}) {
      if (removal && c.box.text != kHalfCharacter.text)
        continue;  // the association name plays no part in a removal
      Services s;
      s.icon.release();
      s.toolkit.fields[Field::编辑框_关联名] = c.association_name;
      s.toolkit.fields[Field::编辑框_后缀名] = c.extension_text;
      if (removal)
        s.toolkit.fields[Field::编辑框_程序路径] = "";
      s.run();
      EXPECT_EQ(s.toolkit.events,
                (Strings{"box:" + c.box.text, std::string("status:") + c.status}));
      EXPECT_TRUE(s.files.calls.empty());
      EXPECT_TRUE(s.press.lists.empty());
      EXPECT_TRUE(s.reader.reads.empty());
      EXPECT_EQ(s.shell.notifications, 0);
    }
  }
}

TEST(AssociationCommand, UnbindableShellFunctionIsAFatalError) {
  Services s;
  s.shell.bindable = false;
  try {
    s.run();
    FAIL() << "no fatal error";
  } catch (const FatalErrorRaised& error) {
    EXPECT_EQ(std::string(error.what()),
              "无法找到指定DLL库文件“shell32”中的输出命令“SHChangeNotify”");
    EXPECT_EQ(error.code, 0);
  }
  EXPECT_EQ(s.toolkit.statuses.back(), "文件关联完毕");
}

TEST(AssociationCommand, TenThousandExtensionsEachGetTheirEntry) {
  Services s;
  std::string text;
  for (int i = 0; i < 10000; ++i)
    text += (i ? "|e" : "e") + std::to_string(i);
  s.toolkit.fields[Field::编辑框_后缀名] = text;
  s.run();
  ASSERT_EQ(s.press.lists.at(0).size(), 4u + 10000u);
  EXPECT_EQ(describe(s.press.lists[0].back()), u"set .e9999| = Notepad++ Document");
}

// ---- removal ----

struct Removal : Services {
  Removal() { toolkit.fields[Field::编辑框_程序路径] = ""; }
};

// The path a typed text names, as the press cleans it.
std::string clean_path_of(const char* typed) {
  return clean_typed_path(typed);
}

Lines class_deletions(const std::u16string& name) {
  return {u"del " + name + u"|DefaultIcon", u"del " + name + u"\\Shell\\Open|Command",
          u"del " + name + u"\\Shell|Open", u"del " + name + u"|Shell", u"del |" + name};
}

Lines joined(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST(AssociationRemoval, ReadsEachClassThenAppliesOneListInListOrder) {
  Removal s;
  s.reader.texts[u".txt|"] = u"txtfile";
  s.reader.texts[u".ini|"] = u"inifile";
  s.run();
  // Read once for the shared-class question and once for the list: the executor answers the
  // second from what it kept.
  EXPECT_EQ(s.reader.reads, (Lines{u".txt|", u".ini|", u".txt|", u".ini|"}));
  EXPECT_EQ(s.applied(), joined({class_deletions(u"txtfile"),
                                 {u"set .txt| = "},
                                 class_deletions(u"inifile"),
                                 {u"set .ini| = "}}));
  EXPECT_EQ(s.toolkit.events, (Strings{"status:正在取消关联...", "apply", "status:取消关联成功"}));
  EXPECT_TRUE(s.files.calls.empty());
  EXPECT_EQ(s.shell.notifications, 1);
}

// A class the code page cannot spell is deleted by its own name: "rtñ" never becomes "rt?".
TEST(AssociationRemoval, ClassNamesAreUsedAsTheRegistryHoldsThem) {
  Removal s;
  s.toolkit.fields[Field::编辑框_后缀名] = "rtv|app";
  s.reader.texts[u".rtv|"] = u"rt\u00f1";
  s.reader.texts[u".app|"] = u"App\\Doc";
  s.run();
  const Lines app{u"del App\\Doc|DefaultIcon", u"del App\\Doc\\Shell\\Open|Command",
                  u"del App\\Doc\\Shell|Open", u"del App\\Doc|Shell", u"del App|Doc"};
  EXPECT_EQ(s.applied(),
            joined({class_deletions(u"rt\u00f1"), {u"set .rtv| = "}, app, {u"set .app| = "}}));
}

TEST(AssociationRemoval, ClassLessEntriesDeleteNothing) {
  Removal s;
  s.toolkit.fields[Field::编辑框_后缀名] = "none|slash|lead|trail|double";
  s.reader.texts[u".slash|"] = u"\\";
  s.reader.texts[u".lead|"] = u"\\Shell";
  s.reader.texts[u".trail|"] = u"Shell\\";
  s.reader.texts[u".double|"] = u"a\\\\b";
  s.run();
  EXPECT_EQ(s.applied(), (Lines{u"set .none| = ", u"set .slash| = ", u"set .lead| = ",
                                u"set .trail| = ", u"set .double| = "}));
  EXPECT_EQ(s.toolkit.statuses.back(), "取消关联成功");
}

// A class several extensions point at is asked for again for each of them: a value named like
// one of its keys goes at the first ask, the key at the second (the Wine test shows it).
TEST(AssociationRemoval, ASharedClassIsAskedForOncePerExtension) {
  Removal s;
  s.reader.texts[u".txt|"] = u"shared";
  s.reader.texts[u".ini|"] = u"SHARED";
  s.run();
  EXPECT_EQ(s.applied(), joined({class_deletions(u"shared"),
                                 {u"set .txt| = "},
                                 class_deletions(u"SHARED"),
                                 {u"set .ini| = "}}));
}

TEST(AssociationRemoval, RefusedChangesAndStopsAreReported) {
  struct Case {
    const char* what;
    PressOutcome::Stop stop;
    std::set<std::size_t> failing;
    Strings events;
    int notifications;
  };
  const Case cases[] = {
      {"a deletion refused",
       PressOutcome::Stop::none,
       {3},
       {"status:正在取消关联...", "apply", "box:" + kRemovalFailed.text, "status:取消关联失败"},
       1},
      {"an entry not emptied",
       PressOutcome::Stop::none,
       {5},
       {"status:正在取消关联...", "apply", "box:" + kRemovalFailed.text, "status:取消关联失败"},
       1},
      {"no restore file",
       PressOutcome::Stop::not_saved,
       {},
       {"status:正在取消关联...", "apply", "box:" + kBackupFailed.text,
        "status:保存注册表备份失败"},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Removal s;
    s.reader.texts[u".txt|"] = u"txtfile";
    s.press.stop = c.stop;
    s.press.failing = c.failing;
    s.run();
    EXPECT_EQ(s.toolkit.events, c.events);
    EXPECT_EQ(s.shell.notifications, c.notifications);
  }
}

TEST(AssociationRemoval, UnbindableShellFunctionIsAFatalError) {
  Removal s;
  s.shell.bindable = false;
  EXPECT_THROW(s.run(), FatalErrorRaised);
  EXPECT_EQ(s.toolkit.statuses.back(), "取消关联成功");
}

// ---- what the fields name ----

// The icon associated is the one of the file the fields name: the icon path when one is typed,
// else the program. The last capture is used when it came from that file; otherwise the press
// captures from it first.
TEST(AssociationCommand, TheIconIsTheOneTheFieldsName) {
  struct Case {
    const char* what;
    const char* captured_from;  // nothing captured yet when null
    const char* icon_field;
    const char* capture;  // what the press captures from; nothing when empty
  };
  const Case cases[] = {
      {"typed road, program's icon", nullptr, "", "C:\\Windows\\notepad.exe"},
      {"typed icon after a typed press", "C:\\Windows\\notepad.exe", "shell32.dll", "shell32.dll"},
      {"icon field edited after an icon browse", "C:\\a.ico", "C:\\b.ico", "C:\\b.ico"},
      {"icon field cleared after an icon browse", "C:\\a.ico", "", "C:\\Windows\\notepad.exe"},
      {"fields as an icon browse left them", "C:\\a.ico", "C:\\a.ico", ""},
      {"the same file in other letter case", "C:\\a.ico", "c:\\A.ICO", ""},
      {"fields as a program browse left them", "C:\\Windows\\notepad.exe", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Services s;
    if (c.captured_from)
      s.icon.replace("C:\\WINDOWS\\Temp\\Cache4071010368.ico", c.captured_from);
    else
      s.icon.release();
    s.toolkit.fields[Field::编辑框_图标路径] = c.icon_field;
    s.run();
    const std::string wanted_cache = *c.capture ? "Cache1234567890.ico" : "Cache4071010368.ico";
    EXPECT_EQ(s.capture.sources, *c.capture ? Strings{c.capture} : Strings{});
    EXPECT_EQ(s.applied().at(3),
              u"set Notepad++ Document\\DefaultIcon| = C:\\WINDOWS\\QVFileRel\\" +
                  s.text.widen(wanted_cache) + u",0");
    EXPECT_EQ(s.toolkit.statuses.back(), "文件关联完毕");
  }
}

// A program or icon file that is not there stops the press before anything, naming the path.
TEST(AssociationCommand, MissingFilesAreNamedAndNothingHappens) {
  struct Case {
    const char* program;
    const char* icon;
    const char* missing;
    std::string box;
    const char* status;
  };
  const Case cases[] = {
      {"C:\\gone.exe", "", "C:\\gone.exe", "找不到程序“C:\\gone.exe”", "找不到程序"},
      {"\"C:\\gone.exe\" ", "", "C:\\gone.exe", "找不到程序“C:\\gone.exe”", "找不到程序"},
      {"C:\\Windows\\notepad.exe", " C:\\gone.ico", "C:\\gone.ico", "找不到图标文件“C:\\gone.ico”",
       "找不到图标文件"},
      {"   ", "", "", "找不到程序“”", "找不到程序"},  // blanks are a path that names nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    Services s;
    s.toolkit.fields[Field::编辑框_程序路径] = c.program;
    s.toolkit.fields[Field::编辑框_图标路径] = c.icon;
    s.paths.missing = {c.missing};
    s.run();
    EXPECT_EQ(s.toolkit.events, (Strings{"box:" + c.box, std::string("status:") + c.status}));
    EXPECT_TRUE(s.capture.sources.empty());
    EXPECT_TRUE(s.files.calls.empty());
    EXPECT_TRUE(s.press.lists.empty());
    EXPECT_EQ(s.shell.notifications, 0);
  }
}

// Paths as users paste them: quotes and blanks around them go; a relative path goes into the
// open command whole; a bare name stays bare in the command, and the icon comes from the file
// the shell would run.
TEST(AssociationCommand, TypedProgramPathsAreTakenAsTheShellWillRunThem) {
  struct Case {
    const char* typed;
    const char* located;
    std::u16string command;
    const char* capture;
  };
  const Case cases[] = {
      {"\"C:\\Program Files\\a b.exe\"", "C:\\Program Files\\a b.exe",
       u"\"C:\\Program Files\\a b.exe\" \"%1\"", "C:\\Program Files\\a b.exe"},
      {"  C:\\x.exe\t", "C:\\x.exe", u"\"C:\\x.exe\" \"%1\"", "C:\\x.exe"},
      {"bin\\app.exe", "C:\\work\\bin\\app.exe", u"\"C:\\work\\bin\\app.exe\" \"%1\"",
       "C:\\work\\bin\\app.exe"},
      {"notepad.exe", "C:\\windows\\system32\\notepad.exe", u"\"notepad.exe\" \"%1\"",
       "C:\\windows\\system32\\notepad.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Services s;
    s.icon.release();
    s.toolkit.fields[Field::编辑框_程序路径] = c.typed;
    s.paths.located[clean_path_of(c.typed)] = c.located;
    s.run();
    EXPECT_EQ(s.applied().at(2), u"set Notepad++ Document\\Shell\\Open\\Command| = " + c.command);
    EXPECT_EQ(s.capture.sources, (Strings{c.capture}));
  }
}

// ---- questions before a press that can break Windows ----

TEST(AssociationCommand, SystemExtensionsAreAskedAboutWithNoAsTheDefault) {
  struct Case {
    const char* extensions;
    bool removal;
    bool asked;
  };
  const Case cases[] = {
      {"txt|EXE", false, true},        {"reg", true, true},        {"bat|cmd|com", false, true},
      {"pif|scr|lnk|msi", true, true}, {"txt|.exe", false, false}, {"exe2|xexe", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extensions);
    for (const Answer answer : {Answer::no, Answer::yes}) {
      Services s;
      s.toolkit.fields[Field::编辑框_后缀名] = c.extensions;
      if (c.removal)
        s.toolkit.fields[Field::编辑框_程序路径] = "";
      s.toolkit.answers = {answer};
      s.run();
      const bool asked = !s.toolkit.boxes.empty() && s.toolkit.boxes[0].style == kStyleYesNoWarning;
      EXPECT_EQ(asked, c.asked);
      if (!c.asked) {
        EXPECT_EQ(s.press.lists.size(), 1u);
        continue;
      }
      EXPECT_NE(s.toolkit.boxes[0].text.find("确定要继续吗？"), std::string::npos);
      if (answer == Answer::no) {
        EXPECT_TRUE(s.press.lists.empty());
        EXPECT_TRUE(s.files.calls.empty());
        EXPECT_EQ(s.toolkit.statuses.back(), "已取消，未做任何修改");
        EXPECT_EQ(s.shell.notifications, 0);
        EXPECT_EQ(s.reader.forgotten, 1);
      } else {
        EXPECT_EQ(s.press.lists.size(), 1u);
        EXPECT_EQ(s.shell.notifications, 1);
      }
    }
  }
}

TEST(AssociationRemoval, AClassSharedWithUnlistedExtensionsIsAskedAbout) {
  for (const Answer answer : {Answer::no, Answer::yes}) {
    Removal s;
    s.toolkit.fields[Field::编辑框_后缀名] = "hmt|hmu";
    s.reader.texts[u".hmt|"] = u"hc";
    s.reader.texts[u".hmu|"] = u"lonely";
    s.survey.subkeys[u"hc"] = {u"Shell"};
    s.survey.subkeys[u"lonely"] = {};
    s.survey.subkeys[u""] = {u".hmt", u".hmu", u".HMX", u".abc", u"hc", u"lonely"};
    s.survey.texts[u".HMX|"] = u"HC";
    s.survey.texts[u".abc|"] = u"other";
    s.toolkit.answers = {answer};
    s.run();
    ASSERT_EQ(s.toolkit.boxes.size(), 1u);
    EXPECT_EQ(
        s.toolkit.boxes[0].text,
        "要删除的类“hc”还被未列出的 .HMX 使用，删除后这些文件也将无法打开。\r\n确定要继续吗？");
    EXPECT_EQ(s.toolkit.boxes[0].style, kStyleYesNoWarning);
    EXPECT_EQ(s.survey.forgotten, 1);
    EXPECT_EQ(s.press.lists.size(), answer == Answer::yes ? 1u : 0u);
  }
}

TEST(AssociationRemoval, UnsharedOrMissingClassesAskNothing) {
  Removal s;
  s.reader.texts[u".txt|"] = u"alone";
  s.reader.texts[u".ini|"] = u"gone";  // no key: deleting it changes nothing
  s.survey.subkeys[u"alone"] = {};
  s.survey.subkeys[u""] = {u".txt", u".ini", u".log", u"alone"};
  s.survey.texts[u".log|"] = u"gone";
  s.run();
  EXPECT_TRUE(s.toolkit.boxes.empty());
  EXPECT_EQ(s.press.lists.size(), 1u);
  EXPECT_EQ(s.toolkit.statuses.back(), "取消关联成功");
}

// Windows keeps the user's choice of program per extension and follows it over the classes
// root: a choice of another class is asked about, and cleared as part of the press on Yes.
TEST(AssociationCommand, UserChoicesOfAnotherClassAreAskedAbout) {
  const std::u16string kFileExts =
      u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts";
  const std::u16string txt_choice =
      u"HKCU:Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.txt\\UserChoice|"
      u"ProgId";
  const std::u16string ini_choice =
      u"HKCU:Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.ini\\UserChoice|"
      u"ProgId";
  const std::u16string clearing =
      u"del HKCU:Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.txt|"
      u"UserChoice";
  struct Case {
    Answer answer;
    std::size_t changes;  // 0: nothing applied
    const char* status;
  };
  const Case cases[] = {
      {Answer::yes, 7, "文件关联完毕"},
      {Answer::no, 6, "文件关联完毕，但 .txt 仍按用户的选择打开"},
      {Answer::cancel, 0, "已取消，未做任何修改"},
  };
  for (const Case& c : cases) {
    Services s;
    s.reader.texts[txt_choice] = u"Applications\\other.exe";
    s.reader.texts[ini_choice] = u"notepad++ document";  // this class already, in other case
    s.survey.subkeys[kFileExts] = {u".txt", u".INI", u".log"};
    s.toolkit.answers = {c.answer};
    s.run();
    ASSERT_EQ(s.toolkit.boxes.size(), 1u);
    EXPECT_EQ(s.toolkit.boxes[0].style, kStyleYesNoCancel);
    EXPECT_NE(s.toolkit.boxes[0].text.find(".txt：Applications\\other.exe"), std::string::npos);
    EXPECT_EQ(s.toolkit.boxes[0].text.find(".ini"), std::string::npos);
    EXPECT_EQ(s.press.lists.size(), c.changes ? 1u : 0u);
    if (c.changes) {
      EXPECT_EQ(s.applied().size(), c.changes);
      EXPECT_EQ(s.applied().back() == clearing, c.answer == Answer::yes);
    }
    EXPECT_EQ(s.toolkit.statuses.back(), c.status);
  }

  // Only extensions Windows keeps settings for are looked at.
  {
    Services quiet;
    quiet.reader.texts[txt_choice] = u"Applications\\other.exe";
    quiet.survey.subkeys[kFileExts] = {u".log"};
    quiet.run();
    EXPECT_TRUE(quiet.toolkit.boxes.empty());
    EXPECT_TRUE(quiet.reader.reads.empty());
  }

  // A choice Windows refuses to let go is named, with the way to change it by hand.
  Services s;
  s.reader.texts[txt_choice] = u"Applications\\other.exe";
  s.survey.subkeys[kFileExts] = {u".txt"};
  s.toolkit.answers = {Answer::yes};
  s.press.failing = {6};
  s.run();
  EXPECT_EQ(s.toolkit.events.back(), "status:文件关联完毕，但有默认程序选择未能清除");
  EXPECT_EQ(s.toolkit.boxes.back().text,
            "无法清除 .txt 的默认打开程序选择，请在 Windows 设置的“默认应用”中修改。");
  EXPECT_EQ(s.shell.notifications, 1);
}

}  // namespace
}  // namespace hemu
