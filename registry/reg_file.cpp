#include "registry/reg_file.h"

#include <optional>
#include <string>

namespace hemu {

namespace {

constexpr std::u16string_view kHeader = u"Windows Registry Editor Version 5.00";
constexpr std::u16string_view kLineEnd = u"\r\n";
// regedit's own export breaks hex data once a line reaches this many characters, going on after
// a backslash on the next line, two blanks in.
constexpr std::size_t kHexLineLimit = 77;
constexpr std::u16string_view kHexContinuation = u"\\\r\n  ";
constexpr char16_t kHexDigits[] = u"0123456789abcdef";

// Where the file's text goes: counted only, to learn its size and refuse it before any of it is
// kept, or counted and kept as UTF-16LE bytes.
class Output {
 public:
  explicit Output(std::vector<std::uint8_t>* bytes) : bytes_(bytes) {}

  void put(char16_t unit) {
    ++units_;
    column_ = unit == u'\n' ? 0 : column_ + 1;
    if (bytes_) {
      bytes_->push_back(static_cast<std::uint8_t>(unit & 0xFF));
      bytes_->push_back(static_cast<std::uint8_t>(unit >> 8));
    }
  }
  void put(std::u16string_view text) {
    for (char16_t unit : text)
      put(unit);
  }
  void put_hex_byte(std::uint8_t byte) {
    put(kHexDigits[byte >> 4]);
    put(kHexDigits[byte & 0xF]);
  }

  // Characters since the last line end.
  std::size_t column() const { return column_; }
  std::uint64_t units() const { return units_; }
  // Whether the file so far, its byte order mark and its last line end stay within the bound.
  bool fits() const { return 2 + 2 * (units_ + kLineEnd.size()) <= kMaxRestoreFileBytes; }

