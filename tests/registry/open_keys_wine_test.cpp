// The keys a press holds open, on Wine's real registry: names folded as the system folds them,
// values set through them read back, and nothing learnt through a key that has gone used again.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/win32_text_codec.h"
#include "registry/win32_open_keys.h"
#include "registry_wide.h"

namespace hemu {
namespace {

using testkit::make_wide_key;
using testkit::put_wide_value;
using testkit::utf16_text;
using testkit::wide_value;
using Bytes = std::vector<BYTE>;

constexpr auto kClasses = RegistryRoot::classes;

KeyPath path(std::u16string_view text) {
  return KeyPath::from_registry_path(text);
}

std::u16string system_folding(std::u16string_view name) {
  std::wstring folded(name.size(), L'\0');
  const int length = static_cast<int>(name.size());
  EXPECT_EQ(LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE,
                          reinterpret_cast<const wchar_t*>(name.data()), length, folded.data(),
                          length, nullptr, nullptr, 0),
            length);
  return to_u16(folded);
}

// ASCII names are folded without asking the system, every other one by it: the two roads must
// give what the system gives.
TEST(FoldName, FoldsAsTheSystemDoes) {
  std::vector<std::u16string> names;
  for (char16_t unit = 0; unit < 0x80; ++unit)
    names.push_back(std::u16string(1, unit));
  names.insert(names.end(), {u"", u".HemuBench_12 Doc", u"Shell\\Open", u"a\u00f1b",
                             u"\u00df\u01c5\u0131\u03c2", u"\uff41\u0430", u"x\U0001F600"});
  for (const std::u16string& name : names) {
    const std::u16string expected = system_folding(name);
    EXPECT_EQ(fold_name(name), expected) << "unit " << static_cast<int>(name.empty() ? 0 : name[0]);
    std::u16string text = u"k\\";
    append_folded_name(text, name);
    EXPECT_EQ(text, u"k\\" + expected);
  }
}

class OpenKeysTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(classes.get() && user.get()) << "no scratch root"; }

  LONG set(std::u16string_view key, std::u16string_view name, std::u16string_view text) {
    const Bytes data = utf16_text(text);
    return keys.set_value(kClasses, path(key), name, REG_SZ, data.data(), data.size());
  }
  // The value as the open keys give it: its bytes, or "missing" or "failed".
  Bytes value(std::u16string_view key, std::u16string_view name) {
    const StoredValue* stored = nullptr;
    switch (keys.value(kClasses, path(key), name, 1024, stored)) {
      case OpenKeys::Lookup::found:
        return Bytes(stored->data.begin(), stored->data.end());
      case OpenKeys::Lookup::missing:
        return Bytes{'m', 'i', 's', 's', 'i', 'n', 'g'};
      case OpenKeys::Lookup::failed:
        break;
    }
    return Bytes{'f', 'a', 'i', 'l', 'e', 'd'};
  }

  testkit::WideScratchRoot classes, user;
  OpenKeys keys{classes.get(), user.get()};
  const Bytes missing{'m', 'i', 's', 's', 'i', 'n', 'g'};
};

// A press sets thousands of values it never reads again and keeps none of them; one it does
// read afterwards is read from the registry, on a key it made as on one it found.
TEST_F(OpenKeysTest, AValueSetReadsBackAsSet) {
  ASSERT_TRUE(put_wide_value(classes.get(), u"Old", u"known", REG_SZ, utf16_text(u"before")));
  ASSERT_EQ(value(u"Old", u"known"), utf16_text(u"before"));
  ASSERT_EQ(value(u"Old", u"Absent"), missing);

  EXPECT_EQ(set(u"New\\Key", u"a", u"one"), ERROR_SUCCESS);
  EXPECT_EQ(set(u"Old", u"known", u"after"), ERROR_SUCCESS);
  EXPECT_EQ(set(u"Old", u"absent", u"now there"), ERROR_SUCCESS);
  EXPECT_EQ(set(u"Old", u"other", u"new"), ERROR_SUCCESS);

  EXPECT_EQ(value(u"New\\Key", u"A"), utf16_text(u"one"));
  EXPECT_EQ(value(u"New\\Key", u"b"), missing);
  EXPECT_EQ(keys.holds_value(kClasses, path(u"new\\key"), u"a"), OpenKeys::Lookup::found);
  EXPECT_EQ(value(u"Old", u"KNOWN"), utf16_text(u"after"));
  EXPECT_EQ(value(u"Old", u"Absent"), utf16_text(u"now there"));
  EXPECT_EQ(value(u"Old", u"other"), utf16_text(u"new"));
  EXPECT_EQ(wide_value(classes.get(), u"New\\Key", u"a")->data, utf16_text(u"one"));
}

