/*
 * Builds and reads KeyPath's shared, unchanging list of names. Both parsers first split on every
 * backslash. from_registry_path then drops the empty names that the registry passes over, while
 * from_key_names refuses the whole path when any name is empty. The private constructor allocates
 * the shared Names block, with one holder, only for a non-empty list, so an empty result is the
 * root, a null pointer.
 */
#include "registry/key_path.h"

#include <algorithm>

namespace hemu {

namespace {

// The names between backslashes, empty ones included.
std::vector<std::u16string> split(std::u16string_view path) {
  std::vector<std::u16string> names;
  names.reserve(1 + static_cast<std::size_t>(std::count(path.begin(), path.end(), u'\\')));
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = path.find(u'\\', start);
    // When no backslash is left, end is npos, so end - start is huge and substr takes the rest of
    // the path. An empty path therefore yields one empty name.
    names.emplace_back(path.substr(start, end - start));
    if (end == std::u16string_view::npos)
      return names;
    start = end + 1;
  }
}

}  // namespace

KeyPath::KeyPath(std::vector<std::u16string> names) {
  if (!names.empty())
    names_ = new Names{{1}, std::move(names)};
}

const std::vector<std::u16string>& KeyPath::no_names() {
  // A single empty list, so that names() can return a reference for the root without allocating.
  static const std::vector<std::u16string> none;
  return none;
}

KeyPath KeyPath::from_registry_path(std::u16string_view path) {
  std::vector<std::u16string> names = split(path);
  names.erase(std::remove_if(names.begin(), names.end(),
                             [](const std::u16string& name) { return name.empty(); }),
              names.end());
  return KeyPath(std::move(names));
}

std::optional<KeyPath> KeyPath::from_key_names(std::u16string_view path) {
  std::vector<std::u16string> names = split(path);
  for (const std::u16string& name : names) {
    if (name.empty())
      return std::nullopt;
  }
  return KeyPath(std::move(names));
}

std::u16string KeyPath::text() const {
  const std::vector<std::u16string>& all = names();
  // Names txtfile and Shell need 7 + 5 units plus 1 backslash, 13 in all, reserved once.
  std::size_t length = all.empty() ? 0 : all.size() - 1;
  for (const std::u16string& name : all)
    length += name.size();
  std::u16string joined;
  joined.reserve(length);
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (i > 0)
      joined += u'\\';
    joined += all[i];
  }
  return joined;
}

KeyPath KeyPath::parent() const {
  const std::vector<std::u16string>& all = names();
  // A key one name deep has the root, an empty KeyPath, as its parent.
  if (all.size() <= 1)
    return {};
  return KeyPath(std::vector<std::u16string>(all.begin(), all.end() - 1));
}

KeyPath KeyPath::child(std::u16string_view path) const {
  const std::vector<std::u16string>& all = names();
  std::vector<std::u16string> names;
  // Most children are one name below: the names copied once, with room for it.
  if (!path.empty() && path.find(u'\\') == std::u16string_view::npos) {
    names.reserve(all.size() + 1);
    names.assign(all.begin(), all.end());
    names.emplace_back(path);
    return KeyPath(std::move(names));
  }
  std::vector<std::u16string> below = split(path);
  names.reserve(all.size() + below.size());
  names.assign(all.begin(), all.end());
  for (std::u16string& name : below) {
    if (!name.empty())
      names.push_back(std::move(name));
  }
  return KeyPath(std::move(names));
}

std::u16string KeyPath::last_name() const {
  return is_root() ? std::u16string() : names().back();
}

bool KeyPath::fits() const {
  return std::all_of(names().begin(), names().end(),
                     [](const std::u16string& name) { return name.size() <= kLongestKeyName; });
}

bool KeyPath::is_within(const KeyPath& other) const {
  const std::vector<std::u16string>& mine = names();
  const std::vector<std::u16string>& theirs = other.names();
  // The other key's names must be a prefix of this key's, so the root contains every key.
  return theirs.size() <= mine.size() && std::equal(theirs.begin(), theirs.end(), mine.begin());
}

}  // namespace hemu
