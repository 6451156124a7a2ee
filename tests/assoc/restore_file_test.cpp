/*
 * Tests the restore-file writer and parser in memory. write_restore_file turns a list of KeyState
 * (path, whether it existed, values to put back, names of values to delete) into REGEDIT4 text
 * with CRLF line ends, or gives nullopt when a key or name cannot be written or the text would
 * pass kMaxRestoreFileBytes. parse_restore_file reads such text back into KeyState, or gives
 * nullopt for anything outside that form. value_line wraps one value in an existing key "k" and
 * strips the shared header and closing blank line, so case tables compare just the value's line.
 * The round trip ties the two together: written text parses back equal.
 */
#include "assoc/restore_file.h"

#include <gtest/gtest.h>

namespace hemu {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Two-byte characters whose second byte looks like a backslash or a bar: 0x95 0x5C and 0x81 0x7C.
const std::string kTrailBackslash = std::string("\x95") + "\x5c";
const std::string kTrailBar = std::string("\x81") + "\x7c";

// The raw bytes of the text, with no terminating NUL; used for text values that lack their NUL and
// must come out as hex(1).
Bytes bytes(const std::string& text) {
  return Bytes(text.begin(), text.end());
}
// Text as the registry stores it, ending in its NUL, which is the form that is written as a quoted
// string.
Bytes text_data(const std::string& text) {
  Bytes data = bytes(text);
  data.push_back(0);
  return data;
}

// The line the file gives the value of an existing key, with its line end.
std::optional<std::string> value_line(const ValueState& value) {
  // One existing key with the single value and no values to delete, so the file holds exactly one
  // value line.
  const auto file = write_restore_file({KeyState{"k", true, {value}, {}}});
  if (!file)
    return std::nullopt;
  const std::string prefix = "REGEDIT4\r\n\r\n[HKEY_CLASSES_ROOT\\k]\r\n";
  EXPECT_EQ(file->substr(0, prefix.size()), prefix);
  // The file ends with the value line's CRLF and then the blank line's CRLF; cutting the last two
  // bytes keeps the value line with its own line end, e.g. prefix + "@=\"\"\r\n" + "\r\n" gives
  // "@=\"\"\r\n".
  EXPECT_EQ(file->substr(file->size() - 4), "\r\n\r\n");
  return file->substr(prefix.size(), file->size() - prefix.size() - 2);
}

struct LineCase {
  const char* what;
  ValueState value;
  std::string line;
};

TEST(RestoreFile, WritesEachValueInTheFormRegeditReads) {
  using namespace value_type;
  // Text is quoted only when it ends in exactly one NUL and holds no other NUL, CR, LF or broken
  // two-byte character; otherwise it goes as hex(1). A DWORD of exactly four bytes prints as
  // dword: with the bytes reversed (78 56 34 12 gives 12345678); any other length uses hex(4).
  // Binary writes bare hex:, and other types write their number in lowercase hex without leading
  // zeros, so 11 is hex(b).
  const LineCase cases[] = {
      {"default text", {"", kText, text_data("Text Document")}, "@=\"Text Document\""},
      {"named text",
       {"Content Type", kText, text_data("text/plain")},
       "\"Content Type\"=\"text/plain\""},
      {"empty text", {"", kText, {0}}, "@=\"\""},
      {"backslashes and quotes are escaped",
       {"a\\b\"c", kText, text_data("\"C:\\x.exe\" \"%1\"")},
       "\"a\\\\b\\\"c\"=\"\\\"C:\\\\x.exe\\\" \\\"%1\\\"\""},
      {"a trail byte 0x5C is not escaped",
       {"x" + kTrailBackslash, kText, text_data(kTrailBackslash)},
       "\"x" + kTrailBackslash + "\"=\"" + kTrailBackslash + "\""},
      {"a trail byte 0x5C before a backslash",
       {kTrailBackslash + "\\", kText, text_data(kTrailBackslash + "\\" + kTrailBackslash)},
       "\"" + kTrailBackslash + "\\\\\"=\"" + kTrailBackslash + "\\\\" + kTrailBackslash + "\""},
      {"a trail byte 0x7C",
       {kTrailBar, kText, text_data("|" + kTrailBar + "|")},
       "\"" + kTrailBar + "\"=\"|" + kTrailBar + "|\""},
      {"line breaks in a name", {"a\r\nb", kText, text_data("x")}, "\"a\\r\\nb\"=\"x\""},
      {"a name that looks like the default", {"@", kText, text_data("@")}, "\"@\"=\"@\""},
      {"text without its NUL", {"", kText, bytes("ab")}, "@=hex(1):61,62"},
      {"text of no bytes", {"", kText, {}}, "@=hex(1):"},
      {"text with a NUL inside", {"", kText, Bytes{'a', 0, 'b', 0}}, "@=hex(1):61,00,62,00"},
      {"text with a line break", {"", kText, text_data("a\nb")}, "@=hex(1):61,0a,62,00"},
      {"text with a carriage return", {"", kText, text_data("a\r")}, "@=hex(1):61,0d,00"},
      {"text ending in half a character", {"", kText, text_data("a\x81")}, "@=hex(1):61,81,00"},
      {"a lead byte before a quote", {"", kText, text_data("\x81\"")}, "@=hex(1):81,22,00"},
      {"DWORD", {"EditFlags", kDword, Bytes{2, 0, 0, 0}}, "\"EditFlags\"=dword:00000002"},
      {"DWORD bytes in order",
       {"n", kDword, Bytes{0x78, 0x56, 0x34, 0x12}},
       "\"n\"=dword:12345678"},
      {"DWORD of three bytes", {"n", kDword, Bytes{1, 2, 3}}, "\"n\"=hex(4):01,02,03"},
      {"DWORD of no bytes", {"n", kDword, {}}, "\"n\"=hex(4):"},
      {"expandable text",
       {"", kExpandableText, text_data("%SystemRoot%")},
       "@=hex(2):25,53,79,73,74,65,6d,52,6f,6f,74,25,00"},
      {"multi text", {"m", kMultiText, Bytes{'a', 0, 'b', 0, 0}}, "\"m\"=hex(7):61,00,62,00,00"},
      {"binary", {"b", kBinary, Bytes{0, 0xff, 0x5c}}, "\"b\"=hex:00,ff,5c"},
      {"binary of no bytes", {"b", kBinary, {}}, "\"b\"=hex:"},
      {"no type", {"", kNone, Bytes{1}}, "@=hex(0):01"},
      {"QWORD", {"q", 11, Bytes{1, 2, 3, 4, 5, 6, 7, 8}}, "\"q\"=hex(b):01,02,03,04,05,06,07,08"},
      {"a type of its own", {"t", 0x12345678, Bytes{1}}, "\"t\"=hex(12345678):01"},
  };
  // value_line keeps the line end, so each expected line gets its CRLF here.
  for (const LineCase& c : cases)
    EXPECT_EQ(value_line(c.value), c.line + "\r\n") << c.what;
}

// regedit breaks hex data after 25 bytes a line, the first line shorter by the name before it,
// each line but the last ending in a backslash.
TEST(RestoreFile, BreaksLongHexDataAsRegeditDoes) {
  // Byte i holds the value i, so each pair of hex digits in the expected text equals its position.
  Bytes data(60);
  for (std::size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<std::uint8_t>(i);
  const auto line = value_line({"x", value_type::kBinary, data});
  ASSERT_TRUE(line);
  std::string expected = "\"x\"=hex:";
  const char* digits = "0123456789abcdef";
  for (std::size_t i = 0; i < data.size(); ++i) {
    expected += std::string{digits[i >> 4], digits[i & 15]};
    if (i + 1 == data.size())
      break;
    expected += ",";
    // The name and "=hex:" take eight characters, so the first line holds bytes 0 to 22 (23
    // bytes), the second 23 to 47 (25), and the last 48 to 59; each break follows the comma and
    // the next line starts with two spaces.
    if (i == 22 || i == 47)
      expected += "\\\r\n  ";
  }
  EXPECT_EQ(*line, expected + "\r\n");
}

TEST(RestoreFile, WritesKeysInOrderWithTheirDeletions) {
  const std::vector<KeyState> keys = {
      {"Hemu.Document", false, {}, {}},
      {"txtfile",
       true,
       {{"", value_type::kText, text_data("文本文档")},
        {"EditFlags", value_type::kDword, Bytes{0, 0, 1, 0}}},
       {}},
      {"txtfile\\DefaultIcon", true, {}, {""}},
      {".txt", true, {}, {"", "Content Type"}},
      {"", true, {{"top", value_type::kText, text_data("kept")}}, {}},
  };
  // Keys keep their order and each ends with a blank line; a key that did not exist becomes a
  // [-...] deletion with no values, a value to delete becomes name=-, the empty path names the
  // root itself, and bytes 0,0,1,0 read as 00010000.
  EXPECT_EQ(write_restore_file(keys),
            "REGEDIT4\r\n"
            "\r\n"
            "[-HKEY_CLASSES_ROOT\\Hemu.Document]\r\n"
            "\r\n"
            "[HKEY_CLASSES_ROOT\\txtfile]\r\n"
            "@=\"文本文档\"\r\n"
            "\"EditFlags\"=dword:00010000\r\n"
            "\r\n"
            "[HKEY_CLASSES_ROOT\\txtfile\\DefaultIcon]\r\n"
            "@=-\r\n"
            "\r\n"
            "[HKEY_CLASSES_ROOT\\.txt]\r\n"
            "@=-\r\n"
            "\"Content Type\"=-\r\n"
            "\r\n"
            "[HKEY_CLASSES_ROOT]\r\n"
            "\"top\"=\"kept\"\r\n"
            "\r\n");
}

// An empty list still yields the header and its blank line, and that text parses back to an empty
// list.
TEST(RestoreFile, NothingToRestoreStillGivesAFile) {
  EXPECT_EQ(write_restore_file({}), "REGEDIT4\r\n\r\n");
  EXPECT_EQ(parse_restore_file("REGEDIT4\r\n\r\n"), std::vector<KeyState>{});
}

// Key paths are not escaped in the file: regedit takes everything up to the last "]".
TEST(RestoreFile, KeyPathsAreWrittenAsTheyAre) {
  // Brackets, quotes, a leading minus and surrounding spaces all appear unchanged; "-x" follows
  // the root prefix, so it is not read as a deletion.
  const std::string paths[] = {
      "a]b", "[x]", "a\\\"b\"", "-x", " x ", "x" + kTrailBackslash, kTrailBar + "\\y"};
  for (const std::string& path : paths) {
    const auto file = write_restore_file({KeyState{path, true, {}, {}}});
    ASSERT_TRUE(file) << path;
    EXPECT_NE(file->find("\r\n[HKEY_CLASSES_ROOT\\" + path + "]\r\n"), std::string::npos) << path;
  }
}

struct RefusalCase {
  const char* what;
  KeyState key;
};

TEST(RestoreFile, RefusesWhatTheFileCannotName) {
  const ValueState plain{"v", value_type::kText, text_data("x")};
  const RefusalCase cases[] = {
      {"deleting the root", {"", false, {}, {}}},
      {"a leading backslash", {"\\a", true, {}, {}}},
      {"a trailing backslash", {"a\\", false, {}, {}}},
      {"two backslashes together", {"a\\\\b", true, {}, {}}},
      {"a line break in a key path", {"a\nb", false, {}, {}}},
      {"a carriage return in a key path", {"a\rb", true, {}, {}}},
      {"a NUL in a key path", {std::string("a\0b", 3), true, {}, {}}},
      {"half a character ending a key path", {"a\xb1", true, {}, {}}},
      {"a lead byte before a line break", {"a\x81\x0a", true, {}, {}}},
      {"a NUL in a value name", {"k", true, {{std::string("a\0b", 3), 1, {0}}}, {}}},
      {"half a character ending a value name", {"k", true, {{"a\xb1", 1, {0}}}, {}}},
      {"a lead byte before a quote in a name", {"k", true, {{"\x81\"", 1, {0}}}, {}}},
      {"half a character ending a created name", {"k", true, {}, {"a\xb1"}}},
      {"a created name among the values", {"k", true, {plain}, {"v"}}},
  };
  // The first key is valid on its own, so the nullopt comes from the second key alone: one key
  // that cannot be written voids the whole file.
  for (const RefusalCase& c : cases)
    EXPECT_EQ(write_restore_file({KeyState{"fine", true, {plain}, {}}, c.key}), std::nullopt)
        << c.what;
}

TEST(RestoreFile, RefusesAFileBeyondItsBound) {
  // Each binary byte takes about three characters (two digits and a comma), so half the bound in
  // bytes gives text well past the bound.
  const Bytes half(kMaxRestoreFileBytes / 2);
  EXPECT_FALSE(write_restore_file({{"k", true, {{"big", value_type::kBinary, half}}, {}}}));
  // Many values that each fit, adding up to too much.
  const ValueState tenth{"v", value_type::kBinary, Bytes(kMaxRestoreFileBytes / 10)};
  // Four tenths come to about 1.2 times the bound as text, two tenths to about 0.6 times, so only
  // the smaller list fits.
  EXPECT_FALSE(write_restore_file({{"k", true, std::vector<ValueState>(4, tenth), {}}}));
  const auto fits = write_restore_file({{"k", true, std::vector<ValueState>(2, tenth), {}}});
  ASSERT_TRUE(fits);
  EXPECT_LE(fits->size(), kMaxRestoreFileBytes);
}

TEST(RestoreFile, ParsesBackWhatItWrote) {
  using namespace value_type;
  // Covers a key path ending in "]" (the path runs to the last bracket), trail bytes 0x5C and
  // 0x7C, 100 bytes that need line breaks, text without its NUL, type 0xffffffff, names to delete,
  // and the root with a deleted default.
  const std::vector<KeyState> keys = {
      {"new", false, {}, {}},
      {"new\\sub", false, {}, {}},
      {"cls" + kTrailBackslash + "]",
       true,
       {{"", kText, text_data("描述 \"quoted\" C:\\path\\")},
        {"EditFlags", kDword, Bytes{2, 0, 0, 0}},
        {"exp", kExpandableText, text_data("%WINDIR%\\" + kTrailBackslash)},
        {"multi", kMultiText, Bytes{'a', 0, 0x95, 0x5c, 0, 0}},
        {"bin", kBinary, Bytes(100, 0x5c)},
        {"none", kNone, {}},
        {"odd", kText, Bytes{'a'}},
        {"lines\r\n", kText, text_data("a\r\nb")},
        {kTrailBar + "\\\"", 0xffffffff, Bytes{1}}},
       {"EditFlags2", "\"", kTrailBackslash}},
      {"", true, {}, {"top", ""}},
  };
  const auto file = write_restore_file(keys);
  ASSERT_TRUE(file);
  EXPECT_EQ(parse_restore_file(*file), keys);
}

TEST(RestoreFile, ParserRefusesOtherText) {
  const std::string head = "REGEDIT4\r\n\r\n[HKEY_CLASSES_ROOT\\k]\r\n";
  // Refused: a missing or other header, LF-only line ends, values before any key or after a
  // deletion, deleting the root, another hive, empty or trailing path parts, an unclosed bracket,
  // a value line without its CRLF, a bare CR in quotes, an empty quoted name, trailing text,
  // escapes other than backslash and quote, a dword not of eight hex digits, hex bytes not of two
  // digits or not comma-separated, continuation lines without their two spaces or data, hex(3) and
  // hex(01) for forms with their own spelling, a type past 32 bits, and a missing value or
  // unquoted name.
  const std::string texts[] = {
      "",
      "REGEDIT4",
      "Windows Registry Editor Version 5.00\r\n",
      "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\k]\n",
      "REGEDIT4\r\n@=\"no key\"\r\n",
      "REGEDIT4\r\n[-HKEY_CLASSES_ROOT\\k]\r\n@=\"after a deletion\"\r\n",
      "REGEDIT4\r\n[-HKEY_CLASSES_ROOT]\r\n",
      "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\k]\r\n",
      "REGEDIT4\r\n[HKEY_CLASSES_ROOT\\a\\\\b]\r\n",
      "REGEDIT4\r\n[HKEY_CLASSES_ROOT\\k\\]\r\n",
      "REGEDIT4\r\n[HKEY_CLASSES_ROOT\\k\r\n",
      head + "@=\"no line end\"",
      head + "@=\"a\rb\"\r\n",
      head + "\"unclosed=\"x\"\r\n",
      head + "\"\"=\"empty name\"\r\n",
      head + "@=\"x\" trailing\r\n",
      head + "@=\"bad \\t escape\"\r\n",
      head + "@=\"escaped line break\\n\"\r\n",
      head + "@=dword:1\r\n",
      head + "@=dword:0000000G\r\n",
      head + "@=dword:00000001 \r\n",
      head + "@=hex:1,2\r\n",
      head + "@=hex:01,\r\n",
      head + "@=hex:01 02\r\n",
      head + "@=hex:01,\\\r\n02\r\n",
      head + "@=hex:01,\\\r\n",
      head + "@=hex:01,\\\r\n  \r\n",
      head + "@=hex(3):01\r\n",
      head + "@=hex(01):01\r\n",
      head + "@=hex(123456789):01\r\n",
      head + "@=hex(x):01\r\n",
      head + "@=hex(1)01\r\n",
      head + "@=\r\n",
      head + "@\r\n",
      head + "@=-x\r\n",
      head + "x=\"y\"\r\n",
  };
  for (const std::string& text : texts)
    EXPECT_EQ(parse_restore_file(text), std::nullopt) << text;
}

}  // namespace
}  // namespace hemu
