#pragma once
// Keys and values planted and read with the wide functions, for tests whose names and texts lie
// outside the code page. Key paths are below the given root key.

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/win32_handles.h"
#include "base/win32_text_codec.h"
#include "registry_scratch.h"
#include "registry_snapshot.h"

namespace hemu::testkit {

// UTF-16 units as the registry stores them, little-endian.
inline std::vector<BYTE> utf16_units(std::u16string_view text) {
  std::vector<BYTE> bytes;
  for (char16_t unit : text) {
    bytes.push_back(static_cast<BYTE>(unit & 0xFF));
    bytes.push_back(static_cast<BYTE>(unit >> 8));
  }
  return bytes;
}

// A text as REG_SZ holds it: its units and the NUL that ends it.
inline std::vector<BYTE> utf16_text(std::u16string_view text) {
  return utf16_units(std::u16string(text) + u'\0');
}

// Creates the key and every missing key on its path.
inline bool make_wide_key(HKEY root, std::u16string_view key_path) {
  UniqueKey key;
  return RegCreateKeyExW(root, hemu::wide(std::u16string(key_path)), 0, nullptr, 0, KEY_ALL_ACCESS,
                         nullptr, key.put(), nullptr) == ERROR_SUCCESS;
}

// Creates the key, as above, and sets the value.
inline bool put_wide_value(HKEY root, std::u16string_view key_path, std::u16string_view name,
                           DWORD type, const std::vector<BYTE>& data) {
  UniqueKey key;
  if (RegCreateKeyExW(root, hemu::wide(std::u16string(key_path)), 0, nullptr, 0, KEY_ALL_ACCESS,
                      nullptr, key.put(), nullptr) != ERROR_SUCCESS)
    return false;
  return RegSetValueExW(key.get(), hemu::wide(std::u16string(name)), 0, type,
                        data.empty() ? nullptr : data.data(),
                        static_cast<DWORD>(data.size())) == ERROR_SUCCESS;
}

// The value as stored; nothing when the key or the value is missing.
inline std::optional<RegistryValue> wide_value(HKEY root, std::u16string_view key_path,
                                               std::u16string_view name) {
  UniqueKey key;
  if (RegOpenKeyExW(root, hemu::wide(std::u16string(key_path)), 0, KEY_QUERY_VALUE, key.put()) !=
      ERROR_SUCCESS)
    return std::nullopt;
  const std::u16string value_name(name);
  DWORD type = 0, size = 0;
  if (RegQueryValueExW(key.get(), hemu::wide(value_name), nullptr, &type, nullptr, &size) !=
      ERROR_SUCCESS)
    return std::nullopt;
  RegistryValue value{type, std::vector<BYTE>(size)};
  if (RegQueryValueExW(key.get(), hemu::wide(value_name), nullptr, &type,
                       value.data.empty() ? nullptr : value.data.data(), &size) != ERROR_SUCCESS)
    return std::nullopt;
  value.data.resize(size);
  return value;
}

inline bool wide_key_exists(HKEY root, std::u16string_view key_path) {
  UniqueKey key;
  return RegOpenKeyExW(root, hemu::wide(std::u16string(key_path)), 0, KEY_QUERY_VALUE, key.put()) ==
         ERROR_SUCCESS;
}

// A scratch root emptied with the wide functions before it goes: its own clean-up names keys in
// the code page, and a name outside it would read back as another name.
class WideScratchRoot : public ScratchRoot {
 public:
  ~WideScratchRoot() { RegDeleteTreeW(get(), nullptr); }
};

}  // namespace hemu::testkit
