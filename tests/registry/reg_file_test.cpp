/*
 * Tests write_reg_file, which turns a list of KeyState records into a UTF-16LE restore file, or
 * refuses with an Unrecordable that names the root, the key and a reason. Small helpers build
 * KeyStates, decode the written bytes back into text, and cut out the single value line a one-key
 * file gives, so each test can compare exact text. The file layout is pinned down by these tests:
 * header, key blocks in input order, deletion lines before value lines, quoted or hex value forms,
 * and line breaks inside long hex data. Further tests cover the refusals, the size bound
 * kMaxRestoreFileBytes, and a round trip through testkit::read_reg_file.
 */
#include "registry/reg_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>

#include "reg_file_reader.h"

namespace hemu {

namespace {

// Spells a UTF-16 text in ASCII for failure messages, so that stray controls, non-ASCII letters
// and lone surrogates show up as readable escapes rather than raw bytes.
std::string shown(std::u16string_view text) {
  std::string out;
  for (char16_t unit : text) {
    // Only printable ASCII, from space up to '~', is copied as it is; every other unit, including
    // each half of a surrogate pair, is escaped.
    if (unit >= 0x20 && unit < 0x7F) {
      out += static_cast<char>(unit);
    } else {
      constexpr char kDigits[] = "0123456789abcdef";
      out += "\\u";
      for (int shift = 12; shift >= 0; shift -= 4)
        out += kDigits[(unit >> shift) & 0xF];
    }
  }
  return out;
}

}  // namespace

// Lets gtest print a KeyState in a form close to the file's own: "[-" marks a key that did not
// exist, " -[name]" marks a created value, and each value is shown as its name, its numeric type
// and its data bytes in decimal.
void PrintTo(const KeyState& key, std::ostream* out) {
  *out << (key.existed ? "[" : "[-") << shown(root_name(key.root)) << "\\" << shown(key.path.text())
       << "]";
  for (const std::u16string& name : key.created_values)
    *out << " -[" << shown(name) << "]";
  for (const ValueState& value : key.values) {
    *out << " [" << shown(value.name) << "]=" << value.type << ":";
    for (std::uint8_t byte : value.data)
      *out << " " << static_cast<int>(byte);
  }
}

namespace {

using Bytes = std::vector<std::uint8_t>;
using testkit::read_reg_file;
using testkit::utf16le_file;
using namespace value_type;
using namespace std::string_view_literals;

constexpr auto kClasses = RegistryRoot::classes;
constexpr auto kUser = RegistryRoot::current_user;

// Every key in these tests is built through KeyPath::from_registry_path, so paths are spelled with
// backslashes between names.
KeyPath path(std::u16string_view text) {
  return KeyPath::from_registry_path(text);
}

// The UTF-16LE units of a text, and the same with the NUL a REG_SZ ends in.
Bytes units(std::u16string_view text) {
  Bytes bytes;
  for (char16_t unit : text) {
    // Low byte first, then high byte: u'ñ' (U+00F1) gives F1 00 and u'文' (U+6587) gives 87 65.
    bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  return bytes;
}
Bytes text_data(std::u16string_view text) {
  Bytes bytes = units(text);
  bytes.push_back(0);
  bytes.push_back(0);
  return bytes;
}

KeyState existing(std::u16string_view key, std::vector<ValueState> values,
                  std::vector<std::u16string> created = {}, RegistryRoot root = kClasses) {
  // The aggregate fields are filled in order: root, path, whether the key existed, its values,
  // then the names of values that were created.
  return KeyState{root, path(key), true, std::move(values), std::move(created)};
}
KeyState missing(std::u16string_view key, RegistryRoot root = kClasses) {
  return KeyState{root, path(key), false, {}, {}};
}

// The text of a file: its bytes after the byte order mark, two to a unit, low byte first.
std::optional<std::u16string> text_of(const std::vector<KeyState>& keys) {
  const auto written = write_reg_file(keys);
  const Bytes* bytes = std::get_if<Bytes>(&written);
  // A refusal gives nullopt, so a test comparing the result with a text fails when it expected a
  // file.
  if (!bytes)
    return std::nullopt;
  // Every file must start with the FF FE byte order mark and hold a whole number of two-byte
  // units.
  EXPECT_GE(bytes->size(), 2u);
  EXPECT_EQ(bytes->size() % 2, 0u);
  EXPECT_EQ((*bytes)[0], 0xFF);
  EXPECT_EQ((*bytes)[1], 0xFE);
  std::u16string text;
  // Decoding starts after the mark, and the i + 1 bound drops a trailing odd byte instead of
  // reading past the end.
  for (std::size_t i = 2; i + 1 < bytes->size(); i += 2)
    text += static_cast<char16_t>((*bytes)[i] | (*bytes)[i + 1] << 8);
  return text;
}

// The line the file gives the value of an existing key, with its line end.
std::optional<std::u16string> value_line(const ValueState& value) {
  // Each value is written as the only value of an existing HKEY_CLASSES_ROOT\k, so the header and
  // key line are known in advance and checked.
  const auto text = text_of({existing(u"k", {value})});
  if (!text)
    return std::nullopt;
  const std::u16string head =
      u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CLASSES_ROOT\\k]\r\n";
  EXPECT_EQ(text->substr(0, head.size()), head);
  EXPECT_EQ(text->substr(text->size() - 4), u"\r\n\r\n");
  // Keeps the value line with its own "\r\n" and drops the "\r\n" of the blank line closing the
  // block; for example, "@=\"x\"\r\n\r\n" after the head becomes "@=\"x\"\r\n".
  return text->substr(head.size(), text->size() - head.size() - 2);
}

// Keys are written in the order given, each followed by a blank line; a missing key gives only its
// "[-...]" line, and an existing key with an empty path gives the bare root "[HKEY_CLASSES_ROOT]".
TEST(RegFile, WritesKeysInOrderAsRegeditDoes) {
  const std::vector<KeyState> keys = {
      missing(u"Hemu.Document"),
      existing(u"txtfile",
               {{u"", kText, text_data(u"文本文档")}, {u"EditFlags", kDword, {0, 0, 1, 0}}}),
      existing(u"txtfile\\DefaultIcon", {}, {u""}),
      existing(u".txt", {{u"Content Type", kText, text_data(u"text/plain")}},
               {u"", u"PerceivedType"}),
      missing(u"Software\\Classes\\.txt", kUser),
      existing(u"", {{u"top", kText, text_data(u"kept")}}),
  };
  // In the ".txt" block the created names come first as "=-" deletions, with "@" for the empty
  // name, and the value follows; EditFlags {0,0,1,0} is read little-endian as 0x00010000.
  const std::u16string text =
      u"Windows Registry Editor Version 5.00\r\n"
      u"\r\n"
      u"[-HKEY_CLASSES_ROOT\\Hemu.Document]\r\n"
      u"\r\n"
      u"[HKEY_CLASSES_ROOT\\txtfile]\r\n"
      u"@=\"文本文档\"\r\n"
      u"\"EditFlags\"=dword:00010000\r\n"
      u"\r\n"
      u"[HKEY_CLASSES_ROOT\\txtfile\\DefaultIcon]\r\n"
      u"@=-\r\n"
      u"\r\n"
      u"[HKEY_CLASSES_ROOT\\.txt]\r\n"
      u"@=-\r\n"
      u"\"PerceivedType\"=-\r\n"
      u"\"Content Type\"=\"text/plain\"\r\n"
      u"\r\n"
      u"[-HKEY_CURRENT_USER\\Software\\Classes\\.txt]\r\n"
      u"\r\n"
      u"[HKEY_CLASSES_ROOT]\r\n"
      u"\"top\"=\"kept\"\r\n"
      u"\r\n";
  const auto written = write_reg_file(keys);
  ASSERT_TRUE(std::holds_alternative<Bytes>(written));
  const Bytes& bytes = std::get<Bytes>(written);
  EXPECT_EQ(bytes, utf16le_file(text));
  // The byte order mark, then "Wi" low byte first; "文" is U+6587.
  ASSERT_GE(bytes.size(), 6u);
  // The first six bytes are the mark FF FE followed by 'W' 00 and 'i' 00, so the text itself is
  // also UTF-16LE.
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 6), (Bytes{0xFF, 0xFE, 'W', 0, 'i', 0}));
  // "文" must appear as its two bytes, low first, which shows text outside ASCII is stored as
  // UTF-16 and not converted to a narrow code page.
  const Bytes wen = {0x87, 0x65};
  EXPECT_NE(std::search(bytes.begin(), bytes.end(), wen.begin(), wen.end()), bytes.end());
}

