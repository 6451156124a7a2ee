#pragma once
// A press as data: the ordered registry changes it makes. The commands build the list; one
// executor saves what the listed keys hold before it applies them.

#include <cstdint>
#include <string>
#include <vector>

#include "registry/key_path.h"

namespace hemu {

// The two trees a press reaches. The classes root is where associations live; the current
// user's tree holds the per-user choices Windows keeps for an extension.
enum class RegistryRoot { classes, current_user };

struct RegistryChange {
  enum class Kind {
    set_text,     // `name` of `key` becomes `text` (REG_SZ); missing keys on the path are made
    set_integer,  // `name` of `key` becomes `integer` (REG_DWORD); likewise
    delete_item,  // the value `name` of `key` when it has one, else its subkey `name`, alone
  };

  Kind kind = Kind::set_text;
  RegistryRoot root = RegistryRoot::classes;
  KeyPath key;
  std::u16string name;  // empty: the key's default value
  std::u16string text;
  std::uint32_t integer = 0;

  static RegistryChange set_text(RegistryRoot root, KeyPath key, std::u16string name,
                                 std::u16string text) {
    return {Kind::set_text, root, std::move(key), std::move(name), std::move(text), 0};
  }
  static RegistryChange set_integer(RegistryRoot root, KeyPath key, std::u16string name,
                                    std::uint32_t integer) {
    return {Kind::set_integer, root, std::move(key), std::move(name), {}, integer};
  }
  // A subkey that still has subkeys of its own is kept, with everything under it. The values
  // of a root itself are never deleted: with the root as `key`, only the subkey is asked for.
  static RegistryChange delete_item(RegistryRoot root, KeyPath key, std::u16string name) {
    return {Kind::delete_item, root, std::move(key), std::move(name), {}, 0};
  }

  friend bool operator==(const RegistryChange& a, const RegistryChange& b) {
    return a.kind == b.kind && a.root == b.root && a.key == b.key && a.name == b.name &&
           a.text == b.text && a.integer == b.integer;
  }
  friend bool operator!=(const RegistryChange& a, const RegistryChange& b) { return !(a == b); }
};

using ChangeList = std::vector<RegistryChange>;

}  // namespace hemu
