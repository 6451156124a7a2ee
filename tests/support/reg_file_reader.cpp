#include "reg_file_reader.h"

#include <string>
#include <string_view>

#include "registry/reg_file.h"

namespace hemu::testkit {

namespace {

constexpr std::u16string_view kHeader = u"Windows Registry Editor Version 5.00";
constexpr std::size_t kHexLineLimit = 77;

// The file's lines without their CR LF; nothing when a line lacks it or holds a lone CR or LF.
std::optional<std::vector<std::u16string>> lines_of(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() < 2 || bytes.size() % 2 != 0 || bytes[0] != 0xFF || bytes[1] != 0xFE)
    return std::nullopt;
  std::u16string text;
  for (std::size_t i = 2; i < bytes.size(); i += 2)
    text += static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
  std::vector<std::u16string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find(u"\r\n", start);
    if (end == std::u16string::npos)
      return std::nullopt;
    std::u16string line = text.substr(start, end - start);
    if (line.find_first_of(u"\r\n") != std::u16string::npos)
      return std::nullopt;
    lines.push_back(std::move(line));
    start = end + 2;
  }
  return lines;
}

bool holds_nul(std::u16string_view text) {
  return text.find(u'\0') != std::u16string_view::npos;
}

std::optional<int> hex_digit(char16_t c) {
  if (c >= u'0' && c <= u'9')
    return c - u'0';
  if (c >= u'a' && c <= u'f')
    return c - u'a' + 10;
  return std::nullopt;
}

std::optional<std::uint8_t> hex_byte(std::u16string_view text) {
  if (text.size() < 2)
    return std::nullopt;
  const auto high = hex_digit(text[0]), low = hex_digit(text[1]);
  if (!high || !low)
    return std::nullopt;
  return static_cast<std::uint8_t>(*high * 16 + *low);
}

// "[HKEY_CLASSES_ROOT\path]", "[-HKEY_CURRENT_USER\path]" or a root alone, never deleted.
std::optional<KeyState> parse_key_line(std::u16string_view line) {
  if (line.size() < 2 || line.front() != u'[' || line.back() != u']')
    return std::nullopt;
  line = line.substr(1, line.size() - 2);
  KeyState key;
  key.existed = line.empty() || line.front() != u'-';
  if (!key.existed)
    line.remove_prefix(1);
  bool known_root = false;
  for (RegistryRoot root : {RegistryRoot::classes, RegistryRoot::current_user}) {
    const std::u16string_view name = root_name(root);
    if (line.substr(0, name.size()) == name &&
        (line.size() == name.size() || line[name.size()] == u'\\')) {
      key.root = root;
      line.remove_prefix(name.size());
      known_root = true;
      break;
    }
  }
  if (!known_root)
    return std::nullopt;
  if (line.empty())
    return key.existed ? std::optional(key) : std::nullopt;
  const auto path = KeyPath::from_key_names(line.substr(1));
  if (!path || !path->fits())
    return std::nullopt;
  for (const std::u16string& name : path->names()) {
    if (holds_nul(name))
      return std::nullopt;
  }
  key.path = *path;
  return key;
}

// A quoted text after its opening quote: the text without its escapes (only "\\" and "\"" are
// written), and what follows the closing quote.
std::optional<std::pair<std::u16string, std::u16string_view>> unquote(std::u16string_view text) {
  std::u16string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'"')
      return std::pair{out, text.substr(i + 1)};
    if (text[i] == u'\\') {
      if (i + 1 >= text.size() || (text[i + 1] != u'\\' && text[i + 1] != u'"'))
        return std::nullopt;
      ++i;
    }
    if (text[i] == u'\0')
      return std::nullopt;
    out += text[i];
  }
  return std::nullopt;
}

// Hex data from `at` in lines[index], going on over the lines regedit's breaking asks for: after
// each "xx," a line that has reached kHexLineLimit characters ends in a backslash and the data
// goes on two blanks into the next. Moves `index` to the last line read.
bool parse_hex_bytes(const std::vector<std::u16string>& lines, std::size_t& index, std::size_t at,
                     std::vector<std::uint8_t>& data) {
  std::u16string_view line = lines[index];
  if (at == line.size())
    return true;
  for (;;) {
    const auto byte = hex_byte(line.substr(at));
    if (!byte)
      return false;
    data.push_back(*byte);
    at += 2;
    if (at == line.size())
      return true;
    if (line[at] != u',')
      return false;
    ++at;
    if (at < kHexLineLimit)
      continue;
    if (line.substr(at) != u"\\" || ++index >= lines.size())
      return false;
    line = lines[index];
    if (line.substr(0, 2) != u"  ")
      return false;
    at = 2;
  }
}

