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

// A name found free may still be taken when the file is made: by anyone who can write the cache
// folder, between the look and the making, or all along by a link that leads nowhere (the look
// does not see it, the making does). Each such loss draws a new name and extracts again, this
// many times at most; a folder set up to exhaust them costs the user this capture, never a file.
inline constexpr int kCacheFileAttempts = 32;

// Both browses first look the chosen file up again: a path the open-file dialog could not
// write in the system code page is reported in a box and changes nothing.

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
// A name that turns out to be taken when the file is made is drawn again, a few times at most;
// when no free name could be had, the cached icon path is left empty and the preview cleared.
void capture_icon(BrowseServices& services, const std::string& source);

}  // namespace hemu
