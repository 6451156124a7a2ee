#include "assoc/win32_registry.h"

#include <algorithm>

#include "assoc/item_path.h"

namespace hemu {

namespace {

// Keys a batch opens may be read and written through.
constexpr REGSAM kValueAccess = KEY_QUERY_VALUE | KEY_SET_VALUE;
// A press touches four keys at a time at most; a few more stay open for the next extension.
constexpr std::size_t kMostOpenKeys = 16;
// A text longer than this names no class and is read as none: the bound keeps a crafted value
// from asking for any amount of memory.
constexpr DWORD kLongestText = 64 * 1024;

// A key path of nothing but backslashes opens the root key itself.
bool names_the_root(const std::string& key_path) {
  return key_path.find_first_not_of('\\') == std::string::npos;
}

// The path below the root. The removal names its keys from the root with one leading backslash;
// the classes root opens such a path as the same key without it, but refuses it for a deletion
// (ERROR_BAD_PATHNAME), and other keys refuse it for both. So that one backslash is left out.
std::string below_root(const std::string& path) {
  return !path.empty() && path[0] == '\\' ? path.substr(1) : path;
}

// Data of a text value up to its first NUL; a value stored without one ends with its data.
std::string text_of(const char* data, DWORD size) {
  const std::string text(data, size);
  return text.substr(0, text.find('\0'));
}

std::string expand_environment(const std::string& text) {
  const DWORD needed = ExpandEnvironmentStringsA(text.c_str(), nullptr, 0);
  if (needed == 0)
    return std::string();
  std::vector<char> expanded(needed);
  const DWORD written = ExpandEnvironmentStringsA(text.c_str(), expanded.data(), needed);
  if (written == 0 || written > needed)
    return std::string();
  return std::string(expanded.data());
}

// The text of a value, asked for once when it fits a small buffer (a class name does).
std::string query_text(HKEY key, const std::string& name) {
  char small[256];
  DWORD type = 0;
  DWORD size = sizeof small;
  LONG result =
      RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(small), &size);
  std::vector<char> large;
  const char* data = small;
  if (result == ERROR_MORE_DATA && size <= kLongestText) {
    large.resize(size);
    result = RegQueryValueExA(key, name.c_str(), nullptr, &type,
                              reinterpret_cast<BYTE*>(large.data()), &size);
    size = std::min<DWORD>(size, static_cast<DWORD>(large.size()));
    data = large.data();
  }
  if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ) || size == 0)
    return std::string();
  const std::string text = text_of(data, size);
  return type == REG_EXPAND_SZ ? expand_environment(text) : text;
}

bool set_through(HKEY key, const std::string& name, DWORD type, const void* data, DWORD size) {
  return RegSetValueExA(key, name.c_str(), 0, type, static_cast<const BYTE*>(data), size) ==
         ERROR_SUCCESS;
}

enum class ValueDeletion { deleted, none, stays };

// Deletes the value the item names. When the key cannot be opened for it, a look with reading
// rights tells whether a value stays behind or there is none.
ValueDeletion delete_value(HKEY root, const std::string& key_path, const std::string& name) {
  UniqueKey key;
  const LONG opened = RegOpenKeyExA(root, key_path.c_str(), 0, KEY_SET_VALUE, key.put());
  if (opened == ERROR_FILE_NOT_FOUND)
    return ValueDeletion::none;
  if (opened == ERROR_SUCCESS) {
    const LONG deleted = RegDeleteValueA(key.get(), name.c_str());
    if (deleted == ERROR_SUCCESS)
      return ValueDeletion::deleted;
    if (deleted == ERROR_FILE_NOT_FOUND)
      return ValueDeletion::none;
  }
  UniqueKey look;
  const bool there =
      RegOpenKeyExA(root, key_path.c_str(), 0, KEY_QUERY_VALUE, look.put()) == ERROR_SUCCESS &&
      RegQueryValueExA(look.get(), name.c_str(), nullptr, nullptr, nullptr, nullptr) ==
          ERROR_SUCCESS;
  return there ? ValueDeletion::stays : ValueDeletion::none;
}

