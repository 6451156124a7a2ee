#pragma once
// Icon capture from the file the user picked: the first icon group of a module, or every image
// of an icon file, written as a standalone icon file.

#include <windows.h>

#include <optional>
#include <string>

#include "icons/ico_file.h"
#include "icons/icon_capture.h"

namespace hemu {

// Writes the icon of source as an icon file at target, made only when nothing of that name
// exists (name_taken otherwise, and target is not touched). The kind of source comes from the
// end of its name alone. When the source gives no icon, or more than an icon file may hold,
// nothing is made; when a write fails part-way, target keeps what was written.
Extraction extract_icon(const std::string& source, const std::string& target);

// The images of the first icon group that the module's resource enumeration reports, read from
// the module loaded as data only. Nothing when the module cannot be loaded, has no icon group,
// its group is damaged, names an icon that is not there or lies outside the mapped module, or
// its images add up to more than an icon file may hold. A group without images gives an empty
// set.
std::optional<IconImageSet> read_module_icon_group(const std::string& path);
// The same for a module already loaded (as data, as an image resource, or as a module).
std::optional<IconImageSet> read_icon_group(HMODULE module);

// Every image of the icon file at path, opened without sharing.
std::optional<IconImageSet> read_icon_file(const std::string& path);

// Makes the file at path, only when nothing of that name exists, and writes the images into it.
// False when the set is more than an icon file may hold (no file is made then), the file exists
// or cannot be made, or a write falls short.
bool write_icon_file(const std::string& path, const IconImageSet& images);

}  // namespace hemu
