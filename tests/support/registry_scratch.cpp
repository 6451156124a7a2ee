#include "registry_scratch.h"

#include "base/win32_handles.h"

namespace hemu::testkit {

std::string scratch_name(const std::string& stem) {
  static int counter = 0;
  return stem + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(++counter);
}

std::optional<RegistryValue> raw_value(const std::string& key_path, const std::string& name) {
  UniqueKey key;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key_path.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS)
    return std::nullopt;
  DWORD type = 0, size = 0;
  if (RegQueryValueExA(key.get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
    return std::nullopt;
  RegistryValue value{type, std::vector<BYTE>(size)};
  if (RegQueryValueExA(key.get(), name.c_str(), nullptr, &type, value.data.data(), &size) !=
      ERROR_SUCCESS)
    return std::nullopt;
  value.data.resize(size);
  return value;
}

bool key_exists(const std::string& key_path) {
  UniqueKey key;
  return RegOpenKeyExA(HKEY_CLASSES_ROOT, key_path.c_str(), 0, KEY_READ, key.put()) ==
         ERROR_SUCCESS;
}

void put_raw_value(const std::string& key_path, const std::string& name, DWORD type,
                   const std::vector<BYTE>& data) {
  UniqueKey key;
  if (RegCreateKeyA(HKEY_CLASSES_ROOT, key_path.c_str(), key.put()) == ERROR_SUCCESS)
    RegSetValueExA(key.get(), name.c_str(), 0, type, data.data(), static_cast<DWORD>(data.size()));
}

void create_key(const std::string& key_path) {
  UniqueKey key;
  RegCreateKeyA(HKEY_CLASSES_ROOT, key_path.c_str(), key.put());
}

void delete_tree(const std::string& key_path) {
  {
    UniqueKey key;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key_path.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS)
      return;
    char name[1024];
    for (;;) {
      DWORD size = sizeof name;
      if (RegEnumKeyExA(key.get(), 0, name, &size, nullptr, nullptr, nullptr, nullptr) !=
          ERROR_SUCCESS)
        break;
      const std::string child = key_path + "\\" + std::string(name, size);
      delete_tree(child);
      if (key_exists(child))
        break;  // could not be deleted: stop rather than loop
    }
  }
  RegDeleteKeyA(HKEY_CLASSES_ROOT, key_path.c_str());
}

std::vector<BYTE> text_bytes(const std::string& text) {
  return std::vector<BYTE>(text.c_str(), text.c_str() + text.size() + 1);
}

}  // namespace hemu::testkit