// What a refused key deletion means. The registry refuses a key that still has subkeys with the
// code it uses for a key the caller may not delete (ERROR_ACCESS_DENIED, on Windows and Wine
// alike), so a refusal is told apart by looking at the key.
Deletion refused_key_deletion(HKEY root, const std::string& key_name, LONG code) {
  if (code == ERROR_FILE_NOT_FOUND)
    return Deletion::not_there;
  // A key name longer than the registry holds cannot be there (a failed association leaves
  // extensions pointing at such a class); the registry answers it with codes of its own (Wine:
  // ERROR_MORE_DATA).
  if (!key_names_fit(key_name))
    return Deletion::not_there;
  UniqueKey look;
  const LONG opened = RegOpenKeyExA(root, key_name.c_str(), 0, KEY_QUERY_VALUE, look.put());
  if (opened == ERROR_FILE_NOT_FOUND)
    return Deletion::not_there;
  DWORD subkeys = 0;
  if (opened == ERROR_SUCCESS &&
      RegQueryInfoKeyA(look.get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr,
                       nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
      subkeys > 0)
    return Deletion::has_subkeys;
  return Deletion::failed;
}

// Deletes the one key. Only that key goes: the registry refuses one that still has subkeys,
// and none are deleted first.
Deletion delete_key(HKEY root, const std::string& key_name) {
  const LONG deleted = RegDeleteKeyA(root, key_name.c_str());
  return deleted == ERROR_SUCCESS ? Deletion::deleted
                                  : refused_key_deletion(root, key_name, deleted);
}

}  // namespace

bool Win32Registry::set_value(int root, const std::string& path, DWORD type, const void* data,
                              DWORD size) {
  const HKEY root_handle = root_key(root);
  if (!root_handle)
    return false;
  const ItemPath item = divide_item_path(path);
  // The root key's own values are never written: such a path came from a name that is empty
  // of a key name, and would change what every program sees at the top of the classes root.
  if (names_the_root(item.key_path))
    return false;
  const std::string key_path = below_root(item.key_path);
  if (batch_) {
    if (const Known key = create_in_batch(root_handle, key_path); key && *key)
      return set_through(*key, item.value_name, type, data, size);
  }
  // The key is created, with every missing key on its path, or opened when it is there already.
  // Wine opens every key on the path with the rights asked for the last one, so a key on the path
  // that may not be written would stop the keys below it from being made: the rights the last
  // key allows are asked for, and the value is then set or refused there.
  UniqueKey key;
  if (RegCreateKeyExA(root_handle, key_path.c_str(), 0, nullptr, 0, MAXIMUM_ALLOWED, nullptr,
                      key.put(), nullptr) != ERROR_SUCCESS)
    return false;
  forget_missing();
  return set_through(key.get(), item.value_name, type, data, size);
}

bool Win32Registry::write_text(int root, const std::string& path, const std::string& text) {
  return set_value(root, path, REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));
}

bool Win32Registry::write_integer(int root, const std::string& path, std::uint32_t value) {
  const DWORD data = value;
  return set_value(root, path, REG_DWORD, &data, sizeof data);
}

std::string Win32Registry::read_text(int root, const std::string& path) {
  const HKEY root_handle = root_key(root);
  if (!root_handle)
    return std::string();
  const ItemPath item = divide_item_path(path);
  const std::string key_path = below_root(item.key_path);
  if (batch_) {
    if (const Known key = open_in_batch(root_handle, key_path))
      return *key ? query_text(*key, item.value_name) : std::string();
  }
  UniqueKey key;
  if (RegOpenKeyExA(root_handle, key_path.c_str(), 0, KEY_QUERY_VALUE, key.put()) != ERROR_SUCCESS)
    return std::string();
  return query_text(key.get(), item.value_name);
}

Deletion Win32Registry::delete_item(int root, const std::string& path) {
  const HKEY root_handle = root_key(root);
  if (!root_handle)
    return Deletion::failed;
  const ItemPath item = divide_item_path(path);
  const std::string whole = below_root(path);
  if (whole.empty())
    return Deletion::failed;  // the classes root itself is never deleted
  if (batch_ && !names_the_root(item.key_path) && !item.value_name.empty())
    return delete_item_in_batch(root_handle, path, item, whole);
  if (batch_ && known_missing(whole) && (names_the_root(item.key_path) || item.value_name.empty()))
    return Deletion::not_there;
  const Deletion deletion = delete_item_one_by_one(root_handle, path);
  if (deletion == Deletion::deleted)
    forget_keys();
  return deletion;
}

