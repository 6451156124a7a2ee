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

// Whether path names a key below the root by key names alone: it is not empty, no backslash of
// its own stands at its start, at its end or after another one, and it does not end in half a
// character. An empty key name is read by the registry as the root itself or skipped, so that
// the path would reach keys and values at the top of the root instead of below the name the user
// gave; and a lead byte at the very end takes the backslash that an item path puts after it as
// its second byte, so that the path would divide elsewhere.
bool is_key_path(std::string_view path);

// The longest key name the registry holds, in characters.
constexpr std::size_t kLongestKeyName = 255;

// Whether every key name in the key path is at most kLongestKeyName characters long (a two-byte
// character counts once, as the registry counts it).
bool key_names_fit(std::string_view key_path);

// Whether the text ends in a lead byte with nothing after it: half a two-byte character, which
// would take the backslash put after it as its second byte.
bool ends_in_half_character(std::string_view text);

}  // namespace hemu
