#include "assoc/item_path.h"

#include <gtest/gtest.h>

namespace hemu {
namespace {

struct DivisionCase {
  std::string path;
  std::string key_path;
  std::string value_name;
};

const std::string kTrailBackslash = std::string("\x95") + "\x5c";

TEST(DivideItemPath, SplitsAtTheLastStandaloneBackslash) {
  const DivisionCase cases[] = {
      // The item paths the association command writes.
      {"txtfile\\", "txtfile", ""},
      {"txtfile\\EditFlags", "txtfile", "EditFlags"},
      {"txtfile\\Shell\\Open\\Command\\", "txtfile\\Shell\\Open\\Command", ""},
      {"txtfile\\DefaultIcon\\", "txtfile\\DefaultIcon", ""},
      {".txt\\", ".txt", ""},
      {"..txt\\", "..txt", ""},
      {".\\", ".", ""},
      // The removal's paths keep their leading backslash.
      {"\\txtfile\\DefaultIcon", "\\txtfile", "DefaultIcon"},
      {"\\txtfile\\Shell\\Open\\Command", "\\txtfile\\Shell\\Open", "Command"},
      {"\\txtfile\\Shell\\Open", "\\txtfile\\Shell", "Open"},
      {"\\txtfile\\Shell", "\\txtfile", "Shell"},
      {"\\txtfile", "", "txtfile"},
      // With the empty class name.
      {"\\\\DefaultIcon", "\\", "DefaultIcon"},
      {"\\\\Shell\\Open\\Command", "\\\\Shell\\Open", "Command"},
      {"\\\\Shell\\Open", "\\\\Shell", "Open"},
      {"\\\\Shell", "\\", "Shell"},
      {"\\", "", ""},
      // No backslash: the root itself, the whole text as value name.
      {"EditFlags", "", "EditFlags"},
      {"", "", ""},
      // A backslash inside a class name or extension moves the split point.
      {"a\\b\\", "a\\b", ""},
      {".a\\b\\", ".a\\b", ""},
      // Trail byte 0x5C of a two-byte character is not a split point.
      {"key\\x" + kTrailBackslash, "key", "x" + kTrailBackslash},
      {"x" + kTrailBackslash, "", "x" + kTrailBackslash},
      {kTrailBackslash + "\\", kTrailBackslash, ""},
      // A lead byte at the very end stops the scan; what came before still counts.
      {"key\\val\xb1", "key", "val\xb1"},
      {"key\xb1", "", "key\xb1"},
      // The euro sign (0x80) and 0xFF are one-byte characters: the backslash after them counts.
      {"\x80\\", "\x80", ""},
      {"\x80\\EditFlags", "\x80", "EditFlags"},
      {"\xff\\", "\xff", ""},
  };
  for (const DivisionCase& c : cases) {
    const ItemPath item = divide_item_path(c.path);
    EXPECT_EQ(item.key_path, c.key_path) << c.path;
    EXPECT_EQ(item.value_name, c.value_name) << c.path;
  }
}

// A key path names keys below the root only when every key name in it holds something.
TEST(IsKeyPath, EveryKeyNameHoldsSomething) {
  const std::pair<std::string, bool> cases[] = {
      {"txtfile", true},
      {"App\\Doc", true},
      {"a\\b\\c", true},
      {" ", true},
      {".", true},
      {"txt|ini", true},
      {"", false},
      {"\\", false},
      {"\\\\", false},
      {"\\App", false},
      {"App\\", false},
      {"A\\\\B", false},
      {"\\App\\", false},
      // A trail byte 0x5C belongs to its character and is no backslash.
      {kTrailBackslash, true},
      {"x" + kTrailBackslash, true},
      {kTrailBackslash + "\\y", true},
      {"x" + kTrailBackslash + "\\", false},
      {"\\" + kTrailBackslash, false},
      // The euro sign (0x80) and 0xFF stand alone: the backslash after them is one of its own.
      {"\x80", true},
      {"\x80\\", false},
      {"\xff\\", false},
      // A lead byte at the very end is half a character: the backslash an item path puts after
      // it would become its second byte.
      {"key\xb1", false},
      {"\xb1", false},
      {"key\xb1\xb1", true},
  };
  for (const auto& [path, expected] : cases)
    EXPECT_EQ(is_key_path(path), expected) << path;
}

TEST(KeyNamesFit, EachNameHoldsAtMost255Characters) {
  const std::string longest(255, 'n');
  const std::string two_byte_longest = [] {
    std::string text;
    for (int i = 0; i < 255; ++i)
      text += "\xb1\xed";
    return text;
  }();
  const std::pair<std::string, bool> cases[] = {
      {"", true},
      {longest, true},
      {longest + "n", false},
      {"a\\" + longest + "\\b", true},
      {"a\\" + longest + "n\\b", false},
      {longest + "\\" + longest, true},
      // A two-byte character counts once; its trail byte 0x5C starts no new name.
      {two_byte_longest, true},
      {two_byte_longest + "n", false},
      {std::string(254, 'n') + kTrailBackslash, true},
      {std::string(254, 'n') + kTrailBackslash + "n", false},
  };
  for (const auto& [path, expected] : cases)
    EXPECT_EQ(key_names_fit(path), expected) << path.size();
}

TEST(EndsInHalfCharacter, OnlyALeadByteWithNothingAfterIt) {
  const std::pair<std::string, bool> cases[] = {
      {"", false},
      {"txt", false},
      {"\xb1", true},
      {"txt\xb1", true},
      {"\xb1\xb1", false},
      {"\xb1\xb1\xb1", true},
      {"x" + kTrailBackslash, false},
      {"\x80", false},  // the euro sign is a whole character
      {"\xff", false},
      {"\xfe", true},
      {"\x81", true},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(ends_in_half_character(text), expected) << text;
}

}  // namespace
}  // namespace hemu