Deletion Win32Registry::delete_item_one_by_one(HKEY root, const std::string& path) {
  const ItemPath item = divide_item_path(path);
  bool value_stays = false;
  // Values of the root itself are never deleted, so a path whose key path is the root only
  // ever names a key.
  if (!names_the_root(item.key_path)) {
    switch (delete_value(root, below_root(item.key_path), item.value_name)) {
      case ValueDeletion::deleted:
        return Deletion::deleted;
      case ValueDeletion::stays:
        value_stays = true;
        break;
      case ValueDeletion::none:
        break;
    }
  }
  // No value was deleted: the path names a key.
  const Deletion key = delete_key(root, below_root(path));
  return value_stays ? Deletion::failed : key;
}

// The same steps as one by one, through the key kept open for the item's key path: the value
// of that name is deleted through it, or else the subkey of that name.
Deletion Win32Registry::delete_item_in_batch(HKEY root, const std::string& path,
                                             const ItemPath& item, const std::string& whole) {
  const Known key = open_in_batch(root, below_root(item.key_path));
  if (key && !*key)
    return Deletion::not_there;  // neither the value nor the subkey can be there
  const LONG value = key ? RegDeleteValueA(*key, item.value_name.c_str()) : ERROR_ACCESS_DENIED;
  if (value == ERROR_SUCCESS)
    return Deletion::deleted;
  if (value != ERROR_FILE_NOT_FOUND) {
    // Refused, or the key could not be opened for it: the one-by-one steps sort that out.
    const Deletion deletion = delete_item_one_by_one(root, path);
    if (deletion == Deletion::deleted)
      forget_keys();
    return deletion;
  }
  if (known_missing(whole))
    return Deletion::not_there;
  const LONG deleted = RegDeleteKeyA(*key, item.value_name.c_str());
  if (deleted == ERROR_SUCCESS) {
    // Keys kept open below the deleted one would now write into nothing.
    forget_keys();
    return Deletion::deleted;
  }
  if (deleted == ERROR_FILE_NOT_FOUND) {
    remember(whole, UniqueKey());
    return Deletion::not_there;
  }
  return refused_key_deletion(root, whole, deleted);
}

void Win32Registry::end_batch() {
  batch_ = false;
  forget_keys();
}

Win32Registry::Known Win32Registry::open_in_batch(HKEY root, const std::string& path) {
  for (const OpenKey& open : open_keys_) {
    if (open.path == path)
      return open.key.get();
  }
  if (known_missing(path))
    return HKEY{nullptr};
  UniqueKey key;
  const LONG opened = RegOpenKeyExA(root, path.c_str(), 0, kValueAccess, key.put());
  if (opened == ERROR_SUCCESS || opened == ERROR_FILE_NOT_FOUND)
    return remember(path, std::move(key));
  return std::nullopt;
}

Win32Registry::Known Win32Registry::create_in_batch(HKEY root, const std::string& path) {
  for (const OpenKey& open : open_keys_) {
    if (open.path == path && open.key)
      return open.key.get();
  }
  UniqueKey key;
  if (RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, kValueAccess, nullptr, key.put(),
                      nullptr) != ERROR_SUCCESS)
    return std::nullopt;
  forget_missing();
  return remember(path, std::move(key));
}

// Keys that were not there may be now: a creation makes every missing key on its path.
void Win32Registry::forget_missing() {
  open_keys_.erase(std::remove_if(open_keys_.begin(), open_keys_.end(),
                                  [](const OpenKey& open) { return !open.key; }),
                   open_keys_.end());
}

// Whether the batch saw that the key, or a key on its path, is not there.
bool Win32Registry::known_missing(const std::string& path) const {
  for (const OpenKey& open : open_keys_) {
    if (open.key || ends_in_half_character(open.path))
      continue;
    const std::size_t length = open.path.size();
    if (path.compare(0, length, open.path) == 0 &&
        (path.size() == length || (path.size() > length && path[length] == '\\')))
      return true;
  }
  return false;
}

HKEY Win32Registry::remember(const std::string& path, UniqueKey key) {
  if (open_keys_.size() >= kMostOpenKeys)
    open_keys_.erase(open_keys_.begin());
  open_keys_.push_back({path, std::move(key)});
  return open_keys_.back().key.get();
}

}  // namespace hemu