// What was read through a key the press deleted is not what the key holds once it is made again.
TEST_F(OpenKeysTest, AKeyMadeAgainHoldsNothingOfBefore) {
  ASSERT_TRUE(put_wide_value(classes.get(), u"Gone", u"v", REG_SZ, utf16_text(u"old")));
  ASSERT_EQ(value(u"Gone", u"v"), utf16_text(u"old"));
  ASSERT_EQ(keys.delete_key(kClasses, path(u"Gone")), ERROR_SUCCESS);
  EXPECT_EQ(value(u"Gone", u"v"), missing);
  EXPECT_EQ(set(u"GONE", u"w", u"new"), ERROR_SUCCESS);
  EXPECT_EQ(value(u"Gone", u"v"), missing);
  EXPECT_EQ(value(u"Gone", u"w"), utf16_text(u"new"));
}

// Keys that went behind the press's back, found gone by it: what was learnt below them counts for
// nothing once a key above is made again, neither the values read nor the handles held.
TEST_F(OpenKeysTest, NothingLearntBelowAKeyThatWentIsUsedAgain) {
  ASSERT_TRUE(put_wide_value(classes.get(), u"A\\B", u"n", REG_SZ, utf16_text(u"old")));
  ASSERT_EQ(value(u"A\\B", u"n"), utf16_text(u"old"));
  ASSERT_EQ(RegDeleteKeyW(classes.get(), L"A\\B"), ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteKeyW(classes.get(), L"A"), ERROR_SUCCESS);

  EXPECT_EQ(keys.delete_key(kClasses, path(u"A")), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(value(u"A\\B", u"n"), missing);
  EXPECT_EQ(set(u"A", u"x", u"made again"), ERROR_SUCCESS);
  EXPECT_EQ(value(u"A\\B", u"n"), missing);
  EXPECT_TRUE(keys.open(kClasses, path(u"A\\B")).missing);

  // Made again by someone else: found, through a handle of its own.
  ASSERT_TRUE(put_wide_value(classes.get(), u"A\\C", u"n", REG_SZ, utf16_text(u"other")));
  EXPECT_EQ(value(u"A\\C", u"n"), utf16_text(u"other"));
  EXPECT_EQ(set(u"A\\B", u"n", u"new"), ERROR_SUCCESS);
  EXPECT_EQ(wide_value(classes.get(), u"A\\B", u"n")->data, utf16_text(u"new"));
}

// A key known to be missing answers for every key below it, asked for by path or by a path and
// the names below it.
TEST_F(OpenKeysTest, AMissingKeyAnswersForTheKeysBelowIt) {
  ASSERT_TRUE(make_wide_key(classes.get(), u"There"));
  EXPECT_TRUE(keys.open(kClasses, path(u"Not")).missing);
  EXPECT_TRUE(keys.known_missing(kClasses, path(u"not\\x"), u""));
  EXPECT_TRUE(keys.known_missing(kClasses, KeyPath(), u"\\NOT\\\\y"));
  EXPECT_FALSE(keys.known_missing(kClasses, path(u"There"), u"x"));
  EXPECT_FALSE(keys.known_missing(kClasses, KeyPath(), u"Other"));
  EXPECT_EQ(value(u"Not\\x", u""), missing);
  EXPECT_EQ(keys.delete_key(kClasses, path(u"Not\\x")), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(set(u"Not\\x", u"v", u"made"), ERROR_SUCCESS);
  EXPECT_FALSE(keys.known_missing(kClasses, path(u"Not\\x"), u""));
  EXPECT_EQ(value(u"not", u"v"), missing);
  EXPECT_EQ(value(u"not\\X", u"v"), utf16_text(u"made"));
}

}  // namespace
}  // namespace hemu
