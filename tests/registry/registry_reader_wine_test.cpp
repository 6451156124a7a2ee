// The executor as the commands' reader, on Wine's real registry: what a value reads as, the
// subkeys a key lists, and reads kept from one press's first read to its apply.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/win32_text_codec.h"
#include "registry/win32_registry_press.h"
#include "registry_scratch.h"
#include "registry_wide.h"
#include "scratch_restore_folder.h"

namespace hemu {
namespace {

using testkit::put_wide_value;
using testkit::utf16_text;
using testkit::utf16_units;
using Bytes = std::vector<BYTE>;

// Short names for the two roots; the press maps kClasses to the first handle in its constructor
// list and kUser to the second, as the reads of the user root below show.
constexpr auto kClasses = RegistryRoot::classes;
constexpr auto kUser = RegistryRoot::current_user;

// Builds a KeyPath from backslash-separated text, the same form the tests hand to put_wide_value
// on the raw scratch keys.
KeyPath path(std::u16string_view text) {
  return KeyPath::from_registry_path(text);
}

// Both roots are keys of the test's own; restore files go to a folder of its own.
class ReaderTest : public ::testing::Test {
 protected:
  // Every read below goes through these two keys, so a test stops at once if either could not be
  // made rather than reporting misleading empty reads.
  void SetUp() override { ASSERT_TRUE(classes.get() && user.get()) << "no scratch root"; }

