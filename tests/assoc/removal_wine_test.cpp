// Association removal on Wine's registry: what it removes, and that it removes nothing else.
#include "engine_on_wine.h"

namespace hemu {
namespace {

using namespace hemu::testkit;

class RemovalOnWine : public EngineOnWine {
 protected:
  // The lines classes_differences() gives for a key that appeared, with these values.
  static void expect_added(std::set<std::string>& expected, const std::string& key,
                           std::initializer_list<std::string> values = {}) {
    expected.insert("+HKCR\\" + key);
    for (const std::string& value : values)
      expected.insert("+HKCR\\" + key + "|" + value);
  }
};

TEST_F(RemovalOnWine, RoundTripLeavesOnlyEmptyExtensionEntries) {
  const std::string cls = new_class();
  const std::string text = extensions({scratch_name("r"), scratch_name("s")});
  const RegistrySnapshot before = take_classes_snapshot();
  associate(text, cls);
  toolkit.statuses.clear();
  remove(text);

  EXPECT_EQ(toolkit.statuses, (std::vector<std::string>{"正在取消关联...", "取消关联成功"}));
  EXPECT_FALSE(key_exists(cls));
  for (const std::string& ext : extension_keys)
    EXPECT_EQ(raw_value(ext, ""), (RegistryValue{REG_SZ, {0}})) << ext;
  std::set<std::string> expected;
  for (const std::string& ext : extension_keys)
    expect_added(expected, ext, {""});
  EXPECT_EQ(classes_differences(before, take_classes_snapshot()), expected);
}

TEST_F(RemovalOnWine, UnassociatedExtensionsGetAnEmptyDefaultAndKeepTheRest) {
  const std::string text = extensions({scratch_name("nokey"), scratch_name("nodefault"),
                                       scratch_name("dword"), scratch_name("bin")});
  const std::string &no_key = extension_keys[0], &no_default = extension_keys[1],
                    &dword = extension_keys[2], &binary = extension_keys[3];
  put_raw_value(no_default, "Content Type", REG_SZ, text_bytes("text/plain"));
  put_raw_value(no_default + "\\OpenWithProgids", "x", REG_SZ, text_bytes(""));
  put_raw_value(dword, "", REG_DWORD, {1, 0, 0, 0});
  put_raw_value(binary, "", REG_BINARY, {'t', 'x', 't', 0});
  const RegistrySnapshot before = take_classes_snapshot();

  remove(text);

  std::set<std::string> expected;
  expect_added(expected, no_key, {""});
  expected.insert("+HKCR\\" + no_default + "|");
  expected.insert("~HKCR\\" + dword + "|");
  expected.insert("~HKCR\\" + binary + "|");
  EXPECT_EQ(classes_differences(before, take_classes_snapshot()), expected);
  for (const std::string& ext : extension_keys)
    EXPECT_EQ(raw_value(ext, ""), (RegistryValue{REG_SZ, {0}}));
  EXPECT_EQ(toolkit.statuses.back(), "取消关联成功");
  EXPECT_NE(shell.bound_entry(), nullptr);
}

// Only what the removal names is touched: for a class key holding values named like the keys
// it asks for, those values go; extensions that are not listed, other verbs, and values at the
// top of the classes root stay.
TEST_F(RemovalOnWine, RemovesOnlyWhatItNames) {
  const std::string cls = new_class();
  const std::string text = extensions({scratch_name("p"), scratch_name("q")});
  const std::string unlisted = "." + scratch_name("unlisted");
  keys.push_back(unlisted);
  for (const std::string& ext : extension_keys)
    put_raw_value(ext, "", REG_SZ, text_bytes(cls));
  put_raw_value(unlisted, "", REG_SZ, text_bytes(cls));
  put_raw_value(cls, "DefaultIcon", REG_SZ, text_bytes("a value, not the key"));
  put_raw_value(cls, "Shell", REG_SZ, text_bytes("a value too"));
  put_raw_value(cls, "Other", REG_SZ, text_bytes("kept"));
  put_raw_value(cls + "\\Shell\\Open", "Command", REG_SZ, text_bytes("value under Open"));
  put_raw_value(cls + "\\Shell\\Edit\\Command", "", REG_SZ, text_bytes("edit verb"));
  put_raw_value(cls + "\\DefaultIcon", "", REG_SZ, text_bytes("icon"));
  // A value at the top of the classes root named like the class.
  root_values.push_back(cls);
  put_raw_value("", cls, REG_SZ, text_bytes("top"));
  const RegistrySnapshot before = take_classes_snapshot();

  remove(text);

  // DefaultIcon and Shell are values of the class key here, so the first extension's pass
  // takes those values and leaves the keys; Shell\Open loses its value Command and then, empty,
  // the key itself. The second extension names the same class: DefaultIcon now names no value,
  // so its key goes. Shell keeps its other verb, so it and the class key stay.
  const std::set<std::string> expected = {
      "-HKCR\\" + cls + "|DefaultIcon",    "-HKCR\\" + cls + "|Shell",
      "-HKCR\\" + cls + "\\DefaultIcon",   "-HKCR\\" + cls + "\\Shell\\Open",
      "~HKCR\\" + extension_keys[0] + "|", "~HKCR\\" + extension_keys[1] + "|"};
  EXPECT_EQ(classes_differences(before, take_classes_snapshot()), expected);
  EXPECT_EQ(raw_value(unlisted, ""), (RegistryValue{REG_SZ, text_bytes(cls)}));
  EXPECT_EQ(raw_value("", cls), (RegistryValue{REG_SZ, text_bytes("top")}));
}

TEST_F(RemovalOnWine, ExpandableClassNameIsExpandedBeforeUse) {
  const std::string cls = new_class();
  const std::string text = extensions({scratch_name("x")});
  SetEnvironmentVariableA("HEMU_TEST_CLASS", cls.c_str());
  put_raw_value(extension_keys[0], "", REG_EXPAND_SZ, text_bytes("%HEMU_TEST_CLASS%"));
  put_raw_value(cls, "DefaultIcon", REG_SZ, text_bytes("named through the variable"));
  remove(text);
  EXPECT_FALSE(raw_value(cls, "DefaultIcon"));
  EXPECT_EQ(raw_value(extension_keys[0], ""), (RegistryValue{REG_SZ, {0}}));
}

// A scripted run of presses: association, removal, re-association under a shared class, and
// removal of extensions whose class is empty; afterwards every difference is one the presses
// name.
TEST_F(RemovalOnWine, ScriptedPressesChangeOnlyTheirOwnEntries) {
  const std::string first = new_class(), shared = new_class();
  const std::string one = extensions({scratch_name("one")});
  const std::string two = extensions({scratch_name("two"), scratch_name("three")});
  const std::string empty_class = extensions({scratch_name("empty")});
  put_raw_value(shared + "\\Shell\\Print\\Command", "", REG_SZ, text_bytes("print"));
  const RegistrySnapshot before = take_classes_snapshot();
  const bool dot_existed = before.count("HKCR\\.") != 0;
  if (!dot_existed)
    keys.push_back(".");  // the last removal makes it

  associate(one, first);
  remove(one);
  associate(two, shared);
  associate(one, shared);
  remove(two + "|" + empty_class);
  remove("|");  // one empty member: the key "." gets an empty default

  // The first class went whole. The shared class lost DefaultIcon and Shell\Open with its
  // Command; its Shell key keeps the Print verb, so Shell and the class key with the values
  // the association wrote stay.
  std::set<std::string> expected = {"+HKCR\\" + shared + "|", "+HKCR\\" + shared + "|EditFlags"};
  for (const std::string& ext : extension_keys)
    expect_added(expected, ext, {""});
  if (!dot_existed)
    expect_added(expected, ".", {""});
  std::set<std::string> actual = classes_differences(before, take_classes_snapshot());
  if (dot_existed)
    actual.erase("~HKCR\\.|"), actual.erase("+HKCR\\.|");
  EXPECT_EQ(actual, expected);
  // The extension associated last still points at the shared class.
  EXPECT_EQ(raw_value(extension_keys[0], ""), (RegistryValue{REG_SZ, text_bytes(shared)}));
}

}  // namespace
}  // namespace hemu
