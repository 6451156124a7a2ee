#include "assoc/restore_file.h"

#include <algorithm>

#include "base/gbk.h"

namespace hemu {

namespace {

constexpr std::string_view kHeader = "REGEDIT4";
constexpr std::string_view kRoot = "HKEY_CLASSES_ROOT";
constexpr std::string_view kLineEnd = "\r\n";
// regedit's own export breaks hex data once a line reaches this many characters.
constexpr std::size_t kHexLineLimit = 77;
constexpr std::string_view kHexContinuation = "\\\r\n  ";

constexpr bool is_gbk_trail_byte(unsigned char byte) {
  return byte >= 0x40 && byte <= 0xFE && byte != 0x7F;
}

// regedit turns each line of the file into UTF-16 before it looks for quotes and backslashes, so
// a two-byte character hides its second byte from the parser. A text is written as it is only
// when each lead byte has a valid second byte: any other pairing would be read differently by
// the registry's code page conversion than by this file's own scan. Line breaks never appear as
// they are: regedit splits lines before converting them.
bool is_clean_text(std::string_view text, bool line_breaks_allowed) {
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (is_gbk_lead_byte(byte)) {
      if (i + 1 >= text.size() || !is_gbk_trail_byte(static_cast<unsigned char>(text[i + 1])))
        return false;
      i += 2;
      continue;
    }
    if (byte == '\0' || (!line_breaks_allowed && (byte == '\r' || byte == '\n')))
      return false;
    ++i;
  }
  return true;
}

// Quoted names and texts escape backslash and quote. Line breaks in a name are written as regedit
// itself exports them; texts with line breaks are written as hex data instead.
void append_escaped(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t size = gbk_character_size(text, i);
    if (size == 2) {
      out.append(text.substr(i, 2));
    } else if (text[i] == '\\' || text[i] == '"') {
      out += '\\';
      out += text[i];
    } else if (text[i] == '\r') {
      out += "\\r";
    } else if (text[i] == '\n') {
      out += "\\n";
    } else {
      out += text[i];
    }
    i += size;
  }
}

// A text value written as a quoted string: one text ending in its only NUL.
bool is_plain_text(const ValueState& value) {
  if (value.type != value_type::kText || value.data.empty() || value.data.back() != 0)
    return false;
  const std::string_view text(reinterpret_cast<const char*>(value.data.data()),
                              value.data.size() - 1);
  return is_clean_text(text, false);
}

void append_hex_byte(std::string& out, std::uint8_t byte) {
  constexpr char kDigits[] = "0123456789abcdef";
  out += kDigits[byte >> 4];
  out += kDigits[byte & 0xF];
}

std::string hex_number(std::uint32_t number) {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string digits;
  do {
    digits.insert(digits.begin(), kDigits[number & 0xF]);
    number >>= 4;
  } while (number != 0);
  return digits;
}

// The data of a value as regedit exports it: the hex form with the type in brackets (none for
// binary), broken into lines the way regedit breaks them.
void append_hex_data(std::string& out, const ValueState& value, std::size_t line_length) {
  const std::string tag =
      value.type == value_type::kBinary ? "hex:" : "hex(" + hex_number(value.type) + "):";
  out += tag;
  line_length += tag.size();
  for (std::size_t i = 0; i < value.data.size(); ++i) {
    append_hex_byte(out, value.data[i]);
    if (i + 1 == value.data.size())
      break;
    out += ',';
    line_length += 3;
    if (line_length >= kHexLineLimit) {
      out += kHexContinuation;
      line_length = 2;
    }
  }
}

// Room a value line may take: every data byte as three characters with a continuation every
// 25 bytes, every name byte escaped.
std::size_t most_bytes_of(const ValueState& value) {
  return 2 * value.name.size() + 4 * value.data.size() + 32;
}

void append_name(std::string& out, const std::string& name) {
  if (name.empty()) {
    out += '@';
    return;
  }
  out += '"';
  append_escaped(out, name);
  out += '"';
}

bool append_value(std::string& out, const ValueState& value) {
  if (!is_clean_text(value.name, true))
    return false;
  const std::size_t line_start = out.size();
  append_name(out, value.name);
  out += '=';
  if (is_plain_text(value)) {
    out += '"';
    append_escaped(out, std::string_view(reinterpret_cast<const char*>(value.data.data()),
                                         value.data.size() - 1));
    out += '"';
  } else if (value.type == value_type::kDword && value.data.size() == 4) {
    out += "dword:";
    for (std::size_t i = 4; i-- > 0;)
      append_hex_byte(out, value.data[i]);
  } else {
    append_hex_data(out, value, out.size() - line_start);
  }
  out += kLineEnd;
  return true;
}

