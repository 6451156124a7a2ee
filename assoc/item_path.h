#pragma once
// Division of a registry item path ("key\path\value") into the key path and the value name.

#include <string>
#include <string_view>

namespace hemu {

struct ItemPath {
  std::string key_path;    // empty: the root key itself
  std::string value_name;  // empty: the key's default value
};

// Splits at the last backslash that stands as a character of its own, scanning the GBK text
// from its first byte. Without such a backslash the whole text is the value name. A leading
// backslash stays part of the key path.
ItemPath divide_item_path(std::string_view path);

}  // namespace hemu
