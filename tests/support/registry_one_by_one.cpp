/*
 * Applies each change of a change list straight to the registry with the wide functions, opening a
 * fresh key for each change and returning one result per change in list order. Sets go through
 * set_value, which creates the key path and writes REG_SZ or REG_DWORD bytes. Deletions go through
 * delete_item, which first tries a value of that name in the key and then a subkey of that name.
 * Nothing is kept between changes, so each change sees the registry exactly as the earlier changes
 * left it.
 */
#include "registry_one_by_one.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "base/win32_handles.h"
#include "base/win32_text_codec.h"

namespace hemu::testkit {

namespace {

// The wide functions end a name at its first NUL, and the registry holds no key name longer
// than kLongestKeyName: such a key cannot be there.
bool reachable(const KeyPath& path) {
  // A path that fails fits() or holds a NUL in any name is turned down before any registry call,
  // so callers report failed or not_there instead of passing on a cut-short name.
  return path.fits() &&
         std::none_of(path.names().begin(), path.names().end(), [](const std::u16string& name) {
           return name.find(u'\0') != std::u16string::npos;
         });
}

HKEY root_key(const Win32Roots& roots, RegistryRoot root) {
  // Any root other than classes maps to the current-user handle.
  return root == RegistryRoot::classes ? roots.classes : roots.current_user;
}

ChangeResult set_value(const Win32Roots& roots, const RegistryChange& change, DWORD type,
                       const std::vector<BYTE>& data) {
  // The root itself, an unreachable key or a value name holding a NUL fails without touching the
  // registry, since the wide call would end the name at the NUL.
  if (change.key.is_root() || !reachable(change.key) ||
      change.name.find(u'\0') != std::u16string::npos)
    return ChangeResult::failed;
  UniqueKey key;
  // RegCreateKeyExW creates every missing key on the path, so a set on a key that does not exist
  // yet still succeeds.
  if (RegCreateKeyExW(root_key(roots, change.root), wide(change.key.text()), 0, nullptr, 0,
                      MAXIMUM_ALLOWED, nullptr, key.put(), nullptr) != ERROR_SUCCESS)
    return ChangeResult::failed;
  return RegSetValueExW(key.get(), wide(change.name), 0, type, data.data(),
                        static_cast<DWORD>(data.size())) == ERROR_SUCCESS
             ? ChangeResult::done
             : ChangeResult::failed;
}

std::vector<BYTE> text_data(const std::u16string& text) {
  const auto* bytes = reinterpret_cast<const BYTE*>(text.c_str());
  // The byte count includes the terminating NUL: a 3-unit text gives 2 * (3 + 1) = 8 bytes, as
  // REG_SZ holds it.
  return std::vector<BYTE>(bytes, bytes + 2 * (text.size() + 1));
}

// none means there is no such value, so delete_item goes on to try a subkey; stays means a value
// remains, and the change fails.
enum class ValueDeletion { deleted, none, stays };

ValueDeletion delete_value(HKEY root, const RegistryChange& change) {
  if (change.name.find(u'\0') != std::u16string::npos)
    return ValueDeletion::none;
  UniqueKey key;
  const LONG opened = RegOpenKeyExW(root, wide(change.key.text()), 0, MAXIMUM_ALLOWED, key.put());
  // A missing key holds no value; any other failure to open leaves a value that may be there in
  // place, so it counts as stays.
  if (opened == ERROR_FILE_NOT_FOUND)
    return ValueDeletion::none;
  if (opened != ERROR_SUCCESS)
    return ValueDeletion::stays;
  const LONG deleted = RegDeleteValueW(key.get(), wide(change.name));
  if (deleted == ERROR_SUCCESS)
    return ValueDeletion::deleted;
  if (deleted == ERROR_FILE_NOT_FOUND)
    return ValueDeletion::none;
  // Refused: a value that is there stays.
  const LONG there =
      RegQueryValueExW(key.get(), wide(change.name), nullptr, nullptr, nullptr, nullptr);
  // The delete was refused, so the result rests on whether the value is still there; a query
  // failing for any other reason counts as stays.
  return there == ERROR_FILE_NOT_FOUND ? ValueDeletion::none : ValueDeletion::stays;
}

ChangeResult delete_key(HKEY root, const KeyPath& path) {
  const LONG deleted = RegDeleteKeyW(root, wide(path.text()));
  if (deleted == ERROR_SUCCESS)
    return ChangeResult::done;
  if (deleted == ERROR_FILE_NOT_FOUND)
    return ChangeResult::not_there;
  if (deleted != ERROR_ACCESS_DENIED)
    return ChangeResult::failed;
  // The registry refuses a key with subkeys as it refuses a key that may not be deleted.
  UniqueKey key;
  // Only the subkey count is needed, so the key is opened for query alone; a key that has gone by
  // now reads as not_there.
  const LONG opened = RegOpenKeyExW(root, wide(path.text()), 0, KEY_QUERY_VALUE, key.put());
  if (opened == ERROR_FILE_NOT_FOUND)
    return ChangeResult::not_there;
  DWORD subkeys = 0;
  // kept_by_subkeys only when the count could be read and is above zero; an unreadable key, or a
  // refused key with no subkeys, stays failed.
  if (opened == ERROR_SUCCESS &&
      RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr,
                       nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
      subkeys > 0)
    return ChangeResult::kept_by_subkeys;
  return ChangeResult::failed;
}

ChangeResult delete_item(const Win32Roots& roots, const RegistryChange& change) {
  const HKEY root = root_key(roots, change.root);
  // On the root no value is tried, so only the subkey of that name can be deleted.
  if (!change.key.is_root()) {
    // A key that cannot exist holds neither a value nor a subkey, so there is nothing to remove.
    if (!reachable(change.key))
      return ChangeResult::not_there;
    switch (delete_value(root, change)) {
      case ValueDeletion::deleted:
        return ChangeResult::done;
      case ValueDeletion::stays:
        return ChangeResult::failed;
      case ValueDeletion::none:
        break;
    }
  }
  // Example: key A\B with name C deletes value C of A\B when it is there, and otherwise the subkey
  // C below A\B; a child equal to the key itself names no subkey.
  const KeyPath subkey = change.key.child(change.name);
  if (subkey == change.key || !reachable(subkey))
    return ChangeResult::not_there;
  return delete_key(root, subkey);
}

}  // namespace

// Results line up with changes by index, and each change runs to completion before the next one
// starts.
std::vector<ChangeResult> apply_one_by_one(const ChangeList& changes, const Win32Roots& roots) {
  std::vector<ChangeResult> results;
  for (const RegistryChange& change : changes) {
    switch (change.kind) {
      case RegistryChange::Kind::set_text:
        results.push_back(set_value(roots, change, REG_SZ, text_data(change.text)));
        break;
      case RegistryChange::Kind::set_integer: {
        // The integer is converted to a DWORD and written as its 4 native bytes, the layout
        // REG_DWORD reads.
        const DWORD integer = change.integer;
        const auto* bytes = reinterpret_cast<const BYTE*>(&integer);
        results.push_back(
            set_value(roots, change, REG_DWORD, std::vector<BYTE>(bytes, bytes + sizeof integer)));
        break;
      }
      case RegistryChange::Kind::delete_item:
        results.push_back(delete_item(roots, change));
        break;
    }
  }
  return results;
}

}  // namespace hemu::testkit
