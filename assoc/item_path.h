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

// Whether path names a key below the root by key names alone: it is not empty, and no backslash
// of its own stands at its start, at its end or after another one. Anything else holds an empty
// key name, which the registry reads as the root itself or skips, so that the path would reach
// keys and values at the top of the root instead of below the name the user gave.
bool is_key_path(std::string_view path);

}  // namespace hemu
