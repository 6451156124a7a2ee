#pragma once
// What the commands see of the registry: a reader for what they must know before they build
// their change list, and the executor that saves a restore file and applies the list.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "registry/change_list.h"
#include "registry/reg_file.h"

namespace hemu {

class RegistryReader {
 public:
  virtual ~RegistryReader() = default;
  // The text of a value: REG_SZ up to its first NUL, REG_EXPAND_SZ expanded; the empty text when
  // the key or the value is not there or the value is not text.
  virtual std::u16string read_text(RegistryRoot root, const KeyPath& key,
                                   std::u16string_view name) = 0;
  // The names of the key's subkeys, in the registry's order; nothing when the key is not there.
  virtual std::optional<std::vector<std::u16string>> subkey_names(RegistryRoot root,
                                                                  const KeyPath& key) = 0;
  // Reads may be kept for the apply that follows them; a press that stops before applying lets
  // them go, so that the next press reads afresh.
  virtual void forget_reads() {}
};

// What became of one change.
enum class ChangeResult {
  done,
  not_there,        // a deletion found neither the value nor the subkey
  kept_by_subkeys,  // a deletion found a subkey that still has subkeys of its own: it stays
  failed,           // the registry refused it
};

struct PressOutcome {
  enum class Stop {
    none,          // the changes were applied; see `results`
    unrecordable,  // a key cannot go into a restore file: nothing was changed
    not_saved,     // the restore file could not be read together or saved: nothing was changed
  };
  Stop stop = Stop::none;
  Unrecordable unrecordable;          // with Stop::unrecordable
  std::u16string restore_file;        // the file saved, with Stop::none
  std::vector<ChangeResult> results;  // one for each change, with Stop::none

  bool all_done() const {
    if (stop != Stop::none)
      return false;
    for (ChangeResult result : results) {
      if (result == ChangeResult::failed)
        return false;
    }
    return true;
  }
};

// Applies a change list: first reads what the listed keys hold and saves it as a restore file,
// then makes every change in order, each whatever became of the ones before. When the file
// cannot be had, nothing is changed.
class RegistryPress {
 public:
  virtual ~RegistryPress() = default;
  virtual PressOutcome apply(const ChangeList& changes) = 0;
};

}  // namespace hemu
