// Registry item access against Wine's real registry.
#include "assoc/win32_registry.h"

#include <gtest/gtest.h>

#include "registry_denial.h"
#include "registry_scratch.h"

namespace hemu {
namespace {

using testkit::RegistryValue;
using testkit::scratch_name;
using testkit::text_bytes;

// Registry items under a root key of the test's own, which goes whole at the end.
class RegistryItemsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(root.get()) << "no scratch key"; }

  // A key name of its own within the root.
  static std::string scratch(const std::string& stem = "HemuTest") { return scratch_name(stem); }
  std::optional<RegistryValue> raw_value(const std::string& key, const std::string& name) const {
    return testkit::raw_value(root.get(), key, name);
  }
  bool key_exists(const std::string& key) const { return testkit::key_exists(root.get(), key); }
  void put_raw_value(const std::string& key, const std::string& name, DWORD type,
                     const std::vector<BYTE>& data) const {
    testkit::put_raw_value(root.get(), key, name, type, data);
  }

  testkit::ScratchRoot root;
  Win32Registry registry{root.get()};
};

TEST_F(RegistryItemsTest, TextIsStoredAsRegSzWithItsNul) {
  const std::string ext = ".hemu";
  ASSERT_FALSE(key_exists(ext));
  EXPECT_TRUE(registry.write_text(kClassesRoot, ext + "\\", "Notepad++ Document"));
  EXPECT_EQ(raw_value(ext, ""), (RegistryValue{REG_SZ, text_bytes("Notepad++ Document")}));
  EXPECT_EQ(raw_value(ext, "").value_or(RegistryValue{}).data.size(), 19u);

  // The empty text is one NUL byte: the value stays, it is not deleted.
  EXPECT_TRUE(registry.write_text(kClassesRoot, ext + "\\", ""));
  EXPECT_EQ(raw_value(ext, ""), (RegistryValue{REG_SZ, {0}}));
}

TEST_F(RegistryItemsTest, IntegerIsStoredAsLittleEndianDword) {
  const std::string cls = scratch();
  EXPECT_TRUE(registry.write_integer(kClassesRoot, cls + "\\EditFlags", 2));
  EXPECT_EQ(raw_value(cls, "EditFlags"), (RegistryValue{REG_DWORD, {2, 0, 0, 0}}));
}

TEST_F(RegistryItemsTest, WriteCreatesEveryMissingKeyAndLeavesTheRestAlone) {
  const std::string cls = scratch();
  put_raw_value(cls + "\\Shell\\Open", "Keep", REG_SZ, text_bytes("kept"));
  put_raw_value(cls + "\\Shell\\Open\\Command", "", REG_BINARY, {1, 2, 3});
  put_raw_value(cls + "\\Shell\\Open\\Command\\Sub", "", REG_SZ, text_bytes("sub"));

  const std::string deep = scratch();
  EXPECT_TRUE(registry.write_text(kClassesRoot, deep + "\\Shell\\Open\\Command\\", "\"a\" \"%1\""));
  EXPECT_EQ(raw_value(deep + "\\Shell\\Open\\Command", ""),
            (RegistryValue{REG_SZ, text_bytes("\"a\" \"%1\"")}));

  // A value of the same name is replaced whatever its type; its neighbours stay.
  EXPECT_TRUE(registry.write_text(kClassesRoot, cls + "\\Shell\\Open\\Command\\", "cmd"));
  EXPECT_EQ(raw_value(cls + "\\Shell\\Open\\Command", ""),
            (RegistryValue{REG_SZ, text_bytes("cmd")}));
  EXPECT_EQ(raw_value(cls + "\\Shell\\Open", "Keep"), (RegistryValue{REG_SZ, text_bytes("kept")}));
  EXPECT_EQ(raw_value(cls + "\\Shell\\Open\\Command\\Sub", ""),
            (RegistryValue{REG_SZ, text_bytes("sub")}));
}

TEST_F(RegistryItemsTest, TrailByteBackslashStaysInsideTheKeyName) {
  const std::string name = std::string("Hemu") + "\x95" + "\x5c" + "x";
  EXPECT_TRUE(registry.write_text(kClassesRoot, name + "\\", "v"));
  EXPECT_EQ(raw_value(name, ""), (RegistryValue{REG_SZ, text_bytes("v")}));
  EXPECT_EQ(registry.read_text(kClassesRoot, name + "\\"), "v");
}

