/*
 * Scans GBK text one character at a time, stepping by gbk_character_size, so a backslash byte that
 * is the second byte of a two-byte character is never taken as a separator. Each function here
 * makes one forward pass of that kind.
 */
#include "assoc/item_path.h"

#include "base/gbk.h"

namespace hemu {

ItemPath divide_item_path(std::string_view path) {
  std::size_t split = std::string_view::npos;
  for (std::size_t pos = 0; pos < path.size(); pos += gbk_character_size(path, pos)) {
    if (path[pos] == '\\')
      split = pos;
  }
  if (split == std::string_view::npos)
    return {std::string(), std::string(path)};
  return {std::string(path.substr(0, split)), std::string(path.substr(split + 1))};
}

bool is_key_path(std::string_view path) {
  // The start of the path counts as a backslash: a key name must follow it, as every other.
  bool after_backslash = true;
  for (std::size_t pos = 0; pos < path.size(); pos += gbk_character_size(path, pos)) {
    const bool backslash = path[pos] == '\\';
    if (backslash && after_backslash)
      return false;
    after_backslash = backslash;
  }
  // Example: "a\b" passes; "a\" fails because it ends just after a backslash, and "a\\b" fails at
  // its second backslash.
  return !after_backslash && !ends_in_half_character(path);
}

bool key_names_fit(std::string_view key_path) {
  std::size_t characters = 0;
  for (std::size_t pos = 0; pos < key_path.size(); pos += gbk_character_size(key_path, pos)) {
    characters = key_path[pos] == '\\' ? 0 : characters + 1;
    if (characters > kLongestKeyName)
      return false;
  }
  return true;
}

bool ends_in_half_character(std::string_view text) {
  std::size_t pos = 0;
  std::size_t last = 0;
  while (pos < text.size()) {
    last = pos;
    pos += gbk_character_size(text, pos);
  }
  // The final character starts at last. It is half a character only when that byte is a lead byte
  // and is also the text's final byte.
  return !text.empty() && is_gbk_lead_byte(static_cast<unsigned char>(text[last])) &&
         last + 1 == text.size();
}

}  // namespace hemu
