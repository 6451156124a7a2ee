// The association command on Wine's registry, file system and shell32.
#include "engine_on_wine.h"

namespace hemu {
namespace {

using namespace hemu::testkit;

using AssociationOnWine = EngineOnWine;

// Drives the association command end to end on Wine's real registry, file system and shell32
// through the EngineOnWine fixture. Each test fills the recording toolkit's fields, snapshots the
// classes root, presses, then checks the statuses or events, the stored icon bytes and the exact
// set of keys and values that changed. The fixture's destructor deletes every name pushed onto
// keys, so a test registers its class and extension keys before pressing. Expected differences
// mark each created key as "+HKCR\\key" and each created value as "+HKCR\\key|name", where an
// empty name is the default value.
TEST_F(AssociationOnWine, PressWritesTheWholeAssociation) {
  const std::string cls = scratch_name("HemuClass");
  keys.push_back(cls);
  toolkit.fields[Field::编辑框_后缀名] = extensions({scratch_name("a"), scratch_name("b")});
  toolkit.fields[Field::编辑框_关联名] = cls;
  const RegistrySnapshot before = take_classes_snapshot();

  press();

  EXPECT_EQ(toolkit.statuses,
            (std::vector<std::string>{"正在保存文件图标...", "正在关联...", "文件关联完毕"}));
  EXPECT_EQ(read_bytes(stored_path), kIconBytes);
  EXPECT_EQ(raw_value(cls, ""), (RegistryValue{REG_SZ, text_bytes("Hemu Test Document")}));
  // The four data bytes are the little-endian DWORD 2.
  EXPECT_EQ(raw_value(cls, "EditFlags"), (RegistryValue{REG_DWORD, {2, 0, 0, 0}}));
  EXPECT_EQ(raw_value(cls + "\\Shell\\Open\\Command", ""),
            (RegistryValue{REG_SZ, text_bytes("\"C:\\Program Files\\Note Pad\\np.exe\" \"%1\"")}));
  EXPECT_EQ(raw_value(cls + "\\DefaultIcon", ""),
            (RegistryValue{REG_SZ, text_bytes(stored_path + ",0")}));
  const std::string& a = extension_keys[0];
  const std::string& b = extension_keys[1];
  EXPECT_EQ(raw_value(a, ""), (RegistryValue{REG_SZ, text_bytes(cls)}));
  EXPECT_EQ(raw_value(b, ""), (RegistryValue{REG_SZ, text_bytes(cls)}));

  // Nothing but the keys the press names changed.
  std::set<std::string> expected;
  // Shell and Shell\Open appear as keys because creating Command creates them too; they hold no
  // value, so they are absent from the value list below.
  for (const std::string& key : {cls, cls + "\\Shell", cls + "\\Shell\\Open",
                                 cls + "\\Shell\\Open\\Command", cls + "\\DefaultIcon", a, b})
    expected.insert("+HKCR\\" + key);
  for (const std::string& value : {cls + "|", cls + "|EditFlags", cls + "\\Shell\\Open\\Command|",
                                   cls + "\\DefaultIcon|", a + "|", b + "|"})
    expected.insert("+HKCR\\" + value);
  EXPECT_EQ(classes_differences(before, take_classes_snapshot()), expected);
}

TEST_F(AssociationOnWine, ShellFunctionIsBoundOnceAndReused) {
  toolkit.fields[Field::编辑框_后缀名] = extensions({scratch_name("c")});
  keys.push_back(toolkit.fields[Field::编辑框_后缀名]);  // the class named after the extensions
  EXPECT_EQ(shell.bound_entry(), nullptr);
  press();
  const FARPROC first = shell.bound_entry();
  ASSERT_NE(first, nullptr);
  // The bound pointer is the very export GetProcAddress returns for shell32, so the binding
  // resolved the real function.
  EXPECT_EQ(first, GetProcAddress(GetModuleHandleA("shell32"), "SHChangeNotify"));

  // A second press with the same fields gives the same entries and uses the same entry point.
  const RegistrySnapshot before = take_classes_snapshot();
  press();
  EXPECT_EQ(shell.bound_entry(), first);
  // An empty difference means the second press neither created nor changed any key or value, since
  // every write repeats the first press's data.
  EXPECT_TRUE(classes_differences(before, take_classes_snapshot()).empty());
}

TEST_F(AssociationOnWine, UnbindableFunctionRaisesTheFatalErrorAfterTheWrites) {
  // The services are assembled by hand so that only the notifier differs from the fixture's; it
  // names an export shell32 lacks.
  Shell32Notifier missing("shell32", "HemuNoSuchExport");
  AssociationServices s{toolkit, text,  registry, registry, survey,
                        paths,   files, missing,  icon,     capture};
  toolkit.fields[Field::编辑框_后缀名] = extensions({scratch_name("d")});
  keys.push_back(toolkit.fields[Field::编辑框_后缀名]);
  try {
    run_association_command(s);
    FAIL() << "the command returned";
  } catch (const FatalErrorRaised& e) {
    EXPECT_STREQ(e.what(), "无法找到指定DLL库文件“shell32”中的输出命令“HemuNoSuchExport”");
    EXPECT_EQ(e.code, 0);
  }
  // The extension key exists, so the registry writes ran before the binding failed.
  EXPECT_TRUE(key_exists(extension_keys[0]));
}

TEST_F(AssociationOnWine, FailedCopyWritesNoRegistryEntry) {
  // With no cache file the icon copy fails, and the events show that the command stops after
  // reporting it.
  DeleteFileA(cache_path.c_str());  // the last browse extracted nothing
  const std::string cls = scratch_name("HemuClass");
  keys.push_back(cls);
  toolkit.fields[Field::编辑框_后缀名] = extensions({scratch_name("e")});
  toolkit.fields[Field::编辑框_关联名] = cls;
  const RegistrySnapshot before = take_classes_snapshot();
  press();
  EXPECT_EQ(toolkit.events,
            (std::vector<std::string>{"status:正在保存文件图标...",
                                      "box:保存关联图标失败！请检查程序是否拥有相关权限",
                                      "status:保存关联图标失败"}));
  EXPECT_TRUE(classes_differences(before, take_classes_snapshot()).empty());
  // The failed copy leaves no stored file behind.
  EXPECT_EQ(GetFileAttributesA(stored_path.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(AssociationOnWine, HostileExtensionListsStayInsideTheirKeys) {
  const std::string cls = scratch_name("HemuClass");
  keys.push_back(cls);
  toolkit.fields[Field::编辑框_关联名] = cls;
  // 10,000 members of about 10 bytes, among them blanks, a member with a backslash, and
  // two-byte characters whose trail bytes are "\" and "|".
  const std::string stem = scratch_name("h");
  std::string text;
  std::set<std::string> expected;
  for (int i = 0; i < 10000; ++i) {
    std::string member = stem + "_" + std::to_string(i);
    if (i == 1)
      member += " ";
    if (i == 2)
      member += std::string("\x95") + "\x5c" + "z";
    if (i == 3)
      member += std::string("\x81") + "\x7c" + "z";
    text += (i ? "|" : "") + member;
    keys.push_back("." + member);
    expected.insert("+HKCR\\." + member);
    expected.insert("+HKCR\\." + member + "|");
  }
  // This member holds a real backslash, so the press creates the parent key and then the child
  // under it; only the child gets a default value.
  const std::string nested = stem + "_sub\\inner";
  text += "|" + nested;
  keys.push_back("." + stem + "_sub");
  expected.insert("+HKCR\\." + stem + "_sub");
  expected.insert("+HKCR\\." + nested);
  expected.insert("+HKCR\\." + nested + "|");
  for (const std::string& key : {cls, cls + "\\Shell", cls + "\\Shell\\Open",
                                 cls + "\\Shell\\Open\\Command", cls + "\\DefaultIcon"})
    expected.insert("+HKCR\\" + key);
  for (const std::string& value :
       {cls + "|", cls + "|EditFlags", cls + "\\Shell\\Open\\Command|", cls + "\\DefaultIcon|"})
    expected.insert("+HKCR\\" + value);
  // The whole list exceeds 100,000 bytes.
  ASSERT_GT(text.size(), 100000u);
  toolkit.fields[Field::编辑框_后缀名] = text;

  const RegistrySnapshot before = take_classes_snapshot();
  press();
  EXPECT_EQ(classes_differences(before, take_classes_snapshot()), expected);
  // The key whose name contains trail byte 0x5C is one key, holding the class as its default
  // value.
  EXPECT_EQ(raw_value("." + stem + "_2" + "\x95" + "\x5c" + "z", ""),
            (RegistryValue{REG_SZ, text_bytes(cls)}));
  EXPECT_EQ(toolkit.statuses.back(), "文件关联完毕");
}

}  // namespace
}  // namespace hemu
