/*
 * Tests split_text and ends_with_backslash on text where two-byte GBK characters may carry a trail
 * byte equal to the separator. A table of SplitCase rows drives split_text, checking that such a
 * trail byte never splits and that one final separator adds no empty member while earlier empty
 * members stay. It also checks that 0x80 and 0xFF count as single bytes and that a lone lead byte
 * at the end stays in its member. A long generated text checks member count and order, and
 * ends_with_backslash is checked on paths whose last 0x5C may be a trail byte.
 */
#include "assoc/text_split.h"
#include "base/gbk.h"

#include <gtest/gtest.h>

namespace hemu {
namespace {

using Members = std::vector<std::string>;

// One table row: the name is printed when the row fails, and members is the exact list split_text
// must give for text and separator.
struct SplitCase {
  const char* name;
  std::string text;
  char separator;
  Members members;
};

// Two-byte characters with trail bytes that look like separators: 0x81 0x7C and 0x95 0x5C.
const std::string kTrailBar = std::string("\x81") + "\x7c";
const std::string kTrailBackslash = std::string("\x95") + "\x5c";

TEST(SplitText, FollowsTheGbkRule) {
  // In "\xb1|x|y" the lead byte 0xB1 takes the '|' after it as its trail byte, so only the second
  // '|' separates, giving "\xb1|x" and "y".
  const SplitCase cases[] = {
      {"two members", "txt|ini", '|', {"txt", "ini"}},
      {"one member", "txt", '|', {"txt"}},
      {"empty middle member", "txt||ini", '|', {"txt", "", "ini"}},
      {"leading separator", "|txt", '|', {"", "txt"}},
      {"final separator adds nothing", "txt|", '|', {"txt"}},
      {"two final separators", "txt||", '|', {"txt", ""}},
      {"lone separator", "|", '|', {""}},
      {"two separators", "||", '|', {"", ""}},
      {"empty text", "", '|', {}},
      {"blanks are kept", " txt | ini ", '|', {" txt ", " ini "}},
      {"dots and case kept", ".TXT|Ini", '|', {".TXT", "Ini"}},
      {"trail byte 0x7C does not separate",
       "a" + kTrailBar + "b|c",
       '|',
       {"a" + kTrailBar + "b", "c"}},
      {"half character at the end stays in the last member", "txt|ab\xb1", '|', {"txt", "ab\xb1"}},
      {"half character right after a separator", "txt|\xb1", '|', {"txt", "\xb1"}},
      {"lone lead byte", "\xb1", '|', {"\xb1"}},
      {"separator as a trail byte", "\xb1|x|y", '|', {"\xb1|x", "y"}},
      {"the euro sign 0x80 stands alone", "\x80|rtx", '|', {"\x80", "rtx"}},
      {"0xFF stands alone", "\xff|rtx", '|', {"\xff", "rtx"}},
      {"0x81 is the first lead byte", "\x81|x|y", '|', {"\x81|x", "y"}},
      {"0xFE is the last lead byte", "\xfe\\x", '\\', {"\xfe\\x"}},
      {"cache path gives folders then file",
       "C:\\WINDOWS\\Temp\\Cache1.ico",
       '\\',
       {"C:", "WINDOWS", "Temp", "Cache1.ico"}},
      {"path with final backslash ends with its last folder",
       "C:\\WINDOWS\\Temp\\",
       '\\',
       {"C:", "WINDOWS", "Temp"}},
      {"trail byte 0x5C does not separate",
       "C:\\" + kTrailBackslash + "\\x.ico",
       '\\',
       {"C:", kTrailBackslash, "x.ico"}},
  };
  for (const SplitCase& c : cases) {
    // Streaming the name makes a failure report which row broke.
    EXPECT_EQ(split_text(c.text, c.separator), c.members) << c.name;
  }
}

TEST(SplitText, HandlesTenThousandMembers) {
  std::string text;
  // Builds "e0|e1|...|e9999": no separator before the first member, so there are 9999 separators
  // and 10000 members.
  for (int i = 0; i < 10000; ++i)
    text += (i ? "|" : "") + std::string("e") + std::to_string(i);
  const Members members = split_text(text, '|');
  ASSERT_EQ(members.size(), 10000u);
  EXPECT_EQ(members.front(), "e0");
  EXPECT_EQ(members.back(), "e9999");
}

TEST(EndsWithBackslash, IgnoresTrailBytes) {
  EXPECT_TRUE(ends_with_backslash("C:\\WINDOWS\\"));
  EXPECT_FALSE(ends_with_backslash("C:\\WINDOWS"));
  EXPECT_FALSE(ends_with_backslash(""));
  // Here the final 0x5C is the trail byte of 0x95, so the text does not end with a backslash; one
  // more real backslash after it does.
  EXPECT_FALSE(ends_with_backslash("C:\\" + kTrailBackslash));
  EXPECT_TRUE(ends_with_backslash("C:\\" + kTrailBackslash + "\\"));
  EXPECT_TRUE(ends_with_backslash("C:\\\x80\\"));  // the euro sign is one byte
  EXPECT_TRUE(ends_with_backslash("C:\\\xff\\"));
}

}  // namespace
}  // namespace hemu