bool append_key(std::string& out, const KeyState& key) {
  if (key.path.empty() ? !key.existed : !is_restorable_key_path(key.path))
    return false;
  out += kLineEnd;
  out += key.existed ? "[" : "[-";
  out += kRoot;
  if (!key.path.empty()) {
    out += '\\';
    out += key.path;
  }
  out += ']';
  out += kLineEnd;
  if (!key.existed)
    return true;

  for (const ValueState& value : key.values) {
    if (out.size() + most_bytes_of(value) > kMaxRestoreFileBytes || !append_value(out, value))
      return false;
  }
  for (const std::string& name : key.created_values) {
    const auto held = [&name](const ValueState& value) { return value.name == name; };
    if (out.size() + 2 * name.size() + 8 > kMaxRestoreFileBytes ||
        std::any_of(key.values.begin(), key.values.end(), held) || !is_clean_text(name, true))
      return false;
    append_name(out, name);
    out += "=-";
    out += kLineEnd;
  }
  return true;
}

// The reading side: one line of the file at a time, each without its line end.
class Lines {
 public:
  explicit Lines(std::string_view text) : rest_(text) {}
  bool done() const { return rest_.empty(); }
  // The next line; nothing when it does not end with CR LF or holds a lone CR or LF.
  std::optional<std::string_view> next() {
    const std::size_t end = rest_.find(kLineEnd);
    if (end == std::string_view::npos)
      return std::nullopt;
    const std::string_view line = rest_.substr(0, end);
    if (line.find_first_of("\r\n") != std::string_view::npos)
      return std::nullopt;
    rest_.remove_prefix(end + kLineEnd.size());
    return line;
  }

 private:
  std::string_view rest_;
};

std::optional<int> hex_digit(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return std::nullopt;
}

std::optional<std::uint8_t> hex_byte(std::string_view text) {
  if (text.size() != 2)
    return std::nullopt;
  const auto high = hex_digit(text[0]), low = hex_digit(text[1]);
  if (!high || !low)
    return std::nullopt;
  return static_cast<std::uint8_t>(*high * 16 + *low);
}

// A quoted text at the start of `text` (after its opening quote): the text without escapes, and
// what follows the closing quote.
std::optional<std::pair<std::string, std::string_view>> unquote(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t size = gbk_character_size(text, i);
    if (size == 2) {
      out.append(text.substr(i, 2));
    } else if (text[i] == '"') {
      return std::pair{out, text.substr(i + 1)};
    } else if (text[i] == '\\') {
      if (i + 1 >= text.size())
        return std::nullopt;
      switch (text[i + 1]) {
        case '\\':
        case '"':
          out += text[i + 1];
          break;
        case 'r':
          out += '\r';
          break;
        case 'n':
          out += '\n';
          break;
        default:
          return std::nullopt;
      }
      ++i;
    } else {
      out += text[i];
    }
    i += size;
  }
  return std::nullopt;
}

// The bytes of hex data after its type tag, continued over as many lines as end with a
// backslash.
bool parse_hex_bytes(std::string_view line, Lines& lines, std::vector<std::uint8_t>& data) {
  for (;;) {
    if (line.empty())
      return data.empty();
    for (;;) {
      const auto byte = hex_byte(line.substr(0, 2));
      if (!byte)
        return false;
      data.push_back(*byte);
      line.remove_prefix(2);
      if (line.empty())
        return true;
      if (line[0] != ',')
        return false;
      line.remove_prefix(1);
      if (line == "\\")
        break;
    }
    const auto next = lines.next();
    if (!next || next->substr(0, 2) != "  ")
      return false;
    line = next->substr(2);
    if (line.empty())
      return false;
  }
}

std::optional<std::uint32_t> parse_type_number(std::string_view digits) {
  if (digits.empty() || digits.size() > 8 || (digits.size() > 1 && digits[0] == '0'))
    return std::nullopt;
  std::uint32_t number = 0;
  for (char c : digits) {
    const auto digit = hex_digit(c);
    if (!digit)
      return std::nullopt;
    number = number * 16 + static_cast<std::uint32_t>(*digit);
  }
  return number;
}