  // Declared before press on purpose: members are initialised in declaration order, and press is
  // built from these handles and from the folder's lookup.
  testkit::WideScratchRoot classes, user;
  testkit::ScratchRestoreFolder folder;
  Win32RegistryPress press{{classes.get(), user.get()}, folder.lookup()};
};

// One planted value: its registry type, its raw bytes as stored, and the text read_text must give
// back for it.
struct TextRow {
  const char* label;
  DWORD type;
  Bytes data;
  std::u16string text;
};

TEST_F(ReaderTest, AValueReadsAsItsTextOrAsTheEmptyText) {
  // Set in this process only, so that the REG_EXPAND_SZ rows expand against a known value that
  // also holds a letter outside the code page.
  SetEnvironmentVariableW(L"HEMU_READER_FOLDER", L"C:\\Expanded\u00f1");
  const std::u16string long_text(40000, u'x');  // 80,000 bytes: more than a text may take
  // 30,000 units is 60,000 bytes plus the nul utf16_text appends, and it must still come back
  // whole.
  const std::u16string longest_read(30000, u'y');
  // Only REG_SZ and REG_EXPAND_SZ read as text; every other type, and data too long, read as
  // empty. A text ends at its first nul and a trailing odd byte is dropped: {'a',0,'b',0,'c'} is
  // five bytes, two whole units, so it reads "ab".
  const TextRow rows[] = {
      {"Text", REG_SZ, utf16_text(u"plain text"), u"plain text"},
      {"TextWithoutItsNul", REG_SZ, utf16_units(u"abc"), u"abc"},
      {"TextWithANulInside", REG_SZ, utf16_units(std::u16string_view(u"a\0b\0", 4)), u"a"},
      {"TextOfOddLength", REG_SZ, {'a', 0, 'b', 0, 'c'}, u"ab"},
      {"TextOfOneByte", REG_SZ, {'a'}, u""},
      {"EmptyData", REG_SZ, {}, u""},
      {"EmptyText", REG_SZ, {0, 0}, u""},
      {"TextOutsideTheCodePage", REG_SZ, utf16_text(u"\u00f1\u00df\U0001F600"),
       u"\u00f1\u00df\U0001F600"},
      {"Expandable", REG_EXPAND_SZ, utf16_text(u"%HEMU_READER_FOLDER%\\x.ico"),
       u"C:\\Expanded\u00f1\\x.ico"},
      {"ExpandableWithoutItsNul", REG_EXPAND_SZ, utf16_units(u"%HEMU_READER_FOLDER%"),
       u"C:\\Expanded\u00f1"},
      {"ExpandableOfOddLength", REG_EXPAND_SZ, {'%', 0, 'Q', 0, '%'}, u"%Q"},
      {"ExpandableUnknownVariable", REG_EXPAND_SZ, utf16_text(u"%HEMU_NO_SUCH_VARIABLE%"),
       u"%HEMU_NO_SUCH_VARIABLE%"},
      {"Dword", REG_DWORD, {2, 0, 0, 0}, u""},
      {"BinaryLikeText", REG_BINARY, utf16_text(u"text"), u""},
      {"MultiText", REG_MULTI_SZ, utf16_units(std::u16string_view(u"a\0b\0\0", 5)), u""},
      {"None", REG_NONE, utf16_text(u"text"), u""},
      {"TooLongAText", REG_SZ, utf16_text(long_text), u""},
      {"LongestTextRead", REG_SZ, utf16_text(longest_read), longest_read},
  };
  // Every value is planted under the one key "Values" before any read, so no read can be kept from
  // before its value existed.
  for (const TextRow& row : rows) {
    const std::u16string name = to_u16(testkit::wide(row.label));
    ASSERT_TRUE(put_wide_value(classes.get(), u"Values", name, row.type, row.data)) << row.label;
  }
  for (const TextRow& row : rows) {
    const std::u16string name = to_u16(testkit::wide(row.label));
    EXPECT_EQ(press.read_text(kClasses, path(u"Values"), name), row.text) << row.label;
  }
}

// Key holds only a named value and Key\Sub only a default, so each miss below differs from the one
// hit by just its key or its name.
TEST_F(ReaderTest, MissingKeysAndValuesReadAsTheEmptyText) {
  ASSERT_TRUE(put_wide_value(classes.get(), u"Key", u"other", REG_SZ, utf16_text(u"x")));
  ASSERT_TRUE(put_wide_value(classes.get(), u"Key\\Sub", u"", REG_SZ, utf16_text(u"sub")));
  const std::pair<std::u16string, std::u16string> missing[] = {
      {u"Key", u""},            // no default value
      {u"Key", u"missing"},     // no such value
      {u"Missing", u""},        // no such key
      {u"Missing\\Sub", u"x"},  // nor the key above it
      {u"Key\\Sub\\Deeper", u""},
  };
  for (const auto& [key, name] : missing) {
    // A miss of any kind reads as the empty text, not as a failure.
    EXPECT_EQ(press.read_text(kClasses, path(key), name), u"")
        << testkit::snapshot_name(to_wstring(key)) << "|"
        << testkit::snapshot_name(to_wstring(name));
  }
  EXPECT_EQ(press.read_text(kClasses, path(u"Key\\Sub"), u""), u"sub");
  // The other root is another key.
  EXPECT_EQ(press.read_text(kUser, path(u"Key\\Sub"), u""), u"");
}

TEST_F(ReaderTest, NamesOutsideTheCodePageAndInOtherLetterCase) {
  const std::u16string key = u"rt\u00f1\\\u540d\u00df\U0001F600";
  ASSERT_TRUE(put_wide_value(classes.get(), key, u"\u00f1ame", REG_SZ, utf16_text(u"\u00f1")));
  ASSERT_TRUE(put_wide_value(classes.get(), u"MiXed\\Case", u"VaLue", REG_SZ, utf16_text(u"m")));
  ASSERT_TRUE(put_wide_value(user.get(), u"rt\u00f1", u"", REG_SZ, utf16_text(u"user \u00df")));

  // The names reach the registry as UTF-16 whole, so a key with characters outside the code page,
  // a surrogate pair among them, is found.
  EXPECT_EQ(press.read_text(kClasses, path(key), u"\u00f1ame"), u"\u00f1");
  // A name of the code page ("rt?") is another key.
  EXPECT_EQ(press.read_text(kClasses, path(u"rt?\\\u540d\u00df\U0001F600"), u"\u00f1ame"), u"");
  // Key and value names match whatever their letter case, in both roots.
  EXPECT_EQ(press.read_text(kClasses, path(u"mIxEd\\CASE"), u"value"), u"m");
  EXPECT_EQ(press.read_text(kUser, path(u"RT\u00f1"), u""), u"user \u00df");
}

TEST_F(ReaderTest, SubkeysAreListedInTheRegistrysOrder) {
  // A name of kLongestKeyName units checks that the longest name a key may have is listed in full.
  const std::u16string longest(kLongestKeyName, u'k');
  const std::vector<std::u16string> planted = {u"b", u"A", u"\u00f1\u540d", u"\U0001F600", longest};
  for (const std::u16string& name : planted)
    ASSERT_TRUE(testkit::make_wide_key(classes.get(), u"Parent\\" + name));
  // A value on Parent and a key beside it, not below it, must not show up among Parent's subkeys.
  ASSERT_TRUE(put_wide_value(classes.get(), u"Parent", u"a value", REG_SZ, utf16_text(u"v")));
  ASSERT_TRUE(testkit::make_wide_key(classes.get(), u"Leaf"));

  // The order the registry itself enumerates them in.
  std::vector<std::u16string> enumerated;
  {
    UniqueKey parent;
    ASSERT_EQ(RegOpenKeyExW(classes.get(), L"Parent", 0, KEY_READ, parent.put()), ERROR_SUCCESS);
    wchar_t name[300];
    for (DWORD index = 0;; ++index) {
      // RegEnumKeyExW overwrites size with the length of the name it read, without its nul, so it
      // is reset to the buffer's length on each round and then used to cut the name.
      DWORD size = 300;
      if (RegEnumKeyExW(parent.get(), index, name, &size, nullptr, nullptr, nullptr, nullptr) !=
          ERROR_SUCCESS)
        break;
      enumerated.push_back(to_u16(std::wstring_view(name, size)));
    }
  }
  ASSERT_EQ(enumerated.size(), planted.size());

  // Asked in lower case, the list must still be Parent's, and in the registry's own order rather
  // than sorted.
  EXPECT_EQ(press.subkey_names(kClasses, path(u"parent")), enumerated);
  // A key with no subkeys lists as an empty vector, while a missing key, or one under a missing
  // key, gives nullopt.
  EXPECT_EQ(press.subkey_names(kClasses, path(u"Leaf")), std::vector<std::u16string>());
  EXPECT_EQ(press.subkey_names(kClasses, path(u"Missing")), std::nullopt);
  EXPECT_EQ(press.subkey_names(kClasses, path(u"Missing\\Below")), std::nullopt);
  EXPECT_EQ(press.subkey_names(kUser, path(u"Parent")), std::nullopt);
}

// The reads of a press are kept for its apply: a change made behind its back in between is not
// seen until the press lets its reads go, by forgetting them or by applying.
TEST_F(ReaderTest, ReadsAreKeptUntilForgottenOrApplied) {
  ASSERT_TRUE(put_wide_value(classes.get(), u".ext", u"", REG_SZ, utf16_text(u"Old")));
  ASSERT_EQ(press.read_text(kClasses, path(u".ext"), u""), u"Old");
  // A miss is kept as well: .missing must still read empty after it is made below.
  ASSERT_EQ(press.read_text(kClasses, path(u".missing"), u""), u"");

  ASSERT_TRUE(put_wide_value(classes.get(), u".ext", u"", REG_SZ, utf16_text(u"New")));
  ASSERT_TRUE(put_wide_value(classes.get(), u".missing", u"", REG_SZ, utf16_text(u"Made")));
  // The kept read of .ext answers for .EXT too, so the keeping ignores letter case.
  EXPECT_EQ(press.read_text(kClasses, path(u".EXT"), u""), u"Old");
  EXPECT_EQ(press.read_text(kClasses, path(u".missing"), u""), u"");

  press.forget_reads();
  EXPECT_EQ(press.read_text(kClasses, path(u".ext"), u""), u"New");
  EXPECT_EQ(press.read_text(kClasses, path(u".missing"), u""), u"Made");

  ASSERT_TRUE(put_wide_value(classes.get(), u".ext", u"", REG_SZ, utf16_text(u"Newer")));
  // Even an apply with no changes lets the kept reads go.
  const PressOutcome outcome = press.apply({});
  ASSERT_EQ(outcome.stop, PressOutcome::Stop::none);
  EXPECT_EQ(press.read_text(kClasses, path(u".ext"), u""), u"Newer");
}

}  // namespace
}  // namespace hemu
