#pragma once
// What planned keys hold right now, read from the registry for a restore file.

#include <windows.h>

#include <optional>
#include <vector>

#include "assoc/restore_file.h"
#include "assoc/restore_plan.h"

namespace hemu {

// Far above what a key of the classes root holds; more is refused rather than read.
constexpr std::size_t kMaxCapturedValues = 16384;
constexpr std::size_t kMaxCapturedBytes = kMaxRestoreFileBytes / 4;

// The state of one planned key below root: a missing key did not exist; a key that may be
// deleted gives every value it holds; any other key the planned values it holds. Names the press
// may write that the key does not hold are created values. An existing key is named as the registry
// stores its name, so a key put back comes back with the same letter case. Nothing when the key
// cannot be read, or when its values would take more than `budget` bytes (which is reduced by what
// they take).
std::optional<KeyState> read_key_state(HKEY root, const KeyToCapture& key, std::size_t& budget);

// The states of every planned key, in plan order, within kMaxCapturedBytes in all; nothing when
// any key cannot be read.
std::optional<std::vector<KeyState>> read_key_states(HKEY root,
                                                     const std::vector<KeyToCapture>& keys);

}  // namespace hemu
