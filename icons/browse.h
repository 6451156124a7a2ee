#pragma once
// The two "..." buttons: pick a file, fill the field and, when it extracts, capture the file's
// icon into a new cache file and show it in the preview.

#include <cstdint>
#include <string>
#include <vector>

#include "app/toolkit.h"
#include "icons/cache_name.h"
#include "icons/cached_icon_path.h"

namespace hemu {

struct BrowseServices {
  Toolkit& toolkit;
  CachedIconPath& cached_icon_path;
  CacheNameGenerator& cache_names;
};

// Extracts only while the icon path field is empty, so that an association made without
// choosing an icon gets the program's own.
void run_program_browse(BrowseServices& services);
// Always extracts.
void run_icon_browse(BrowseServices& services);

// The whole file, opened so that others may read but not write it meanwhile. Empty when the path
// is empty or the file cannot be opened; what arrived when a read falls short.
std::vector<std::uint8_t> read_file_bytes(const std::string& path);

}  // namespace hemu