TEST(RegFile, NothingToRestoreStillGivesAFile) {
  // An empty key list still gives the header line and its blank line.
  EXPECT_EQ(text_of({}), u"Windows Registry Editor Version 5.00\r\n\r\n");
}

// One row per value form: a label for the failure message, the value, and the exact line expected
// without its "\r\n".
struct LineCase {
  const char* what;
  ValueState value;
  std::u16string line;
};

TEST(RegFile, WritesEachValueInTheFormRegeditReads) {
  // A kText value is quoted only when its data has an even length, ends in one NUL unit, and has
  // no NUL, CR or LF before that NUL; anything else is written as hex(1). Inside quotes only
  // backslash and double quote are escaped. A DWORD is shown as dword: only when its data is
  // exactly four bytes. Expandable text and multi text are always hex, and any other type is
  // hex(n) with n in lowercase hex without leading zeros, so type 11 is written as hex(b).
  const LineCase cases[] = {
      {"default text", {u"", kText, text_data(u"Text Document")}, u"@=\"Text Document\""},
      {"named text",
       {u"Content Type", kText, text_data(u"text/plain")},
       u"\"Content Type\"=\"text/plain\""},
      {"empty text", {u"", kText, {0, 0}}, u"@=\"\""},
      {"backslashes and quotes are escaped",
       {u"a\\b\"c", kText, text_data(u"\"C:\\x.exe\" \"%1\"")},
       u"\"a\\\\b\\\"c\"=\"\\\"C:\\\\x.exe\\\" \\\"%1\\\"\""},
      {"outside the code page",
       {u"ñß😀", kText, text_data(u"Señor Straße 😀")},
       u"\"ñß😀\"=\"Señor Straße 😀\""},
      {"surrogates alone", {u"\xD800", kText, text_data(u"\xDFFFx")}, u"\"\xD800\"=\"\xDFFFx\""},
      {"brackets, equals and controls",
       {u"]=[;\t", kText, text_data(u"]\t\x1A")},
       u"\"]=[;\t\"=\"]\t\x1A\""},
      {"a name that looks like the default", {u"@", kText, text_data(u"@")}, u"\"@\"=\"@\""},
      {"text without its NUL", {u"", kText, units(u"ab")}, u"@=hex(1):61,00,62,00"},
      {"text of odd length", {u"", kText, {'a', 0, 'b'}}, u"@=hex(1):61,00,62"},
      {"text of odd length ending in NUL", {u"", kText, {'a', 0, 0}}, u"@=hex(1):61,00,00"},
      {"text of one byte", {u"", kText, {0}}, u"@=hex(1):00"},
      {"text of no bytes", {u"", kText, {}}, u"@=hex(1):"},
      {"text with a NUL inside",
       {u"", kText, text_data(u"a\0b"sv)},
       u"@=hex(1):61,00,00,00,62,00,00,00"},
      {"text with a line break",
       {u"", kText, text_data(u"a\nb")},
       u"@=hex(1):61,00,0a,00,62,00,00,00"},
      {"text with a carriage return",
       {u"", kText, text_data(u"a\r")},
       u"@=hex(1):61,00,0d,00,00,00"},
      {"DWORD", {u"EditFlags", kDword, {2, 0, 0, 0}}, u"\"EditFlags\"=dword:00000002"},
      {"DWORD bytes in order", {u"n", kDword, {0x78, 0x56, 0x34, 0x12}}, u"\"n\"=dword:12345678"},
      {"DWORD of three bytes", {u"n", kDword, {1, 2, 3}}, u"\"n\"=hex(4):01,02,03"},
      {"DWORD of five bytes", {u"n", kDword, {1, 2, 3, 4, 5}}, u"\"n\"=hex(4):01,02,03,04,05"},
      {"DWORD of no bytes", {u"n", kDword, {}}, u"\"n\"=hex(4):"},
      {"expandable text, always as hex",
       {u"", kExpandableText, text_data(u"%Windir%")},
       u"@=hex(2):25,00,57,00,69,00,6e,00,64,00,69,00,72,00,25,00,00,00"},
      {"expandable text without its NUL", {u"", kExpandableText, units(u"%")}, u"@=hex(2):25,00"},
      {"expandable text of odd length", {u"", kExpandableText, {'%'}}, u"@=hex(2):25"},
      {"multi text, always as hex",
       {u"m", kMultiText, text_data(u"a\0b\0"sv)},
       u"\"m\"=hex(7):61,00,00,00,62,00,00,00,00,00"},
      {"multi text without its NULs", {u"m", kMultiText, units(u"a")}, u"\"m\"=hex(7):61,00"},
      {"multi text of odd length", {u"m", kMultiText, {'a', 0, 0}}, u"\"m\"=hex(7):61,00,00"},
      {"multi text of no bytes", {u"m", kMultiText, {}}, u"\"m\"=hex(7):"},
      {"binary", {u"b", kBinary, {0, 0xff, 0x5c}}, u"\"b\"=hex:00,ff,5c"},
      {"binary of no bytes", {u"b", kBinary, {}}, u"\"b\"=hex:"},
      {"no type", {u"", kNone, {1}}, u"@=hex(0):01"},
      {"QWORD", {u"q", 11, {1, 2, 3, 4, 5, 6, 7, 8}}, u"\"q\"=hex(b):01,02,03,04,05,06,07,08"},
      {"a type of its own", {u"t", 0x12345678, {1}}, u"\"t\"=hex(12345678):01"},
      {"the largest type", {u"t", 0xFFFFFFFF, {}}, u"\"t\"=hex(ffffffff):"},
  };
  // value_line returns an optional, so a refused value compares unequal to the expected line and
  // the label names the row.
  for (const LineCase& c : cases)
    EXPECT_EQ(value_line(c.value), c.line + u"\r\n") << c.what;
}