// "hex(<type>):" in lowercase hex without leading zeros; binary data has "hex:" instead.
std::optional<std::uint32_t> parse_type(std::u16string_view digits) {
  if (digits.empty() || digits.size() > 8 || (digits.size() > 1 && digits[0] == u'0'))
    return std::nullopt;
  std::uint32_t type = 0;
  for (char16_t c : digits) {
    const auto digit = hex_digit(c);
    if (!digit)
      return std::nullopt;
    type = type * 16 + static_cast<std::uint32_t>(*digit);
  }
  if (type == value_type::kBinary)
    return std::nullopt;
  return type;
}

std::vector<std::uint8_t> text_bytes(std::u16string_view text) {
  std::vector<std::uint8_t> data;
  for (char16_t unit : text) {
    data.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    data.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  data.push_back(0);
  data.push_back(0);
  return data;
}

// Whether the writer would have quoted the value: then it may not come as hex.
bool is_quotable_text(const ValueState& value) {
  const std::size_t size = value.data.size();
  if (value.type != value_type::kText || size < 2 || size % 2 != 0)
    return false;
  for (std::size_t i = 0; i < size; i += 2) {
    const char16_t unit = static_cast<char16_t>(value.data[i] | value.data[i + 1] << 8);
    const bool last = i + 2 == size;
    if ((unit == u'\0') != last || unit == u'\r' || unit == u'\n')
      return false;
  }
  return true;
}

// The data after "=": a quoted text, a DWORD or hex data.
bool parse_data(const std::vector<std::u16string>& lines, std::size_t& index, std::size_t at,
                ValueState& value) {
  const std::u16string_view line = std::u16string_view(lines[index]).substr(at);
  if (!line.empty() && line[0] == u'"') {
    const auto quoted = unquote(line.substr(1));
    if (!quoted || !quoted->second.empty())
      return false;
    value.type = value_type::kText;
    value.data = text_bytes(quoted->first);
    return true;
  }
  if (line.substr(0, 6) == u"dword:") {
    if (line.size() != 14)
      return false;
    value.type = value_type::kDword;
    value.data.resize(4);
    for (std::size_t i = 0; i < 4; ++i) {
      const auto byte = hex_byte(line.substr(6 + 2 * (3 - i), 2));
      if (!byte)
        return false;
      value.data[i] = *byte;
    }
    return true;
  }
  if (line.substr(0, 4) == u"hex:") {
    value.type = value_type::kBinary;
    return parse_hex_bytes(lines, index, at + 4, value.data);
  }
  if (line.substr(0, 4) == u"hex(") {
    const std::size_t close = line.find(u"):");
    if (close == std::u16string_view::npos)
      return false;
    const auto type = parse_type(line.substr(4, close - 4));
    if (!type)
      return false;
    value.type = *type;
    if (!parse_hex_bytes(lines, index, at + close + 2, value.data))
      return false;
    // A four-byte DWORD and a clean text have forms of their own.
    return !(value.type == value_type::kDword && value.data.size() == 4) &&
           !is_quotable_text(value);
  }
  return false;
}

// One line of an existing key (with the lines its hex data goes on over): a name to delete, which
// comes before every value, or a value to put back.
bool parse_value(const std::vector<std::u16string>& lines, std::size_t& index, KeyState& key) {
  const std::u16string_view line = lines[index];
  std::u16string name;
  std::size_t at = 0;
  if (line.substr(0, 1) == u"@") {
    at = 1;
  } else if (line.substr(0, 1) == u"\"") {
    const auto quoted = unquote(line.substr(1));
    if (!quoted || quoted->first.empty())
      return false;
    name = quoted->first;
    at = line.size() - quoted->second.size();
  } else {
    return false;
  }
  if (line.substr(at, 1) != u"=")
    return false;
  ++at;
  if (line.substr(at) == u"-") {
    if (!key.values.empty())
      return false;
    key.created_values.push_back(std::move(name));
    return true;
  }
  ValueState value{std::move(name), value_type::kNone, {}};
  if (!parse_data(lines, index, at, value))
    return false;
  key.values.push_back(std::move(value));
  return true;
}

}  // namespace

std::optional<std::vector<KeyState>> read_reg_file(const std::vector<std::uint8_t>& bytes) {
  const auto lines = lines_of(bytes);
  if (!lines || lines->empty() || lines->front() != kHeader)
    return std::nullopt;
  std::vector<KeyState> keys;
  std::size_t index = 1;
  // A blank line before every key line, and one to end the file.
  for (;;) {
    if (index >= lines->size() || !(*lines)[index].empty())
      return std::nullopt;
    if (++index == lines->size())
      return keys;
    auto key = parse_key_line((*lines)[index]);
    if (!key)
      return std::nullopt;
    for (++index; index < lines->size() && !(*lines)[index].empty(); ++index) {
      if (!key->existed || !parse_value(*lines, index, *key))
        return std::nullopt;
    }
    keys.push_back(std::move(*key));
  }
}

std::vector<std::uint8_t> utf16le_file(std::u16string_view text) {
  std::vector<std::uint8_t> bytes = {0xFF, 0xFE};
  for (char16_t unit : text) {
    bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  return bytes;
}

}  // namespace hemu::testkit
