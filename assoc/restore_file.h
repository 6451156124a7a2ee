#pragma once
// Restore files: what a press is about to change, as it was before, written as a REGEDIT4 file
// that regedit imports to put it back. The text is in the ANSI code page (GBK), lines end with
// CR LF, and every key is named below HKEY_CLASSES_ROOT.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hemu {

// The registry's value types that the file writes in a form of their own; every other type is
// written as numbered hex data.
namespace value_type {
constexpr std::uint32_t kNone = 0;
constexpr std::uint32_t kText = 1;  // REG_SZ
constexpr std::uint32_t kExpandableText = 2;
constexpr std::uint32_t kBinary = 3;
constexpr std::uint32_t kDword = 4;
constexpr std::uint32_t kMultiText = 7;
}  // namespace value_type

struct ValueState {
  std::string name;  // empty: the key's default value
  std::uint32_t type = value_type::kNone;
  std::vector<std::uint8_t> data;

  bool operator==(const ValueState& o) const {
    return name == o.name && type == o.type && data == o.data;
  }
  bool operator!=(const ValueState& o) const { return !(*this == o); }
};

struct KeyState {
  std::string path;  // below HKEY_CLASSES_ROOT, no leading backslash; empty: the root itself
  bool existed = false;
  // For a key that existed: the values to put back with their old type and bytes, and the names
  // of values the press may set that the key did not hold, to be deleted again. Not written for
  // a key that did not exist: that one is deleted whole.
  std::vector<ValueState> values;
  std::vector<std::string> created_values;

  bool operator==(const KeyState& o) const {
    return path == o.path && existed == o.existed && values == o.values &&
           created_values == o.created_values;
  }
  bool operator!=(const KeyState& o) const { return !(*this == o); }
};

// Far above anything a press touches; a larger file is refused rather than written.
constexpr std::size_t kMaxRestoreFileBytes = 32u << 20;

// The file that puts every key back, in the given order: a key that did not exist is deleted
// with everything below it; a key that existed is opened (created when missing) and gets its
// values back and loses the values the press created. Nothing when a key or value cannot be
// named in the file (an empty or non-canonical key path, a line break in a key path, a NUL in a
// name, a character cut short or with an invalid second byte), when the root would be deleted,
// when a created name is also among the values, or when the file would outgrow
// kMaxRestoreFileBytes.
std::optional<std::string> write_restore_file(const std::vector<KeyState>& keys);

// Reads a restore file back into key states: what write_restore_file wrote parses to the states
// it was given. Nothing for text in any other form.
std::optional<std::vector<KeyState>> parse_restore_file(std::string_view text);

// A key path as the file may name it: not empty, no backslash at either end or two together,
// and a text the file can carry (see write_restore_file).
bool is_restorable_key_path(std::string_view path);

}  // namespace hemu