// The breaks Wine's regedit makes exporting 60 bytes: after the byte that takes the line to 77
// characters or more, with a backslash, and on two blanks into the next line.
struct BreakCase {
  // The value name decides how many characters come before the data on the first line.
  std::u16string name;
  std::uint32_t type;
  // The indices of the bytes whose trailing comma is followed by a line break.
  std::vector<std::size_t> breaks_after;
};

// Worked case for name "x": the line starts with "\"x\"=hex:", 8 characters, and each byte adds
// "xx,", so after byte i the line is 8 + 3(i+1) long. That first reaches 77 at i = 22. The next
// line starts with two blanks, so it reaches 2 + 3·25 = 77 after 25 more bytes, at i = 47. A
// 100-character name is already past 77 after byte 0.
TEST(RegFile, BreaksLongHexDataAsRegeditDoes) {
  const BreakCase cases[] = {
      {u"x", kBinary, {22, 47}},
      {u"", kBinary, {23, 48}},
      {std::u16string(30, u'n'), kExpandableText, {12, 37}},
      {std::u16string(100, u'm'), kMultiText, {0, 25, 50}},
      {u"t", 0x12345678, {19, 44}},
      // Escapes count as the characters they take on the line.
      {u"\\\\\\", kBinary, {21, 46}},
  };
  // The data is 0 to 59, so each byte's two hex digits are simply its index, and the expected text
  // can be built without a hex conversion.
  Bytes data(60);
  for (std::size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<std::uint8_t>(i);
  constexpr char16_t kDigits[] = u"0123456789abcdef";
  for (const BreakCase& c : cases) {
    const auto line = value_line({c.name, c.type, data});
    ASSERT_TRUE(line);
    // Reuses whatever the writer produced for the name up to the first '=', so only the type
    // prefix, the digits and the break positions are checked here.
    std::u16string expected = line->substr(0, line->find(u'=') + 1);
    expected += c.type == kBinary           ? u"hex:"
                : c.type == kExpandableText ? u"hex(2):"
                : c.type == kMultiText      ? u"hex(7):"
                                            : u"hex(12345678):";
    for (std::size_t i = 0; i < data.size(); ++i) {
      expected += kDigits[i >> 4];
      expected += kDigits[i & 15];
      // The last byte has no comma and no break after it, even when it would reach the limit.
      if (i + 1 == data.size())
        break;
      expected += u',';
      // A break is a backslash, CR LF, and two blanks, placed after the comma.
      if (std::find(c.breaks_after.begin(), c.breaks_after.end(), i) != c.breaks_after.end())
        expected += u"\\\r\n  ";
    }
    EXPECT_EQ(*line, expected + u"\r\n") << shown(c.name);
  }
}

// Key names are written as they are: regedit reads the key line up to its last "]".
TEST(RegFile, KeyNamesAreWrittenAsTheyAre) {
  // None of these names is escaped: brackets, a leading '-', blanks, ';', '=', a lone surrogate, a
  // tab, 0x1A and U+FEFF all appear in the key line as they are, in both the existing and the
  // deleted form.
  const std::u16string paths[] = {u"a]b", u"[x]",   u"x]",   u"a\\\"b\"",     u"-x",    u" x ",
                                  u"]",   u"a;b=c", u"ñ\\😀", u"\xDC00\t\x1A", u"\xFEFF"};
  for (const std::u16string& key : paths) {
    // The same path is written once as an existing key and once as a deleted key, so both key-line
    // forms are checked.
    const auto text = text_of({existing(key, {}), missing(key)});
    ASSERT_TRUE(text) << shown(key);
    EXPECT_NE(text->find(u"\r\n[HKEY_CLASSES_ROOT\\" + key + u"]\r\n"), std::u16string::npos)
        << shown(key);
    EXPECT_NE(text->find(u"\r\n[-HKEY_CLASSES_ROOT\\" + key + u"]\r\n"), std::u16string::npos)
        << shown(key);
  }
}

struct RefusalCase {
  const char* what;
  KeyState key;
  UnrecordableReason reason;
};

// Each refusable key sits between a fine key and missing(u"\n"), which is refusable too, so the
// expected root and path show that the first unrecordable key in list order is the one reported.
// Created names are checked by the same rules as value names.
TEST(RegFile, RefusesWhatRegeditCannotReadBack) {
  using Reason = UnrecordableReason;
  const ValueState plain{u"v", kText, text_data(u"x")};
  // A name of kLongestKeyName units is still allowed, so the "too long" case adds one unit to a
  // single path component.
  const std::u16string longest(kLongestKeyName, u'k');
  const RefusalCase cases[] = {
      {"deleting the classes root", missing(u""), Reason::root_deleted},
      {"deleting the user's root", missing(u"", kUser), Reason::root_deleted},
      {"a line break in a key name", missing(u"a\\b\nc"), Reason::line_break_in_key_name},
      {"a carriage return in a key name", existing(u"a\rb", {}), Reason::line_break_in_key_name},
      {"a NUL in a key name", existing(std::u16string(u"a\0b", 3), {}), Reason::nul_in_key_name},
      {"a NUL in a deleted key's name", missing(std::u16string(u"a\\\0", 3)),
       Reason::nul_in_key_name},
      {"a key name too long", missing(u"a\\" + longest + u"k"), Reason::key_name_too_long},
      {"a NUL in a value name",
       existing(u"k", {plain, {std::u16string(u"a\0b", 3), kText, {0, 0}}}),
       Reason::nul_in_value_name},
      {"a name of one NUL", existing(u"k", {{std::u16string(1, u'\0'), kBinary, {}}}),
       Reason::nul_in_value_name},
      {"a line break in a value name", existing(u"k", {{u"a\nb", kText, {0, 0}}}),
       Reason::line_break_in_value_name},
      {"a carriage return in a value name", existing(u"k", {{u"\r", kDword, {}}}),
       Reason::line_break_in_value_name},
      {"a NUL in a created name", existing(u"k", {}, {std::u16string(u"\0", 1)}),
       Reason::nul_in_value_name},
      {"a line break in a created name", existing(u"k", {plain}, {u"x\r\n"}),
       Reason::line_break_in_value_name},
      {"a line break in the user's tree", existing(u"Software\\a\nb", {}, {}, kUser),
       Reason::line_break_in_key_name},
  };
  for (const RefusalCase& c : cases) {
    // The earlier key "fine" holds a valid value, so a refusal cannot come from it.
    const auto written = write_reg_file({existing(u"fine", {plain}), c.key, missing(u"\n")});
    const Unrecordable* refused = std::get_if<Unrecordable>(&written);
    ASSERT_TRUE(refused) << c.what;
    EXPECT_EQ(refused->root, c.key.root) << c.what;
    EXPECT_EQ(refused->key, c.key.path) << c.what;
    EXPECT_EQ(refused->reason, c.reason) << c.what;
  }
}

// What a deleted key held is not written, so it cannot be refused.
TEST(RegFile, ADeletedKeyIsWrittenWithoutItsValues) {
  // Values and created names that would be refused on an existing key are ignored on a deleted
  // one.
  KeyState gone = missing(u"gone");
  gone.values = {{std::u16string(u"\0", 1), kText, {}}};
  gone.created_values = {u"\n"};
  EXPECT_EQ(text_of({gone}),
            u"Windows Registry Editor Version 5.00\r\n\r\n[-HKEY_CLASSES_ROOT\\gone]\r\n\r\n");
  // The length limit applies to each name in the path: two names of kLongestKeyName joined by a
  // backslash are accepted.
  const std::u16string longest(kLongestKeyName, u'k');
  EXPECT_TRUE(text_of({missing(longest + u"\\" + longest)}));
}

// Gives an empty vector on refusal, which callers tell apart from a file because every file is at
// least the header.
Bytes written_bytes(const std::vector<KeyState>& keys) {
  const auto written = write_reg_file(keys);
  const Bytes* bytes = std::get_if<Bytes>(&written);
  return bytes ? *bytes : Bytes{};
}

// Gives nullopt when the keys were written, otherwise only the reason of the refusal.
std::optional<UnrecordableReason> refusal(const std::vector<KeyState>& keys) {
  const auto written = write_reg_file(keys);
  const Unrecordable* refused = std::get_if<Unrecordable>(&written);
  if (!refused)
    return std::nullopt;
  return refused->reason;
}

// A quoted text of n characters takes 2n bytes: the bound is met exactly and not passed by one.
TEST(RegFile, TheBoundIsExact) {
  // Three keys: a small fixed one, one whose default text has the given length, and a last key
  // "after" that carries only the given created names.
  const auto keys_with = [](std::size_t length, std::vector<std::u16string> created) {
    return std::vector<KeyState>{
        existing(u"small", {{u"v", kBinary, {1, 2, 3}}}),
        existing(u"big", {{u"", kText, text_data(std::u16string(length, u'x'))}}),
        existing(u"after", {}, std::move(created))};
  };
  for (const std::vector<std::u16string>& created :
       {std::vector<std::u16string>{}, std::vector<std::u16string>{u"v", u""}}) {
    // With length 0 the big value is written as @="", so each further 'x' adds exactly one UTF-16
    // unit, that is two bytes.
    const std::size_t base = written_bytes(keys_with(0, created)).size();
    ASSERT_GT(base, 0u);
    // Since every file is whole two-byte units, the gap to the bound is even, and filling it with
    // characters can reach the bound exactly.
    ASSERT_EQ((kMaxRestoreFileBytes - base) % 2, 0u);
    // For example, a base of 200 bytes and a bound of 1000 allow (1000 − 200) / 2 = 400
    // characters.
    const std::size_t most = (kMaxRestoreFileBytes - base) / 2;
    const Bytes largest = written_bytes(keys_with(most, created));
    EXPECT_EQ(largest.size(), kMaxRestoreFileBytes);
    EXPECT_EQ(read_reg_file(largest), keys_with(most, created));

    // One more character: the value still fits, the key after it (its key line, or its last
    // deletion) passes the bound.
    const auto written = write_reg_file(keys_with(most + 1, created));
    // With no created names the refusal comes from the key line of "after"; with {v, ""} it comes
    // from its last deletion line. Either way "after" is the key reported.
    const Unrecordable* refused = std::get_if<Unrecordable>(&written);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->key, path(u"after"));
    EXPECT_EQ(refused->reason, UnrecordableReason::too_large);
  }
}

