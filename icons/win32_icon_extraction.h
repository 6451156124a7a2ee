#pragma once
// Icon capture from the file the user picked: the first icon group of a module, or every image
// of an icon file, written as a standalone icon file.

#include <optional>
#include <string>

#include "icons/ico_file.h"

namespace hemu {

// Writes the icon of source as an icon file at target. The kind of source comes from the end of
// its name alone. Nothing is reported: when the source cannot be read, target is not touched;
// when a write fails part-way, target keeps what was written.
void extract_icon(const std::string& source, const std::string& target);

// The images of the first icon group that the module's resource enumeration reports, read from
// the module loaded as data only. Nothing when the module cannot be loaded, has no icon group,
// or its group is damaged or names an icon that is not there. A group without images gives an
// empty set.
std::optional<IconImageSet> read_module_icon_group(const std::string& path);

// Every image of the icon file at path, opened without sharing.
std::optional<IconImageSet> read_icon_file(const std::string& path);

// Creates (or replaces) the file at path and writes the images into it. False when the file
// cannot be created or a write falls short.
bool write_icon_file(const std::string& path, const IconImageSet& images);

}  // namespace hemu
