#pragma once
// The two "..." buttons: pick a file, fill the field and, when it extracts, capture the file's
// icon into a new cache file and show it in the preview.

#include "base/cached_icon_path.h"
#include "base/toolkit.h"
#include "icons/icon_capture.h"

namespace hemu {

struct BrowseServices {
  Toolkit& toolkit;
  CachedIconPath& cached_icon_path;
  IconCapture& capture;
};

// Extracts only while the icon path field is empty, so that an association made without
// choosing an icon gets the program's own.
void run_program_browse(BrowseServices& services);
// Always extracts.
void run_icon_browse(BrowseServices& services);

// What each browse does with the file its dialog returned: fill the field and, as the browse
// would, capture. A file dropped on the window takes the same road.
void use_program_file(BrowseServices& services, const std::string& path);
void use_icon_file(BrowseServices& services, const std::string& path);

// Captures the icon of source into a new cache file and shows it in the preview, stepping the
// status text; the cached icon path names the new file whether or not anything was written.
void capture_icon(BrowseServices& services, const std::string& source);

}  // namespace hemu