TEST(RegFile, RefusesAFileBeyondItsBound) {
  // Binary data takes about six file bytes for each data byte, two digits and a comma in two-byte
  // units, so half the bound in data is about three times the bound in the file.
  const Bytes half(kMaxRestoreFileBytes / 2);
  EXPECT_EQ(refusal({existing(u"k", {{u"big", kBinary, half}})}), UnrecordableReason::too_large);
  // More zero bytes than the bound cannot fit whatever form the text takes; being all NULs, they
  // are written as hex(1).
  const Bytes beyond(kMaxRestoreFileBytes + 1);
  EXPECT_EQ(refusal({existing(u"k", {{u"big", kText, beyond}})}), UnrecordableReason::too_large);
  // A long value name counts toward the bound as well: half the bound in units is the whole bound
  // in bytes before the line's other characters.
  EXPECT_EQ(
      refusal({existing(u"k", {{std::u16string(kMaxRestoreFileBytes / 2, u'n'), kBinary, {}}})}),
      UnrecordableReason::too_large);
  // Many values that each fit, adding up to too much: hex data takes about six bytes a byte.
  const ValueState twentieth{u"v", kBinary, Bytes(kMaxRestoreFileBytes / 20)};
  EXPECT_EQ(refusal({existing(u"k", std::vector<ValueState>(4, twentieth))}),
            UnrecordableReason::too_large);
  // Two such values come to about 0.6 of the bound, so the file is written, and its size shows the
  // estimate of six bytes per data byte.
  const Bytes fits = written_bytes({existing(u"k", std::vector<ValueState>(2, twentieth))});
  EXPECT_GT(fits.size(), kMaxRestoreFileBytes / 2);
  EXPECT_LE(fits.size(), kMaxRestoreFileBytes);
}

