#pragma once
// Restore files read back for tests, as regedit reads them: the bytes write_reg_file writes give
// back the key states it was given. Strict: only the one form the writer gives each thing is
// read (a clean text quoted, a four-byte DWORD as dword:, hex lines broken where regedit breaks
// them, a blank line before every key and at the end), so that a round trip also checks the form.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "registry/key_state.h"

namespace hemu::testkit {

// The key states in the file; nothing for any other text.
std::optional<std::vector<KeyState>> read_reg_file(const std::vector<std::uint8_t>& bytes);

// The bytes of a file holding `text` as the restore files hold theirs: UTF-16LE after its byte
// order mark.
std::vector<std::uint8_t> utf16le_file(std::u16string_view text);

}  // namespace hemu::testkit
