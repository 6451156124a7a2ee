/*
 * Tests KeyPath, which holds a key path as a list of names split at backslashes.
 * from_registry_path drops the empty names that doubled, leading or trailing backslashes make,
 * while from_key_names refuses any path that has one. The later tests check that text, parent,
 * child, last_name, fits, is_within and the ordering all work on that list of names. They also
 * check that names compare case-sensitively.
 */
#include "registry/key_path.h"

#include <gtest/gtest.h>

namespace hemu {
namespace {

using Names = std::vector<std::u16string>;

// One input path paired with the names it is expected to split into.
struct PathCase {
  std::u16string path;
  Names names;
};

TEST(KeyPath, RegistryPathPassesOverEmptyNames) {
  // Empty names between separators drop out, so "a\\\\b" gives just a and b, while spaces and
  // characters outside ASCII are kept as names.
  const PathCase cases[] = {
      {u"txtfile", {u"txtfile"}},
      {u"txtfile\\Shell\\Open", {u"txtfile", u"Shell", u"Open"}},
      {u"\\txtfile\\Shell", {u"txtfile", u"Shell"}},
      {u"txtfile\\Shell\\", {u"txtfile", u"Shell"}},
      {u"a\\\\b\\\\\\c", {u"a", u"b", u"c"}},
      {u"\\", {}},
      {u"\\\\\\", {}},
      {u"", {}},
      {u" \\ ", {u" ", u" "}},
      {u"ñ\\😀", {u"ñ", u"😀"}},
  };
  for (const PathCase& c : cases)
    EXPECT_EQ(KeyPath::from_registry_path(c.path).names(), c.names);
}

TEST(KeyPath, KeyNamesRefuseAnEmptyName) {
  const PathCase fine[] = {
      {u"txtfile", {u"txtfile"}},
      {u"App\\Doc", {u"App", u"Doc"}},
      {u"a]b\\-c\\ ", {u"a]b", u"-c", u" "}},
  };
  for (const PathCase& c : fine) {
    const auto path = KeyPath::from_key_names(c.path);
    ASSERT_TRUE(path);
    EXPECT_EQ(path->names(), c.names);
  }
  // Each of these would hold an empty name, for example the trailing one in "App\\", so it is
  // refused. The streamed size tells the failing cases apart.
  for (const std::u16string path : {u"", u"\\", u"\\App", u"App\\", u"A\\\\B", u"\\\\"})
    EXPECT_FALSE(KeyPath::from_key_names(path)) << path.size();
}

TEST(KeyPath, TextJoinsTheNames) {
  EXPECT_EQ(KeyPath().text(), u"");
  EXPECT_EQ(KeyPath::from_registry_path(u"\\a\\\\b\\").text(), u"a\\b");
  EXPECT_EQ(KeyPath::from_registry_path(u"x").text(), u"x");
}

TEST(KeyPath, ParentChildAndLastName) {
  const KeyPath root;
  const KeyPath a = KeyPath::from_registry_path(u"a");
  const KeyPath abc = KeyPath::from_registry_path(u"a\\b\\c");
  EXPECT_TRUE(root.is_root());
  EXPECT_FALSE(a.is_root());
  // The root is its own parent.
  EXPECT_EQ(root.parent(), root);
  EXPECT_EQ(a.parent(), root);
  EXPECT_EQ(abc.parent(), KeyPath::from_registry_path(u"a\\b"));
  EXPECT_EQ(root.last_name(), u"");
  EXPECT_EQ(abc.last_name(), u"c");
  // The child's path is read as the registry reads it.
  EXPECT_EQ(a.child(u"b\\c"), abc);
  // child splits its argument like from_registry_path, so an empty argument or a lone backslash
  // leaves the path as it was.
  EXPECT_EQ(a.child(u"\\b\\\\c\\"), abc);
  EXPECT_EQ(a.child(u""), a);
  EXPECT_EQ(a.child(u"\\"), a);
  EXPECT_EQ(root.child(u"a"), a);
  EXPECT_EQ(root.child(u""), root);
}

TEST(KeyPath, FitsWhenEveryNameIsAtMost255Units) {
  // A name of exactly kLongestKeyName units fits, and one more unit, as in longest plus "x", does
  // not.
  const std::u16string longest(kLongestKeyName, u'x');
  EXPECT_TRUE(KeyPath().fits());
  EXPECT_TRUE(KeyPath::from_registry_path(longest + u"\\" + longest).fits());
  EXPECT_FALSE(KeyPath::from_registry_path(u"a\\" + longest + u"x").fits());
  // Units, not characters: 128 characters outside the basic plane are 256 units.
  std::u16string pairs;
  for (int i = 0; i < 128; ++i)
    pairs += u"😀";
  EXPECT_FALSE(KeyPath::from_registry_path(pairs).fits());
  // Dropping two units removes one surrogate pair, leaving 127 pairs, which is 254 units.
  EXPECT_TRUE(KeyPath::from_registry_path(pairs.substr(2)).fits());
}

TEST(KeyPath, WithinComparesNameByName) {
  const KeyPath ab = KeyPath::from_registry_path(u"a\\b");
  EXPECT_TRUE(ab.is_within(ab));
  EXPECT_TRUE(ab.is_within(KeyPath::from_registry_path(u"a")));
  EXPECT_TRUE(ab.is_within(KeyPath()));
  EXPECT_TRUE(KeyPath().is_within(KeyPath()));
  EXPECT_FALSE(KeyPath().is_within(ab));
  EXPECT_FALSE(ab.is_within(KeyPath::from_registry_path(u"a\\b\\c")));
  // Names compare case-sensitively, so "A" is not a prefix of "a\\b".
  EXPECT_FALSE(ab.is_within(KeyPath::from_registry_path(u"A")));
  // Paths are compared name by name, not as strings, so "ab" is not within "a".
  EXPECT_FALSE(KeyPath::from_registry_path(u"ab").is_within(KeyPath::from_registry_path(u"a")));
  EXPECT_FALSE(ab.is_within(KeyPath::from_registry_path(u"b")));
}

TEST(KeyPath, OrderAndEquality) {
  const KeyPath a = KeyPath::from_registry_path(u"a"), ab = KeyPath::from_registry_path(u"a\\b");
  EXPECT_EQ(a, KeyPath::from_registry_path(u"\\a\\"));
  EXPECT_NE(a, ab);
  EXPECT_NE(a, KeyPath::from_registry_path(u"A"));
  // The root sorts first, and a path sorts before the longer paths it starts.
  EXPECT_TRUE(KeyPath() < a);
  EXPECT_TRUE(a < ab);
  EXPECT_FALSE(ab < a);
}

}  // namespace
}  // namespace hemu
