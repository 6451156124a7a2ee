#pragma once
// What a key held before a press: what a restore file puts back.

#include <cstdint>
#include <string>
#include <vector>

#include "registry/change_list.h"
#include "registry/key_path.h"

namespace hemu {

// The registry's value types that need a name here; every type is kept by its number.
namespace value_type {
constexpr std::uint32_t kNone = 0;
constexpr std::uint32_t kText = 1;  // REG_SZ
constexpr std::uint32_t kExpandableText = 2;
constexpr std::uint32_t kBinary = 3;
constexpr std::uint32_t kDword = 4;
constexpr std::uint32_t kMultiText = 7;
}  // namespace value_type

struct ValueState {
  std::u16string name;  // empty: the key's default value
  std::uint32_t type = value_type::kNone;
  std::vector<std::uint8_t> data;  // the stored bytes, exactly

  friend bool operator==(const ValueState& a, const ValueState& b) {
    return a.name == b.name && a.type == b.type && a.data == b.data;
  }
  friend bool operator!=(const ValueState& a, const ValueState& b) { return !(a == b); }
};

struct KeyState {
  RegistryRoot root = RegistryRoot::classes;
  KeyPath path;  // the root itself when empty
  bool existed = false;
  // For a key that existed: the values to put back with their old type and bytes, and the names
  // of values the press may set that the key did not hold, to be deleted again. A key that did
  // not exist is deleted whole.
  std::vector<ValueState> values;
  std::vector<std::u16string> created_values;

  friend bool operator==(const KeyState& a, const KeyState& b) {
    return a.root == b.root && a.path == b.path && a.existed == b.existed && a.values == b.values &&
           a.created_values == b.created_values;
  }
  friend bool operator!=(const KeyState& a, const KeyState& b) { return !(a == b); }
};

}  // namespace hemu
