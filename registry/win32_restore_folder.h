#pragma once
// The restore folder on disk: files are only ever added to it, each under a name nobody had
// taken, and never replaced.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "registry/restore_file_name.h"

namespace hemu {

// Makes the folder and every missing folder above it; a relative path is below the current
// folder. False when one cannot be made, or a file stands where a folder should be.
bool make_folder_path(const std::wstring& folder);

// Saves the bytes as a new file in the folder (made first when missing), named by the time with
// the first sequence number whose name is free. A name that exists is never opened, so a file or
// link someone else put there is never written through. The path written; nothing when the file
// could not be made or written whole, and then nothing of it is left behind.
std::optional<std::wstring> save_restore_file(const std::wstring& folder,
                                              const std::vector<std::uint8_t>& bytes,
                                              const LocalTime& time);

}  // namespace hemu
