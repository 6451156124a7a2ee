#pragma once
// Which keys a change list touches, and what of them a restore file must keep: every key on the
// path of a value it sets (the set makes the missing ones), and for a deletion both the value of
// that name and the subkey of that name, as the deletion may take either.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "registry/change_list.h"
#include "registry/key_state.h"

namespace hemu {

struct KeyToCapture {
  RegistryRoot root = RegistryRoot::classes;
  KeyPath path;
  // The press may delete the key: every value it holds is kept.
  bool may_be_deleted = false;
  // Values the press may set: those the key holds are kept, the others are deleted again on
  // restore.
  std::vector<std::u16string> written_values;
  // Values the press may delete: those the key holds are kept.
  std::vector<std::u16string> deleted_values;

  friend bool operator==(const KeyToCapture& a, const KeyToCapture& b) {
    return a.root == b.root && a.path == b.path && a.may_be_deleted == b.may_be_deleted &&
           a.written_values == b.written_values && a.deleted_values == b.deleted_values;
  }
};

// How the registry tells names apart: two names are one when their foldings are equal. The
// registry ignores letter case; the Win32 side folds as the system does.
using NameFolding = std::function<std::u16string(std::u16string_view)>;

// The same, adding a name's folding to the end of a text: no text is made for each name.
using NameFoldingInto = void (*)(std::u16string& text, std::u16string_view name);

// Folds A-Z only: enough for tests whose names are ASCII.
std::u16string fold_ascii(std::u16string_view name);

// Every key the changes may touch, each after the keys on its path, each once (names compared
// through `fold`; the first spelling met is kept).
std::vector<KeyToCapture> keys_to_capture(const ChangeList& changes, const NameFolding& fold);
std::vector<KeyToCapture> keys_to_capture(const ChangeList& changes, NameFoldingInto fold);

// Of the states read for the planned keys (one for each, in the same order), the ones a restore
// file needs: keys that existed with something to put back (a key that may be deleted always
// has: the key itself), and missing keys whose parent exists, as deleting those takes the rest.
std::vector<KeyState> states_to_restore(const std::vector<KeyToCapture>& keys,
                                        const std::vector<KeyState>& states);
// The same, taking the states that are needed rather than copying them.
std::vector<KeyState> states_to_restore(const std::vector<KeyToCapture>& keys,
                                        std::vector<KeyState>&& states);

}  // namespace hemu
