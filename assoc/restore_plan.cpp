/*
 * Plans which keys to capture before a press: add_write and add_deletion turn item paths into
 * canonical key paths, and key() registers every prefix of each, so keys_ lists parents before
 * children with one entry per path. states_to_restore then pairs those keys with the states read
 * for them and keeps what a restore file needs.
 */
#include "assoc/restore_plan.h"

#include <algorithm>
#include <map>

#include "assoc/item_path.h"
#include "base/gbk.h"

namespace hemu {

namespace {

// Splits at backslashes while stepping over whole GBK characters, so a trail byte 0x5C is never a
// separator; empty parts are dropped, e.g. "\a\\b\" gives "a" and "b".
std::vector<std::string_view> components(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size();) {
    if (i == path.size() || path[i] == '\\') {
      if (i > start)
        parts.push_back(path.substr(start, i - start));
      start = ++i;
    } else {
      i += gbk_character_size(path, i);
    }
  }
  return parts;
}

// The key above a canonical path; empty for a key at the top of the root.
std::string parent_of(std::string_view path) {
  std::vector<std::string_view> parts = components(path);
  if (!parts.empty())
    parts.pop_back();
  std::string parent;
  for (std::string_view part : parts)
    parent.append(parent.empty() ? "" : "\\").append(part);
  return parent;
}

void add_name(std::vector<std::string>& names, const std::string& name) {
  if (std::find(names.begin(), names.end(), name) == names.end())
    names.push_back(name);
}

}  // namespace

std::string canonical_key_path(std::string_view path) {
  std::string canonical;
  for (std::string_view part : components(path))
    canonical.append(canonical.empty() ? "" : "\\").append(part);
  return canonical;
}

KeyToCapture& RestorePlan::key(const std::string& path) {
  // Looks up by exact path, so the given path must already be canonical, or index_.at throws.
  const auto add = [this](const std::string& wanted) {
    // A path already known keeps its first position, so each key is listed once.
    if (index_.emplace(wanted, keys_.size()).second)
      keys_.push_back(KeyToCapture{wanted, false, {}, {}});
  };
  std::string prefix;
  for (std::string_view part : components(path)) {
    prefix.append(prefix.empty() ? "" : "\\").append(part);
    add(prefix);
  }
  // The root has no components, so the loop never adds it.
  if (path.empty())
    add(path);
  return keys_[index_.at(path)];
}

void RestorePlan::add_write(std::string_view item_path) {
  const ItemPath item = divide_item_path(item_path);
  add_name(key(canonical_key_path(item.key_path)).written_values, item.value_name);
}

void RestorePlan::add_deletion(std::string_view item_path) {
  const ItemPath item = divide_item_path(item_path);
  // A key path of nothing but backslashes is the root, whose values are never deleted.
  if (item.key_path.find_first_not_of('\\') != std::string::npos)
    add_name(key(canonical_key_path(item.key_path)).deleted_values, item.value_name);
  // The whole item path, read as a key, for when delete_item removes the key instead of a value.
  const std::string whole = canonical_key_path(item_path);
  if (!whole.empty())  // the root itself is never deleted
    key(whole).may_be_deleted = true;
}

std::vector<KeyState> states_to_restore(const std::vector<KeyToCapture>& keys,
                                        const std::vector<KeyState>& states) {
  std::map<std::string, bool> existed;
  // Both loops stop at the shorter list, so surplus keys or states are ignored.
  for (std::size_t i = 0; i < keys.size() && i < states.size(); ++i)
    existed[keys[i].path] = states[i].existed;

  std::vector<KeyState> needed;
  for (std::size_t i = 0; i < keys.size() && i < states.size(); ++i) {
    const KeyState& state = states[i];
    if (state.existed) {
      if (keys[i].may_be_deleted || !state.values.empty() || !state.created_values.empty())
        needed.push_back(state);
      continue;
    }
    // A missing key whose parent was also read as missing is skipped: restoring the parent deletes
    // it with everything below. A parent that was not planned counts as existing.
    const auto parent = existed.find(parent_of(keys[i].path));
    const bool parent_missing = parent != existed.end() && !parent->second;
    if (!parent_missing && !keys[i].path.empty())
      needed.push_back(state);
  }
  return needed;
}

}  // namespace hemu
