#include "registry_snapshot.h"

#include "base/win32_handles.h"

namespace hemu::testkit {

namespace {

void copy_key(HKEY key, const std::string& path, RegistrySnapshot& snapshot) {
  auto& values = snapshot[path];
  DWORD subkey_count = 0, max_subkey = 0, value_count = 0, max_value_name = 0, max_data = 0;
  if (RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subkey_count, &max_subkey, nullptr,
                       &value_count, &max_value_name, &max_data, nullptr, nullptr) != ERROR_SUCCESS)
    return;

  // Two bytes per character leave room for every name in the ANSI code page.
  std::vector<char> name(2 * (max_value_name + max_subkey) + 4);
  std::vector<BYTE> data(max_data + 1);
  for (DWORD i = 0; i < value_count; ++i) {
    DWORD name_size = static_cast<DWORD>(name.size());
    DWORD data_size = static_cast<DWORD>(data.size());
    DWORD type = 0;
    if (RegEnumValueA(key, i, name.data(), &name_size, nullptr, &type, data.data(), &data_size) !=
        ERROR_SUCCESS)
      continue;
    values[std::string(name.data(), name_size)] = {type, {data.begin(), data.begin() + data_size}};
  }
  for (DWORD i = 0; i < subkey_count; ++i) {
    DWORD name_size = static_cast<DWORD>(name.size());
    if (RegEnumKeyExA(key, i, name.data(), &name_size, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS)
      continue;
    const std::string subkey_name(name.data(), name_size);
    UniqueKey subkey;
    if (RegOpenKeyExA(key, subkey_name.c_str(), 0, KEY_READ, subkey.put()) == ERROR_SUCCESS)
      copy_key(subkey.get(), path + "\\" + subkey_name, snapshot);
    else
      snapshot[path + "\\" + subkey_name];  // present, though not readable
  }
}

}  // namespace

RegistrySnapshot take_snapshot(HKEY root, const std::string& root_name) {
  RegistrySnapshot snapshot;
  copy_key(root, root_name, snapshot);
  return snapshot;
}

RegistrySnapshot take_classes_snapshot() {
  RegistrySnapshot snapshot = take_snapshot(HKEY_CLASSES_ROOT, "HKCR");
  for (const auto& [root, name] :
       {std::pair{HKEY_LOCAL_MACHINE, "HKLM"}, std::pair{HKEY_CURRENT_USER, "HKCU"}}) {
    UniqueKey classes;
    if (RegOpenKeyExA(root, "Software\\Classes", 0, KEY_READ, classes.put()) == ERROR_SUCCESS)
      snapshot.merge(take_snapshot(classes.get(), std::string(name) + "\\Software\\Classes"));
  }
  return snapshot;
}

std::set<std::string> snapshot_differences(const RegistrySnapshot& before,
                                           const RegistrySnapshot& after) {
  std::set<std::string> differences;
  for (const auto& [key, values] : before) {
    auto found = after.find(key);
    if (found == after.end()) {
      differences.insert("-" + key);
      continue;
    }
    for (const auto& [name, value] : values) {
      auto other = found->second.find(name);
      if (other == found->second.end())
        differences.insert("-" + key + "|" + name);
      else if (other->second != value)
        differences.insert("~" + key + "|" + name);
    }
    for (const auto& [name, value] : found->second)
      if (!values.count(name))
        differences.insert("+" + key + "|" + name);
  }
  for (const auto& [key, values] : after) {
    if (before.count(key))
      continue;
    differences.insert("+" + key);
    for (const auto& [name, value] : values)
      differences.insert("+" + key + "|" + name);
  }
  return differences;
}

std::set<std::string> classes_differences(const RegistrySnapshot& before,
                                          const RegistrySnapshot& after) {
  std::set<std::string> normalized;
  for (std::string line : snapshot_differences(before, after)) {
    for (const char* tree : {"HKLM\\Software\\Classes", "HKCU\\Software\\Classes"}) {
      const std::string prefix = tree;
      if (line.compare(1, prefix.size(), prefix) == 0)
        line.replace(1, prefix.size(), "HKCR");
    }
    normalized.insert(line);
  }
  return normalized;
}

}  // namespace hemu::testkit
