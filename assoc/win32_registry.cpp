#include "assoc/win32_registry.h"

#include <vector>

#include "assoc/item_path.h"
#include "base/win32_handles.h"

namespace hemu {

namespace {

// Opens the key for writing, creating it and every missing key on its path when needed.
UniqueKey open_or_create(HKEY root, const std::string& key_path) {
  UniqueKey key;
  if (RegOpenKeyExA(root, key_path.c_str(), 0, KEY_WRITE, key.put()) == ERROR_SUCCESS)
    return key;
  if (RegCreateKeyA(root, key_path.c_str(), key.put()) == ERROR_SUCCESS)
    return key;
  return UniqueKey();
}

// Data of a text value up to its first NUL; a value stored without one ends with its data.
std::string text_of(const std::vector<char>& data) {
  std::string text(data.data(), data.size());
  return text.substr(0, text.find('\0'));
}

// A key path of nothing but backslashes opens the root key itself.
bool names_the_root(const std::string& key_path) {
  return key_path.find_first_not_of('\\') == std::string::npos;
}

enum class ValueDeletion { deleted, none, stays };

// Deletes the value the item names. When the key cannot be opened for it, a look with reading
// rights tells whether a value stays behind or there is none.
ValueDeletion delete_value(HKEY root, const ItemPath& item) {
  UniqueKey key;
  const LONG opened = RegOpenKeyExA(root, item.key_path.c_str(), 0, KEY_WRITE, key.put());
  if (opened == ERROR_FILE_NOT_FOUND)
    return ValueDeletion::none;
  if (opened == ERROR_SUCCESS) {
    const LONG deleted = RegDeleteValueA(key.get(), item.value_name.c_str());
    if (deleted == ERROR_SUCCESS)
      return ValueDeletion::deleted;
    if (deleted == ERROR_FILE_NOT_FOUND)
      return ValueDeletion::none;
  }
  UniqueKey look;
  const bool there =
      RegOpenKeyExA(root, item.key_path.c_str(), 0, KEY_QUERY_VALUE, look.put()) == ERROR_SUCCESS &&
      RegQueryValueExA(look.get(), item.value_name.c_str(), nullptr, nullptr, nullptr, nullptr) ==
          ERROR_SUCCESS;
  return there ? ValueDeletion::stays : ValueDeletion::none;
}

// Deletes the one key. The registry refuses a key that still has subkeys with the code it uses
// for a key the caller may not delete (ERROR_ACCESS_DENIED, on Windows and Wine alike), so a
// refusal is told apart by looking at the key.
Deletion delete_key(HKEY root, const char* key_name) {
  const LONG deleted = RegDeleteKeyA(root, key_name);
  if (deleted == ERROR_SUCCESS)
    return Deletion::deleted;
  if (deleted == ERROR_FILE_NOT_FOUND)
    return Deletion::not_there;
  // A key name longer than the registry holds cannot be there (a failed association leaves
  // extensions pointing at such a class); the registry answers it with codes of its own (Wine:
  // ERROR_MORE_DATA).
  if (!key_names_fit(key_name))
    return Deletion::not_there;
  UniqueKey look;
  const LONG opened = RegOpenKeyExA(root, key_name, 0, KEY_QUERY_VALUE, look.put());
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
  const UniqueKey key = open_or_create(root_handle, item.key_path);
  if (!key)
    return false;
  return RegSetValueExA(key.get(), item.value_name.c_str(), 0, type, static_cast<const BYTE*>(data),
                        size) == ERROR_SUCCESS;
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
  UniqueKey key;
  if (RegOpenKeyExA(root_handle, item.key_path.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS)
    return std::string();

  DWORD type = 0;
  DWORD size = 0;
  if (RegQueryValueExA(key.get(), item.value_name.c_str(), nullptr, &type, nullptr, &size) !=
      ERROR_SUCCESS)
    return std::string();
  if ((type != REG_SZ && type != REG_EXPAND_SZ) || size == 0)
    return std::string();

  std::vector<char> data(size);
  if (RegQueryValueExA(key.get(), item.value_name.c_str(), nullptr, &type,
                       reinterpret_cast<BYTE*>(data.data()), &size) != ERROR_SUCCESS)
    return std::string();
  data.resize(size);  // the value may have shrunk between the two queries
  key.reset();

  const std::string text = text_of(data);
  return type == REG_EXPAND_SZ ? expand_environment(text) : text;
}

Deletion Win32Registry::delete_item(int root, const std::string& path) {
  const HKEY root_handle = root_key(root);
  if (!root_handle)
    return Deletion::failed;
  const ItemPath item = divide_item_path(path);
  bool value_stays = false;
  // Values of the root itself are never deleted, so a path whose key path is the root only
  // ever names a key.
  if (!names_the_root(item.key_path)) {
    switch (delete_value(root_handle, item)) {
      case ValueDeletion::deleted:
        return Deletion::deleted;
      case ValueDeletion::stays:
        value_stays = true;
        break;
      case ValueDeletion::none:
        break;
    }
  }
  // No value was deleted: the path names a key. Only that key goes; the registry refuses one
  // that still has subkeys, and none are deleted first. The removal names its keys from the root
  // with one leading backslash, which the registry accepts when opening a key but refuses when
  // deleting one (ERROR_BAD_PATHNAME): that one backslash is left out, or the removal would
  // delete nothing.
  const char* key_name = path.c_str();
  if (*key_name == '\\')
    ++key_name;
  if (*key_name == '\0')
    return Deletion::failed;  // the classes root itself is never deleted
  const Deletion key = delete_key(root_handle, key_name);
  return value_stays ? Deletion::failed : key;
}

}  // namespace hemu
