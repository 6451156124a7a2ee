// The test kit's reader of restore files is strict: a round trip through it checks the form of
// the file as well as what it holds.
#include "reg_file_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace hemu {
namespace {

using testkit::read_reg_file;
using testkit::utf16le_file;

// Every file must open with this exact header line, CRLF included.
constexpr std::u16string_view kHead = u"Windows Registry Editor Version 5.00\r\n";

// Encodes the text as the bytes of a UTF-16LE file and reads it back, where nullopt means the
// reader refused it.
std::optional<std::vector<KeyState>> read_text(std::u16string_view text) {
  return read_reg_file(utf16le_file(text));
}

// Puts the lines under one key, HKEY_CLASSES_ROOT\k, after the header and a blank line. Only one
// CRLF is appended, so lines that end in their own CRLF get the closing blank line.
std::u16string in_key(std::u16string_view lines) {
  return std::u16string(kHead) + u"\r\n[HKEY_CLASSES_ROOT\\k]\r\n" + std::u16string(lines) +
         u"\r\n";
}

// Gives count "00" pairs joined by commas with none trailing, e.g. count 3 gives "00,00,00".
std::u16string hex_bytes(std::size_t count) {
  std::u16string text;
  for (std::size_t i = 0; i < count; ++i)
    text += i + 1 < count ? u"00," : u"00";
  return text;
}

TEST(RegFileReader, ReadsTheWritersForms) {
  const auto keys =
      read_text(in_key(u"@=-\r\n"
                       u"\"a\\\\b\\\"\"=-\r\n"
                       u"@=\"x\\\"y\\\\\"\r\n"
                       u"\"d\"=dword:0a0b0c0d\r\n"
                       u"\"h\"=hex:01,ff\r\n"
                       u"\"t\"=hex(1):61\r\n"
                       u"\"e\"=hex(2):\r\n"
                       u"\"l\"=hex:" +
                       hex_bytes(23) + u",\\\r\n  00\r\n"));
  ASSERT_TRUE(keys);
  ASSERT_EQ(keys->size(), 1u);
  const KeyState& key = keys->front();
  // A key header without a leading minus marks a key that existed.
  EXPECT_TRUE(key.existed);
  EXPECT_EQ(key.path, KeyPath::from_registry_path(u"k"));
  EXPECT_EQ(key.created_values, (std::vector<std::u16string>{u"", u"a\\b\""}));
  // A quoted text becomes UTF-16LE with a closing NUL, so "x\"y\\" is 10 bytes. The dword text
  // 0a0b0c0d is stored little-endian as 0d,0c,0b,0a, and hex(1) and hex(2) give text and
  // expandable text.
  const std::vector<ValueState> values = {
      {u"", value_type::kText, {'x', 0, '"', 0, 'y', 0, '\\', 0, 0, 0}},
      {u"d", value_type::kDword, {0x0d, 0x0c, 0x0b, 0x0a}},
      {u"h", value_type::kBinary, {0x01, 0xff}},
      {u"t", value_type::kText, {0x61}},
      {u"e", value_type::kExpandableText, {}},
      {u"l", value_type::kBinary, std::vector<std::uint8_t>(24, 0)},
  };
  EXPECT_EQ(key.values, values);
  // A header and a blank line with no keys read as an empty list, not as a refusal.
  EXPECT_EQ(read_text(std::u16string(kHead) + u"\r\n"), std::vector<KeyState>{});
}

TEST(RegFileReader, RefusesOtherText) {
  const std::u16string head(kHead);
  // Each text breaks one rule of the form. Examples are lowercase hex only, exactly eight dword
  // digits, two-digit comma-separated bytes, continuation lines ending in a backslash and indented
  // by exactly two spaces, no long unwrapped byte lines, and type numbers in the form the writer
  // uses. Hex is also refused where a value has its own form, such as a clean text or a four-byte
  // DWORD.
  const std::u16string texts[] = {
      u"",
      u"Windows Registry Editor Version 5.00",
      u"REGEDIT4\r\n\r\n",
      u"Windows Registry Editor Version 5.00\n\n",
      head,
      head + u"\r\n\r\n",
      head + u"\r\n[HKEY_CLASSES_ROOT\\k]\r\n",
      head + u"[HKEY_CLASSES_ROOT\\k]\r\n\r\n",
      head + u"\r\n[HKEY_CLASSES_ROOT\\k]\r\n\r\n\r\n",
      head + u"\r\n@=\"no key\"\r\n\r\n",
      head + u"\r\n[-HKEY_CLASSES_ROOT\\k]\r\n@=\"after a deletion\"\r\n\r\n",
      head + u"\r\n[-HKEY_CLASSES_ROOT]\r\n\r\n",
      head + u"\r\n[-HKEY_CURRENT_USER]\r\n\r\n",
      head + u"\r\n[HKEY_LOCAL_MACHINE\\k]\r\n\r\n",
      head + u"\r\n[HKEY_CLASSES_ROOTS\\k]\r\n\r\n",
      head + u"\r\n[HKEY_CLASSES_ROOT\\a\\\\b]\r\n\r\n",
      head + u"\r\n[HKEY_CLASSES_ROOT\\k\\]\r\n\r\n",
      head + u"\r\n[HKEY_CLASSES_ROOT\\]\r\n\r\n",
      head + u"\r\n[HKEY_CLASSES_ROOT\\k\r\n\r\n",
      head + u"\r\n[HKEY_CLASSES_ROOT\\" + std::u16string(256, u'k') + u"]\r\n\r\n",
      head + u"\r\n[HKEY_CLASSES_ROOT\\a" + std::u16string(1, u'\0') + u"]\r\n\r\n",
      head + u"\r\n[HKEY_CLASSES_ROOT\\k]\r\n@=\"no end\"",
      head + u"\r\n[HKEY_CLASSES_ROOT\\k]\r\n@=\"no blank line at the end\"\r\n",
      in_key(u"@=\"a\rb\""),
      in_key(u"@=\"a\nb\""),
      in_key(u"\"unclosed=\"x\""),
      in_key(u"\"\"=\"empty name\""),
      in_key(u"\"a" + std::u16string(1, u'\0') + u"\"=\"NUL in a name\""),
      in_key(u"@=\"a" + std::u16string(1, u'\0') + u"\""),
      in_key(u"@=\"x\" trailing"),
      in_key(u"@=\"bad \\t escape\""),
      in_key(u"@=\"escaped line break\\n\""),
      in_key(u"@=dword:1"),
      in_key(u"@=dword:0000000G"),
      in_key(u"@=dword:0000000A"),
      in_key(u"@=dword:00000001 "),
      in_key(u"@=hex:1,2"),
      in_key(u"@=hex:01,"),
      in_key(u"@=hex:01 02"),
      in_key(u"@=hex:0A"),
      in_key(u"@=hex:01,\\\r\n  02"),
      in_key(u"@=hex:" + hex_bytes(24) + u",\r\n  00"),
      in_key(u"@=hex:" + hex_bytes(24) + u",\\\r\n00"),
      in_key(u"@=hex:" + hex_bytes(24) + u",\\\r\n   00"),
      in_key(u"@=hex:" + hex_bytes(24) + u",\\\r\n  "),
      in_key(u"@=hex:" + hex_bytes(24) + u",\\"),
      in_key(u"@=hex:" + hex_bytes(30)),
      in_key(u"@=hex(3):01"),
      in_key(u"@=hex(01):01"),
      in_key(u"@=hex(B):01"),
      in_key(u"@=hex(123456789):01"),
      in_key(u"@=hex(x):01"),
      in_key(u"@=hex(1)01"),
      // The forms of their own: a clean text quoted, a four-byte DWORD as dword:.
      in_key(u"@=hex(1):61,00,00,00"),
      in_key(u"@=hex(1):00,00"),
      in_key(u"@=hex(4):01,02,03,04"),
      in_key(u"@="),
      in_key(u"@"),
      in_key(u"@=-x"),
      in_key(u"x=\"y\""),
      in_key(u" @=\"x\""),
      in_key(u"@=\"x\"\r\n@=-"),
  };
  // PrintToString names the text that was wrongly accepted.
  for (const std::u16string& text : texts)
    EXPECT_EQ(read_text(text), std::nullopt) << ::testing::PrintToString(text);
  // Not UTF-16LE after its byte order mark.
  for (const std::vector<std::uint8_t>& bytes :
       {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>{0xFE, 0xFF},
        std::vector<std::uint8_t>{0xFF, 0xFE, 'W'}}) {
    // An empty file, a big-endian byte order mark alone, and an odd byte after the little-endian
    // mark are all refused.
    EXPECT_EQ(read_reg_file(bytes), std::nullopt);
  }
  // Even a valid text is refused when its units are written big-endian after FE FF.
  std::vector<std::uint8_t> big_endian = {0xFE, 0xFF};
  for (char16_t unit : std::u16string(kHead) + u"\r\n") {
    big_endian.push_back(static_cast<std::uint8_t>(unit >> 8));
    big_endian.push_back(static_cast<std::uint8_t>(unit & 0xFF));
  }
  EXPECT_EQ(read_reg_file(big_endian), std::nullopt);
}

}  // namespace
}  // namespace hemu