// One value line of an existing key: a value to put back or a name to delete.
bool parse_value(std::string_view line, Lines& lines, KeyState& key) {
  std::string name;
  if (line.substr(0, 2) == "@=") {
    line.remove_prefix(1);
  } else if (!line.empty() && line[0] == '"') {
    auto quoted = unquote(line.substr(1));
    if (!quoted || quoted->first.empty() || !is_clean_text(quoted->first, true))
      return false;
    name = std::move(quoted->first);
    line = quoted->second;
  } else {
    return false;
  }
  if (line.empty() || line[0] != '=')
    return false;
  line.remove_prefix(1);

  if (line == "-") {
    key.created_values.push_back(std::move(name));
    return true;
  }
  ValueState value{std::move(name), value_type::kNone, {}};
  if (!line.empty() && line[0] == '"') {
    auto quoted = unquote(line.substr(1));
    if (!quoted || !quoted->second.empty() || !is_clean_text(quoted->first, false))
      return false;
    value.type = value_type::kText;
    value.data.assign(quoted->first.begin(), quoted->first.end());
    value.data.push_back(0);
  } else if (line.substr(0, 6) == "dword:") {
    line.remove_prefix(6);
    if (line.size() != 8)
      return false;
    value.type = value_type::kDword;
    value.data.resize(4);
    for (std::size_t i = 0; i < 4; ++i) {
      const auto byte = hex_byte(line.substr(2 * (3 - i), 2));
      if (!byte)
        return false;
      value.data[i] = *byte;
    }
  } else if (line.substr(0, 4) == "hex:") {
    value.type = value_type::kBinary;
    if (!parse_hex_bytes(line.substr(4), lines, value.data))
      return false;
  } else if (line.substr(0, 4) == "hex(") {
    const std::size_t close = line.find("):");
    if (close == std::string_view::npos)
      return false;
    const auto type = parse_type_number(line.substr(4, close - 4));
    if (!type || *type == value_type::kBinary)
      return false;
    value.type = *type;
    if (!parse_hex_bytes(line.substr(close + 2), lines, value.data))
      return false;
  } else {
    return false;
  }
  key.values.push_back(std::move(value));
  return true;
}

// A key line: "[HKEY_CLASSES_ROOT\path]" or "[-HKEY_CLASSES_ROOT\path]".
std::optional<KeyState> parse_key(std::string_view line) {
  if (line.size() < 2 || line.front() != '[' || line.back() != ']')
    return std::nullopt;
  line = line.substr(1, line.size() - 2);
  KeyState key;
  key.existed = line.empty() || line[0] != '-';
  if (!key.existed)
    line.remove_prefix(1);
  if (line.substr(0, kRoot.size()) != kRoot)
    return std::nullopt;
  line.remove_prefix(kRoot.size());
  if (line.empty())
    return key.existed ? std::optional(key) : std::nullopt;
  if (line[0] != '\\' || !is_restorable_key_path(line.substr(1)))
    return std::nullopt;
  key.path = std::string(line.substr(1));
  return key;
}

}  // namespace

bool is_restorable_key_path(std::string_view path) {
  if (path.empty() || !is_clean_text(path, false))
    return false;
  bool after_backslash = true;  // a path may not begin with a backslash
  for (std::size_t i = 0; i < path.size(); i += gbk_character_size(path, i)) {
    const bool backslash = path[i] == '\\';
    if (backslash && after_backslash)
      return false;
    after_backslash = backslash;
  }
  return !after_backslash;
}

std::optional<std::string> write_restore_file(const std::vector<KeyState>& keys) {
  std::string out;
  out += kHeader;
  out += kLineEnd;
  for (const KeyState& key : keys) {
    if (out.size() + key.path.size() + 32 > kMaxRestoreFileBytes || !append_key(out, key))
      return std::nullopt;
  }
  out += kLineEnd;
  return out;
}

std::optional<std::vector<KeyState>> parse_restore_file(std::string_view text) {
  Lines lines(text);
  if (lines.next() != kHeader)
    return std::nullopt;
  std::vector<KeyState> keys;
  while (!lines.done()) {
    const auto line = lines.next();
    if (!line)
      return std::nullopt;
    if (line->empty())
      continue;
    if (line->front() == '[') {
      auto key = parse_key(*line);
      if (!key)
        return std::nullopt;
      keys.push_back(std::move(*key));
      continue;
    }
    // Values belong to the key above them, which must be one that is put back.
    if (keys.empty() || !keys.back().existed || !parse_value(*line, lines, keys.back()))
      return std::nullopt;
  }
  return keys;
}

}  // namespace hemu
