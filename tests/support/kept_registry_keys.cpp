/*
 * Copies a registry key's whole tree into memory and writes it back later. read_tree walks a key's
 * values and then its subkeys recursively, and write_tree recreates them under a parent in the
 * same order. KeptKey first resolves its path to the stored spelling, so the key it rebuilds keeps
 * the case it had. Its destructor deletes whatever is at the path and, when a tree was saved,
 * writes that tree back. KeptClassesKey keeps one name under both the machine's and the user's
 * Software\Classes.
 */
#include "kept_registry_keys.h"

#include "base/win32_handles.h"
#include "scratch_files.h"

namespace hemu::testkit {

namespace {

// The registry's own limits: a key name holds at most 255 units, a value name 16,383.
constexpr DWORD kLongestKeyName = 255;
constexpr DWORD kLongestValueName = 16383;

// Enumerates by index until the call fails, which ends the list at ERROR_NO_MORE_ITEMS and also at
// any other error. The size is reset each round because the call overwrites it with the name's
// length, without the terminator.
std::vector<std::wstring> subkey_names(HKEY key) {
  std::vector<std::wstring> names;
  wchar_t name[kLongestKeyName + 1];
  for (DWORD i = 0;; ++i) {
    DWORD size = kLongestKeyName + 1;
    if (RegEnumKeyExW(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      break;
    names.emplace_back(name, size);
  }
  return names;
}

KeptKey::Tree read_tree(HKEY key) {
  KeptKey::Tree tree;
  // The largest value's data size in this key becomes every value's buffer size, so each value
  // fits.
  DWORD most_data = 0;
  RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                   &most_data, nullptr, nullptr);
  std::vector<wchar_t> name(kLongestValueName + 1);
  for (DWORD i = 0;; ++i) {
    // A fresh buffer for each value, trimmed below to the bytes the call reports.
    std::vector<BYTE> data(most_data);
    DWORD name_size = kLongestValueName + 1, data_size = most_data, type = 0;
    if (RegEnumValueW(key, i, name.data(), &name_size, nullptr, &type, data.data(), &data_size) !=
        ERROR_SUCCESS)
      break;
    data.resize(data_size);
    tree.values.emplace_back(std::wstring(name.data(), name_size),
                             RegistryValue{type, std::move(data)});
  }
  // A subkey that cannot be opened for reading is left out of the tree, so it is not restored
  // either.
  for (const std::wstring& subkey_name : subkey_names(key)) {
    UniqueKey subkey;
    if (RegOpenKeyExW(key, subkey_name.c_str(), 0, KEY_READ, subkey.put()) == ERROR_SUCCESS)
      tree.subkeys.emplace_back(subkey_name, read_tree(subkey.get()));
  }
  return tree;
}

// When the key cannot be created, nothing of this branch is written.
void write_tree(HKEY parent, const std::wstring& name, const KeptKey::Tree& tree) {
  UniqueKey key;
  if (RegCreateKeyExW(parent, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.put(),
                      nullptr) != ERROR_SUCCESS)
    return;
  for (const auto& [value_name, value] : tree.values)
    RegSetValueExW(key.get(), value_name.c_str(), 0, value.type, value.data.data(),
                   static_cast<DWORD>(value.data.size()));
  for (const auto& [subkey_name, subtree] : tree.subkeys)
    write_tree(key.get(), subkey_name, subtree);
}

}  // namespace

// Example: for Software\Classes\.EXE where the registry holds .exe, it opens Software\Classes,
// compares its subkey names without case and gives Software\Classes\.exe. Without a backslash the
// parent path is empty, which opens root itself.
std::wstring stored_spelling(HKEY root, const std::wstring& key_path) {
  const std::size_t cut = key_path.rfind(L'\\');
  const std::wstring parent_path = cut == std::wstring::npos ? L"" : key_path.substr(0, cut);
  const std::wstring last = cut == std::wstring::npos ? key_path : key_path.substr(cut + 1);
  UniqueKey parent;
  if (RegOpenKeyExW(root, parent_path.c_str(), 0, KEY_READ, parent.put()) != ERROR_SUCCESS)
    return key_path;
  for (const std::wstring& name : subkey_names(parent.get())) {
    if (lstrcmpiW(name.c_str(), last.c_str()) == 0)
      return cut == std::wstring::npos ? name : parent_path + L"\\" + name;
  }
  return key_path;
}

// The path is fixed to its stored spelling before the read, so the destructor rebuilds the key
// with that case. saved_ stays empty when the key cannot be opened.
KeptKey::KeptKey(HKEY root, const std::wstring& key_path)
    : root_(root), path_(stored_spelling(root, key_path)) {
  UniqueKey key;
  if (RegOpenKeyExW(root_, path_.c_str(), 0, KEY_READ, key.put()) == ERROR_SUCCESS)
    saved_ = read_tree(key.get());
}

KeptKey::~KeptKey() {
  // Removes the key with everything the test added under it. With nothing saved, the key stays
  // removed.
  RegDeleteTreeW(root_, path_.c_str());
  if (!saved_)
    return;
  // A path without a backslash is a direct child of root. Otherwise the parent is created if
  // needed, and the tree is written under it.
  const std::size_t cut = path_.rfind(L'\\');
  UniqueKey parent;
  if (cut == std::wstring::npos)
    write_tree(root_, path_, *saved_);
  else if (RegCreateKeyExW(root_, path_.substr(0, cut).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                           nullptr, parent.put(), nullptr) == ERROR_SUCCESS)
    write_tree(parent.get(), path_.substr(cut + 1), *saved_);
}

// Each member takes its copy when built and restores it when destroyed, in reverse order of
// declaration: user_ first, then machine_.
KeptClassesKey::KeptClassesKey(const std::string& name)
    : machine_(HKEY_LOCAL_MACHINE, L"Software\\Classes\\" + wide(name)),
      user_(HKEY_CURRENT_USER, L"Software\\Classes\\" + wide(name)) {}

}  // namespace hemu::testkit
