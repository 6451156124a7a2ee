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

// The images of the first icon group that the module's resource enumeration reports, lent by
// the module (loaded as data, as an image resource, or as a module): they point into its mapping
// and are valid only while it stays loaded. Nothing when the module has no icon group, its group
// is damaged, names an icon that is not there or lies outside the mapped module, or its images
// add up to more than an icon file may hold. A group without images gives an empty set.
std::optional<IconImageSet> first_icon_group(HMODULE module);

// Makes the file at path, only when nothing of that name exists (name_taken otherwise, and path
// is not touched), and writes the images into it. A set more than an icon file may hold makes
// no file (nothing), and neither does a file that cannot be made; when a write fails part-way,
// the file keeps what was written and counts as written.
Extraction write_new_icon_file(const std::string& path, const IconImageSet& images);

}  // namespace hemu