 private:
  std::vector<std::uint8_t>* bytes_;
  std::uint64_t units_ = 0;
  std::size_t column_ = 0;
};

bool holds(std::u16string_view text, char16_t unit) {
  return text.find(unit) != std::u16string_view::npos;
}

bool holds_line_break(std::u16string_view text) {
  return holds(text, u'\r') || holds(text, u'\n');
}

std::optional<UnrecordableReason> value_name_fault(std::u16string_view name) {
  if (holds(name, u'\0'))
    return UnrecordableReason::nul_in_value_name;
  if (holds_line_break(name))
    return UnrecordableReason::line_break_in_value_name;
  return std::nullopt;
}

std::optional<UnrecordableReason> fault_of(const KeyState& key) {
  if (!key.existed && key.path.is_root())
    return UnrecordableReason::root_deleted;
  for (const std::u16string& name : key.path.names()) {
    if (holds_line_break(name))
      return UnrecordableReason::line_break_in_key_name;
    if (holds(name, u'\0'))
      return UnrecordableReason::nul_in_key_name;
    if (name.size() > kLongestKeyName)
      return UnrecordableReason::key_name_too_long;
  }
  if (!key.existed)
    return std::nullopt;
  for (const std::u16string& name : key.created_values) {
    if (const auto fault = value_name_fault(name))
      return fault;
  }
  for (const ValueState& value : key.values) {
    if (const auto fault = value_name_fault(value.name))
      return fault;
  }
  return std::nullopt;
}

// Inside quotes regedit reads "\\" and "\"" as the characters they escape.
void put_escaped(Output& out, std::u16string_view text) {
  for (char16_t unit : text) {
    if (unit == u'\\' || unit == u'"')
      out.put(u'\\');
    out.put(unit);
  }
}

void put_name(Output& out, std::u16string_view name) {
  if (name.empty()) {
    out.put(u'@');
    return;
  }
  out.put(u'"');
  put_escaped(out, name);
  out.put(u'"');
}

char16_t unit_at(const std::vector<std::uint8_t>& data, std::size_t index) {
  return static_cast<char16_t>(data[2 * index] | data[2 * index + 1] << 8);
}

// A REG_SZ that regedit reads back from quotes byte for byte: whole UTF-16 units, the last one its
// only NUL, and no line break (kept out of quotes, where only some importers would read it).
bool is_quotable_text(const ValueState& value) {
  const std::size_t size = value.data.size();
  if (value.type != value_type::kText || size < 2 || size % 2 != 0)
    return false;
  const std::size_t units = size / 2;
  if (unit_at(value.data, units - 1) != u'\0')
    return false;
  for (std::size_t i = 0; i + 1 < units; ++i) {
    const char16_t unit = unit_at(value.data, i);
    if (unit == u'\0' || unit == u'\r' || unit == u'\n')
      return false;
  }
  return true;
}

void put_quoted_text(Output& out, const std::vector<std::uint8_t>& data) {
  out.put(u'"');
  for (std::size_t i = 0; i + 1 < data.size() / 2; ++i) {
    const char16_t unit = unit_at(data, i);
    if (unit == u'\\' || unit == u'"')
      out.put(u'\\');
    out.put(unit);
  }
  out.put(u'"');
}

void put_dword(Output& out, const std::vector<std::uint8_t>& data) {
  out.put(u"dword:");
  for (std::size_t i = 4; i-- > 0;)
    out.put_hex_byte(data[i]);
}

// "hex:" for binary data, "hex(<type>):" for any other, the type in hex without leading zeros.
void put_hex_tag(Output& out, std::uint32_t type) {
  if (type == value_type::kBinary) {
    out.put(u"hex:");
    return;
  }
  std::u16string digits;
  do {
    digits.insert(digits.begin(), kHexDigits[type & 0xF]);
    type >>= 4;
  } while (type != 0);
  out.put(u"hex(");
  out.put(digits);
  out.put(u"):");
}

void put_hex_data(Output& out, const ValueState& value) {
  put_hex_tag(out, value.type);
  for (std::size_t i = 0; i < value.data.size(); ++i) {
    out.put_hex_byte(value.data[i]);
    if (i + 1 == value.data.size())
      break;
    out.put(u',');
    if (out.column() >= kHexLineLimit)
      out.put(kHexContinuation);
  }
}

void put_value(Output& out, const ValueState& value) {
  put_name(out, value.name);
  out.put(u'=');
  if (is_quotable_text(value))
    put_quoted_text(out, value.data);
  else if (value.type == value_type::kDword && value.data.size() == 4)
    put_dword(out, value.data);
  else
    put_hex_data(out, value);
  out.put(kLineEnd);
}

void put_key_line(Output& out, const KeyState& key) {
  out.put(kLineEnd);
  out.put(key.existed ? u"[" : u"[-");
  out.put(root_name(key.root));
  for (const std::u16string& name : key.path.names()) {
    out.put(u'\\');
    out.put(name);
  }
  out.put(u']');
  out.put(kLineEnd);
}

// The whole file into `out`; or the first key that cannot be written, and why.
std::optional<Unrecordable> put_file(Output& out, const std::vector<KeyState>& keys) {
  out.put(kHeader);
  out.put(kLineEnd);
  for (const KeyState& key : keys) {
    const auto refuse = [&key](UnrecordableReason reason) {
      return std::optional<Unrecordable>(Unrecordable{key.root, key.path, reason});
    };
    if (const auto fault = fault_of(key))
      return refuse(*fault);
    put_key_line(out, key);
    if (!out.fits())
      return refuse(UnrecordableReason::too_large);
    if (!key.existed)
      continue;
    for (const std::u16string& name : key.created_values) {
      if (name.size() > kMaxRestoreFileBytes)
        return refuse(UnrecordableReason::too_large);
      put_name(out, name);
      out.put(u"=-");
      out.put(kLineEnd);
      if (!out.fits())
        return refuse(UnrecordableReason::too_large);
    }
    for (const ValueState& value : key.values) {
      // Each byte takes at least one byte of the file: a larger value cannot fit, and is not
      // even counted.
      if (value.name.size() > kMaxRestoreFileBytes || value.data.size() > kMaxRestoreFileBytes)
        return refuse(UnrecordableReason::too_large);
      put_value(out, value);
      if (!out.fits())
        return refuse(UnrecordableReason::too_large);
    }
  }
  out.put(kLineEnd);
  return std::nullopt;
}

}  // namespace

std::u16string_view root_name(RegistryRoot root) {
  return root == RegistryRoot::current_user ? u"HKEY_CURRENT_USER" : u"HKEY_CLASSES_ROOT";
}

std::variant<std::vector<std::uint8_t>, Unrecordable> write_reg_file(
    const std::vector<KeyState>& keys) {
  // Counted first, so that a file beyond the bound is refused before it takes any memory.
  Output counter(nullptr);
  if (auto refused = put_file(counter, keys))
    return std::move(*refused);
  std::vector<std::uint8_t> bytes;
  bytes.reserve(static_cast<std::size_t>(2 + 2 * counter.units()));
  bytes.push_back(0xFF);
  bytes.push_back(0xFE);
  Output writer(&bytes);
  put_file(writer, keys);
  return bytes;
}

}  // namespace hemu
