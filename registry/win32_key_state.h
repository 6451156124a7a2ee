#pragma once
// What the planned keys of a press hold right now, read through the press's open keys for its
// restore file.

#include <cstddef>
#include <optional>
#include <vector>

#include "registry/key_state.h"
#include "registry/reg_file.h"
#include "registry/restore_plan.h"
#include "registry/win32_open_keys.h"

namespace hemu {

// Far above what a key of the classes root holds; more is refused rather than read. A byte
// written as hex data takes at most eight bytes of a restore file, so the bytes read fit one.
constexpr std::size_t kMaxCapturedValues = 16384;
constexpr std::size_t kMaxCapturedBytes = kMaxRestoreFileBytes / 8;

// The state of one planned key: a missing key did not exist; a key that may be deleted gives
// every value it holds and its path as the registry spells it (so that a key put back comes back
// in its own letter case); any other key the planned values it holds. Names the press may write
// that the key does not hold are created values. Nothing when the key cannot be read, or when
// its values would take more than `budget` bytes (which is reduced by what they take).
std::optional<KeyState> read_key_state(OpenKeys& keys, const KeyToCapture& key,
                                       std::size_t& budget);

// The states of every planned key, in plan order, within kMaxCapturedBytes in all; nothing when
// any key cannot be read.
std::optional<std::vector<KeyState>> read_key_states(OpenKeys& keys,
                                                     const std::vector<KeyToCapture>& plan);

}  // namespace hemu
