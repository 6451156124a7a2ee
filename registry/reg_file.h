#pragma once
// Restore files in the format regedit writes today: "Windows Registry Editor Version 5.00",
// UTF-16LE with its byte order mark, lines ending in CR LF. Every key name, value name, type and
// byte is carried: a REG_SZ that is one clean text ending in its only NUL goes quoted, any other
// (and every REG_EXPAND_SZ and REG_MULTI_SZ, as regedit exports them) goes as hex data of its own
// type. One limit lies with the importers: Wine's regedit and reg end text-typed hex data that
// lacks its closing NUL with one, and garble it when its length is odd.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>
#include <vector>

#include "registry/key_state.h"

namespace hemu {

// Far above anything a press touches; a larger file is refused rather than written.
constexpr std::size_t kMaxRestoreFileBytes = 32u << 20;

// Why a key cannot go into a .reg file: what regedit and reg import (as tried on Wine) cannot read
// back. Every other character is carried: "]", "[", "=", ";", quotes and a leading "-" in key
// names (the key line ends at its last "]"), surrogates alone or in pairs, control characters.
enum class UnrecordableReason {
  line_break_in_key_name,  // a key line cannot hold CR or LF: the key is lost
  nul_in_key_name,         // a NUL in a key line loses the key and every line after it
  key_name_too_long,       // longer than kLongestKeyName: the registry cannot make it
  nul_in_value_name,       // a value name cannot hold NUL, raw or as "\0": the value is lost
  // Wine reads "\r" and "\n" in a quoted name, but whether Windows' regedit does is not known,
  // and a name read wrongly would put back a value that was never there.
  line_break_in_value_name,
  too_large,     // the file would outgrow kMaxRestoreFileBytes
  root_deleted,  // a root itself can never be deleted
};

struct Unrecordable {
  RegistryRoot root = RegistryRoot::classes;
  KeyPath key;
  UnrecordableReason reason = UnrecordableReason::too_large;
};

// "HKEY_CLASSES_ROOT" or "HKEY_CURRENT_USER", as a key line names it.
std::u16string_view root_name(RegistryRoot root);

// The file that puts every key back, in the given order: a key that did not exist is deleted with
// everything below it; a key that existed is opened (created when missing), loses the values the
// press created and gets its values back (in that order, so that a name given both ways ends with
// its old value). The file's bytes, byte order mark first; or the first key that cannot be
// written, and why.
std::variant<std::vector<std::uint8_t>, Unrecordable> write_reg_file(
    const std::vector<KeyState>& keys);

}  // namespace hemu