// What the file holds reads back as the states it was written from.
TEST(RegFile, ReadsBackWhatItWrote) {
  // Key and value names of kLongestKeyName units are written as they are and read back.
  const std::u16string longest(kLongestKeyName, u'L');
  // 1000 bytes of data cross many hex line breaks, and i * 7 varies the digits, wrapping at 256.
  Bytes long_binary(1000);
  for (std::size_t i = 0; i < long_binary.size(); ++i)
    long_binary[i] = static_cast<std::uint8_t>(i * 7);
  const std::vector<KeyState> keys = {
      missing(u"new"),
      missing(u"new\\sub"),
      missing(u"Software\\Classes\\.x\\UserChoice", kUser),
      existing(u"cls]\\-x\\[y]",
               {{u"", kText, text_data(u"描述 \"quoted\" C:\\path\\")},
                {u"EditFlags", kDword, {2, 0, 0, 0}},
                {u"exp", kExpandableText, text_data(u"%WINDIR%\\ñ")},
                {u"multi", kMultiText, text_data(u"a\0ß\0"sv)},
                {u"bin", kBinary, long_binary},
                {u"none", kNone, {}},
                {u"odd", kText, {'a'}},
                {u"no NUL", kText, units(u"ab")},
                {u"odd expandable", kExpandableText, {'%', 0, '%'}},
                {u"odd multi", kMultiText, {0}},
                {u"lines", kText, text_data(u"a\r\nb")},
                {u"empty", kText, {}},
                {u"empty text", kText, {0, 0}},
                {u"empty binary", kBinary, {}},
                {u"short DWORD", kDword, {1}},
                {u"qword", 11, {1, 2, 3, 4, 5, 6, 7, 8}},
                {u"\\\"=]@", 0xFFFFFFFF, {1}}},
               {u"EditFlags2", u"\"", u"\\"}),
      existing(u"ñ\\ß\\😀", {{u"xñ", kText, text_data(u"ñ")},
                            {u"xß", kText, text_data(u"ß")},
                            {u"😀", kText, text_data(u"😁")},
                            {u"😁", kText, text_data(u"😀")}}),
      existing(u"\xD800\\\xDC00x", {{u"\xDBFF", kText, text_data(u"\xDFFF")}}, {u"\xD83D"}),
      existing(longest + u"\\" + longest, {{longest, kBinary, {}}}),
      existing(u"", {}, {u"top", u""}),
      existing(u"", {{u"", kText, text_data(u"user default")}}, {}, kUser),
      existing(u"Software", {}, {}, kUser),
  };
  const auto written = write_reg_file(keys);
  ASSERT_TRUE(std::holds_alternative<Bytes>(written));
  // The rows cover every value form above: quoted text, hex text of odd length or without its NUL,
  // DWORDs and short DWORDs, other types, names with escapes, surrogates, values on a root, and
  // the user root. Whatever form each was written in, read_reg_file must return the same
  // KeyStates.
  EXPECT_EQ(read_reg_file(std::get<Bytes>(written)), keys);
}

// Values the press created go before the values put back: a name given both ways (which a
// faulty capture might give) ends with its old value.
TEST(RegFile, CreatedValuesAreDeletedBeforeValuesComeBack) {
  // Holds the whole file text, in which the block for k must list both deletions before the value
  // v comes back.
  const auto line = text_of({existing(u"k", {{u"v", kText, text_data(u"old")}}, {u"v", u"w"})});
  ASSERT_TRUE(line);
  EXPECT_NE(line->find(u"[HKEY_CLASSES_ROOT\\k]\r\n\"v\"=-\r\n\"w\"=-\r\n\"v\"=\"old\"\r\n"),
            std::u16string::npos)
      << shown(*line);
}

}  // namespace
}  // namespace hemu