TEST_F(RegistryItemsTest, ReadGivesTextOrTheEmptyText) {
  const std::string key = scratch();
  put_raw_value(key, "sz", REG_SZ, text_bytes("plain"));
  put_raw_value(key, "unterminated", REG_SZ, {'a', 'b', 'c'});
  put_raw_value(key, "inner_nul", REG_SZ, {'a', 0, 'b', 0});
  put_raw_value(key, "dword", REG_DWORD, {2, 0, 0, 0});
  put_raw_value(key, "binary", REG_BINARY, {'t', 'x', 't', 0});
  put_raw_value(key, "nothing", REG_SZ, {});
  put_raw_value(key + "\\NoDefault", "other", REG_SZ, text_bytes("x"));
  SetEnvironmentVariableA("HEMU_TEST_FOLDER", "C:\\Expanded");
  put_raw_value(key, "expand", REG_EXPAND_SZ, text_bytes("%HEMU_TEST_FOLDER%\\x.ico"));

  const std::pair<std::string, std::string> cases[] = {
      {key + "\\sz", "plain"},    {key + "\\unterminated", "abc"},
      {key + "\\inner_nul", "a"}, {key + "\\dword", ""},
      {key + "\\binary", ""},     {key + "\\nothing", ""},
      {key + "\\missing", ""},    {key + "\\NoDefault\\", ""},
      {key + "Missing\\", ""},    {key + "\\expand", "C:\\Expanded\\x.ico"},
  };
  for (const auto& [path, text] : cases)
    EXPECT_EQ(registry.read_text(kClassesRoot, path), text) << path;
}

TEST_F(RegistryItemsTest, DeleteTakesAValueFirstAndOtherwiseTheWholePathsKey) {
  const std::string cls = scratch();
  // A value and a subkey both named DefaultIcon: the value goes, the key stays.
  put_raw_value(cls, "DefaultIcon", REG_SZ, text_bytes("value"));
  put_raw_value(cls + "\\DefaultIcon", "", REG_SZ, text_bytes("key"));
  EXPECT_EQ(registry.delete_item(kClassesRoot, cls + "\\DefaultIcon"), Deletion::deleted);
  EXPECT_FALSE(raw_value(cls, "DefaultIcon"));
  EXPECT_TRUE(key_exists(cls + "\\DefaultIcon"));

  // No such value now: the key the whole path names is deleted.
  EXPECT_EQ(registry.delete_item(kClassesRoot, cls + "\\DefaultIcon"), Deletion::deleted);
  EXPECT_FALSE(key_exists(cls + "\\DefaultIcon"));
  EXPECT_TRUE(key_exists(cls));

  // Neither value nor key; nor the key the value would be in.
  EXPECT_EQ(registry.delete_item(kClassesRoot, cls + "\\DefaultIcon"), Deletion::not_there);
  EXPECT_EQ(registry.delete_item(kClassesRoot, cls + "Missing\\DefaultIcon"), Deletion::not_there);
}

TEST_F(RegistryItemsTest, DeleteNeverTakesSubkeys) {
  const std::string cls = scratch();
  put_raw_value(cls + "\\Shell\\Edit\\Command", "", REG_SZ, text_bytes("edit"));
  put_raw_value(cls + "\\Shell\\Open\\Command", "", REG_SZ, text_bytes("open"));
  EXPECT_EQ(registry.delete_item(kClassesRoot, cls + "\\Shell"), Deletion::has_subkeys);
  EXPECT_TRUE(key_exists(cls + "\\Shell\\Edit\\Command"));
  EXPECT_EQ(registry.delete_item(kClassesRoot, "\\" + cls), Deletion::has_subkeys);
  EXPECT_TRUE(key_exists(cls));
}

// A key name longer than the registry holds (255 characters) names nothing that can be there:
// an extension left pointing at such a class by a failed association is removed without a
// failure.
TEST_F(RegistryItemsTest, AKeyNameTooLongForTheRegistryIsNotThere) {
  const std::string too_long = scratch("HemuTooLong") + std::string(300, 'n');
  EXPECT_FALSE(registry.write_text(kClassesRoot, too_long + "\\", "x"));
  for (const char* key : {"\\DefaultIcon", "\\Shell\\Open\\Command", "\\Shell", ""})
    EXPECT_EQ(registry.delete_item(kClassesRoot, "\\" + too_long + key), Deletion::not_there)
        << key;
}

// The root key's own values are never written or deleted, however the path names them; the
// scratch root stands for the classes root.
TEST_F(RegistryItemsTest, TheRootsOwnValuesAreNeverTouched) {
  const std::string name = scratch("HemuRootValue");
  const auto root_default = raw_value("", "");
  for (const std::string& path :
       {name, "\\" + name, "\\\\" + name, std::string("\\"), std::string("\\\\")}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(registry.write_text(kClassesRoot, path, "x"));
    EXPECT_FALSE(registry.write_integer(kClassesRoot, path, 2));
  }
  EXPECT_FALSE(raw_value("", name));
  EXPECT_EQ(raw_value("", ""), root_default);

  // A value at the top of the root named like a key the removal asks for stays.
  put_raw_value("", name, REG_SZ, text_bytes("top"));
  EXPECT_EQ(registry.delete_item(kClassesRoot, "\\" + name), Deletion::not_there);
  EXPECT_EQ(raw_value("", name), (RegistryValue{REG_SZ, text_bytes("top")}));
}

TEST_F(RegistryItemsTest, OnlyTheClassesRootIsServed) {
  EXPECT_FALSE(registry.write_text(2, scratch() + "\\", "x"));
  EXPECT_EQ(registry.read_text(2, "Software\\"), "");
  EXPECT_EQ(registry.delete_item(0, "\\Software"), Deletion::failed);
}

