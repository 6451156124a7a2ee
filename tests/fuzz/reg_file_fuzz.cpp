// Any key states: the restore file written for them reads back as the same states, or the writer
// refuses them for a reason that holds (the first key with a fault, and one of its faults). Any
// bytes: what the test kit's reader takes for a restore file is written back byte for byte, so
// the reader knows no form the writer does not give.

#include <cstdlib>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "reg_file_reader.h"
#include "registry/reg_file.h"

namespace {

using hemu::KeyPath;
using hemu::KeyState;
using hemu::RegistryRoot;
using hemu::UnrecordableReason;
using hemu::ValueState;
using Bytes = std::vector<std::uint8_t>;

// Pieces of names and texts: what the file escapes or must not hold, what ends a key line, and
// characters outside the code page, surrogates in pairs and alone among them.
const std::u16string kPieces[] = {
    u"a", u"Z", u" ", u"\\", u"\"", u"]",  u"[",  u"@",    u"=",        u"-",        u";",
    u"ñ", u"ß", u"😀", u"文", u"\t", u"\r", u"\n", {u'\0'}, {u'\xD800'}, {u'\xDFFF'}, u"%1",
};
constexpr std::size_t kPieceCount = sizeof kPieces / sizeof kPieces[0];

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  std::uint32_t word() {
    std::uint32_t w = 0;
    for (int i = 0; i < 4; ++i)
      w = w << 8 | byte();
    return w;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

std::u16string text(Input& in) {
  std::u16string out;
  const std::uint8_t shape = in.byte();
  // Now and then a name about as long as a key name may be.
  if (shape >= 250)
    out.assign(hemu::kLongestKeyName - 5 + (shape - 250u) * 2, u'k');
  for (std::size_t count = shape % 7; count > 0; --count)
    out += kPieces[in.byte() % kPieceCount];
  return out;
}

Bytes units(const std::u16string& text) {
  Bytes bytes;
  for (char16_t unit : text) {
    bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  return bytes;
}

std::vector<KeyState> key_states(Input& in) {
  static const std::uint32_t kTypes[] = {0, 1, 1, 1, 2, 3, 4, 4, 7, 11};
  std::vector<KeyState> keys;
  for (std::size_t count = in.byte() % 6; count > 0; --count) {
    KeyState key;
    const std::uint8_t shape = in.byte();
    key.existed = shape & 1;
    key.root = shape & 2 ? RegistryRoot::current_user : RegistryRoot::classes;
    std::u16string path;
    for (std::size_t names = shape >> 2 & 3; names > 0; --names)
      path += text(in) + u"\\";
    key.path = KeyPath::from_registry_path(path);
    if (key.existed) {
      for (std::size_t values = in.byte() % 5; values > 0; --values) {
        ValueState value;
        value.name = text(in);
        const std::uint8_t kind = in.byte();
        value.type = kind < 250 ? kTypes[kind % 10] : in.word();
        if (kind & 0x10) {
          // A text, with or without its NUL, now and then of odd length.
          value.data = units(text(in));
          if (kind & 0x20)
            value.data.insert(value.data.end(), {0, 0});
          if (kind & 0x40)
            value.data.push_back(in.byte());
        } else {
          for (std::size_t n = in.byte() % 80; n > 0; --n)
            value.data.push_back(in.byte());
        }
        key.values.push_back(value);
      }
      for (std::size_t created = in.byte() % 3; created > 0; --created)
        key.created_values.push_back(text(in));
    }
    keys.push_back(key);
  }
  return keys;
}

bool holds(const std::u16string& text, char16_t unit) {
  return text.find(unit) != std::u16string::npos;
}

bool value_name_faulty(const std::u16string& name, UnrecordableReason reason) {
  return (reason == UnrecordableReason::nul_in_value_name && holds(name, u'\0')) ||
         (reason == UnrecordableReason::line_break_in_value_name &&
          (holds(name, u'\r') || holds(name, u'\n')));
}

// Whether `reason` holds for the key; with no reason given, whether any does.
bool faulty(const KeyState& key, std::optional<UnrecordableReason> reason = std::nullopt) {
  static const UnrecordableReason kAll[] = {
      UnrecordableReason::root_deleted,      UnrecordableReason::line_break_in_key_name,
      UnrecordableReason::nul_in_key_name,   UnrecordableReason::key_name_too_long,
      UnrecordableReason::nul_in_value_name, UnrecordableReason::line_break_in_value_name};
  if (!reason) {
    for (UnrecordableReason each : kAll) {
      if (faulty(key, each))
        return true;
    }
    return false;
  }
  switch (*reason) {
    case UnrecordableReason::root_deleted:
      return !key.existed && key.path.is_root();
    case UnrecordableReason::too_large:
      return false;  // far beyond what these states can reach
    default:
      break;
  }
  for (const std::u16string& name : key.path.names()) {
    if ((*reason == UnrecordableReason::line_break_in_key_name &&
         (holds(name, u'\r') || holds(name, u'\n'))) ||
        (*reason == UnrecordableReason::nul_in_key_name && holds(name, u'\0')) ||
        (*reason == UnrecordableReason::key_name_too_long && name.size() > hemu::kLongestKeyName))
      return true;
  }
  if (!key.existed)
    return false;
  for (const ValueState& value : key.values) {
    if (value_name_faulty(value.name, *reason))
      return true;
  }
  for (const std::u16string& name : key.created_values) {
    if (value_name_faulty(name, *reason))
      return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  const std::vector<KeyState> keys = key_states(in);
  const auto written = hemu::write_reg_file(keys);
  if (const auto* refused = std::get_if<hemu::Unrecordable>(&written)) {
    std::size_t first = 0;
    while (first < keys.size() && !faulty(keys[first]))
      ++first;
    if (first == keys.size() || refused->root != keys[first].root ||
        refused->key != keys[first].path || !faulty(keys[first], refused->reason))
      std::abort();
  } else {
    const Bytes& bytes = std::get<Bytes>(written);
    for (const KeyState& key : keys) {
      if (faulty(key))
        std::abort();
    }
    if (bytes.size() > hemu::kMaxRestoreFileBytes || hemu::testkit::read_reg_file(bytes) != keys)
      std::abort();
  }

  const Bytes file(data, data + size);
  if (const auto read = hemu::testkit::read_reg_file(file)) {
    const auto again = hemu::write_reg_file(*read);
    if (!std::holds_alternative<Bytes>(again) || std::get<Bytes>(again) != file)
      std::abort();
  }
  return 0;
}
