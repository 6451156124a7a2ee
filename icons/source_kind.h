#pragma once
// What kind of file an icon is taken from, judged by the end of its name alone.

#include <string_view>

namespace hemu {

enum class SourceKind {
  none,       // not a source of icons: nothing is read
  icon_file,  // an .ico file: all its images
  module,     // an executable, library or icon library: its first icon group
};

// The last three bytes of the path (all of it when shorter), with A-Z folded to a-z: "ico" is an
// icon file; "exe", "dll" and "icl" are modules. There need not be a dot before them.
SourceKind source_kind(std::string_view path);

}  // namespace hemu