// The removal names keys from the root with one leading backslash. The registry opens such a
// key path below the classes root (below that root only), so a value is found and deleted
// there; it refuses such a path for a key deletion (ERROR_BAD_PATHNAME), so the key is asked
// for without that backslash. The real classes root, then, with keys of the test's own.
class RegistryItemsOnTheClassesRoot : public ::testing::Test {
 protected:
  std::string scratch() { return keys.add(scratch_name()); }

  testkit::ScratchKeys keys;
  Win32Registry registry;
};

TEST_F(RegistryItemsOnTheClassesRoot, LeadingBackslashPathsNameKeysBelowTheRoot) {
  using testkit::create_key;
  using testkit::key_exists;
  using testkit::put_raw_value;
  using testkit::raw_value;
  const std::string cls = scratch();
  put_raw_value(cls, "DefaultIcon", REG_SZ, text_bytes("value"));
  put_raw_value(cls + "\\DefaultIcon", "", REG_SZ, text_bytes("key"));
  EXPECT_EQ(RegDeleteKeyA(HKEY_CLASSES_ROOT, ("\\" + cls + "\\DefaultIcon").c_str()),
            ERROR_BAD_PATHNAME);

  EXPECT_EQ(registry.delete_item(kClassesRoot, "\\" + cls + "\\DefaultIcon"), Deletion::deleted);
  EXPECT_FALSE(raw_value(cls, "DefaultIcon"));
  EXPECT_TRUE(key_exists(cls + "\\DefaultIcon"));
  EXPECT_EQ(registry.delete_item(kClassesRoot, "\\" + cls + "\\DefaultIcon"), Deletion::deleted);
  EXPECT_FALSE(key_exists(cls + "\\DefaultIcon"));
  EXPECT_EQ(registry.delete_item(kClassesRoot, "\\" + cls), Deletion::deleted);
  EXPECT_FALSE(key_exists(cls));
  EXPECT_EQ(registry.delete_item(kClassesRoot, "\\" + cls), Deletion::not_there);

  // Only one backslash is left out, and the root itself is never asked for: the key stays, and
  // that is a failure, not a key that is not there.
  const std::string other = scratch();
  create_key(other);
  EXPECT_EQ(registry.delete_item(kClassesRoot, "\\\\" + other), Deletion::failed);
  EXPECT_TRUE(key_exists(other));
  EXPECT_EQ(registry.delete_item(kClassesRoot, "\\"), Deletion::failed);
  EXPECT_EQ(registry.delete_item(kClassesRoot, ""), Deletion::failed);
}

// A value the caller may not delete stays, and says so, even though the key the whole path
// names is not there either. The denial is set on a key below the real classes root.
TEST_F(RegistryItemsOnTheClassesRoot, AValueThatCannotBeDeletedIsAFailure) {
  using testkit::put_raw_value;
  using testkit::raw_value;
  const std::string cls = scratch();
  put_raw_value(cls, "DefaultIcon", REG_SZ, text_bytes("kept"));
  const testkit::AccessDenied denial(cls, KEY_SET_VALUE);
  ASSERT_TRUE(denial.set()) << "RegSetKeySecurity failed";
  if (!testkit::refused(cls, KEY_SET_VALUE))
    GTEST_SKIP() << testkit::kIgnoredDenial;
  EXPECT_EQ(registry.delete_item(kClassesRoot, "\\" + cls + "\\DefaultIcon"), Deletion::failed);
  EXPECT_EQ(raw_value(cls, "DefaultIcon"), (RegistryValue{REG_SZ, text_bytes("kept")}));
  EXPECT_FALSE(registry.write_text(kClassesRoot, cls + "\\", "x"));
  EXPECT_FALSE(raw_value(cls, ""));
}

// What the program wrote, read by the system's own registry tool in another process.
TEST_F(RegistryItemsTest, ReadableFromOutsideWithRegExe) {
  const std::string ext = scratch(".hemu");
  registry.write_text(kClassesRoot, ext + "\\", "Outside Check");
  registry.write_integer(kClassesRoot, ext + "\\EditFlags", 2);

  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read_end = nullptr, write_end = nullptr;
  ASSERT_TRUE(CreatePipe(&read_end, &write_end, &inherit, 0));
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = write_end;
  startup.hStdError = write_end;
  PROCESS_INFORMATION process{};
  std::string command = "reg.exe query HKCU\\" + root.path() + "\\" + ext;
  ASSERT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                             nullptr, nullptr, &startup, &process));
  CloseHandle(write_end);
  std::string output;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(read_end, buffer, sizeof buffer, &got, nullptr) && got > 0)
    output.append(buffer, got);
  if (WaitForSingleObject(process.hProcess, 30000) == WAIT_TIMEOUT)
    TerminateProcess(process.hProcess, 1);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  CloseHandle(read_end);

  EXPECT_NE(output.find("Outside Check"), std::string::npos) << output;
  EXPECT_NE(output.find("REG_SZ"), std::string::npos) << output;
  EXPECT_NE(output.find("EditFlags"), std::string::npos) << output;
  EXPECT_NE(output.find("REG_DWORD"), std::string::npos) << output;
}

}  // namespace
}  // namespace hemu
