/*
 * Registry test helpers built on the ANSI functions, with HKEY_CLASSES_ROOT as the default root,
 * plus two guards. ScratchKeys deletes the whole tree of each added path when it is destroyed.
 * ScratchRoot creates a uniquely named key under HKEY_CURRENT_USER\Software when constructed and
 * deletes it on destruction. Reads return the type and the exact bytes, or nothing; writes and
 * deletions ignore failures.
 */
#include "registry_scratch.h"

#include <algorithm>

namespace hemu::testkit {

std::string scratch_name(const std::string& stem) {
  // The counter keeps apart two calls made within the same tick count.
  static int counter = 0;
  return stem + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(GetTickCount()) + "_" +
         std::to_string(++counter);
}

std::optional<RegistryValue> raw_value(HKEY root, const std::string& key_path,
                                       const std::string& name) {
  UniqueKey key;
  if (RegOpenKeyExA(root, key_path.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS)
    return std::nullopt;
  DWORD type = 0, size = 0;
  // The first query passes no buffer and learns only the type and the size in bytes; the second
  // reads into a buffer of that size.
  if (RegQueryValueExA(key.get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
    return std::nullopt;
  RegistryValue value{type, std::vector<BYTE>(size)};
  if (RegQueryValueExA(key.get(), name.c_str(), nullptr, &type, value.data.data(), &size) !=
      ERROR_SUCCESS)
    return std::nullopt;
  // The second query reports how many bytes it wrote, which may be fewer than first reported, and
  // the data is trimmed to that.
  value.data.resize(size);
  return value;
}

std::optional<RegistryValue> raw_value(const std::string& key_path, const std::string& name) {
  return raw_value(HKEY_CLASSES_ROOT, key_path, name);
}

bool key_exists(HKEY root, const std::string& key_path) {
  UniqueKey key;
  return RegOpenKeyExA(root, key_path.c_str(), 0, KEY_READ, key.put()) == ERROR_SUCCESS;
}

bool key_exists(const std::string& key_path) {
  return key_exists(HKEY_CLASSES_ROOT, key_path);
}

std::string text_value(const std::string& key_path, const std::string& name) {
  const std::optional<RegistryValue> value = raw_value(key_path, name);
  if (!value)
    return "<missing>";
  // Values that are not text give their numeric type, so a REG_DWORD value gives "<type 4>".
  if (value->type != REG_SZ)
    return "<type " + std::to_string(value->type) + ">";
  const auto* text = reinterpret_cast<const char*>(value->data.data());
  // The text stops at the first NUL or at the end of the data, so a value stored without its
  // terminator still reads in full.
  return std::string(text, std::find(text, text + value->data.size(), '\0'));
}

void put_raw_value(HKEY root, const std::string& key_path, const std::string& name, DWORD type,
                   const std::vector<BYTE>& data) {
  UniqueKey key;
  // RegCreateKeyA creates the missing keys on the path; when it fails, the write is skipped
  // without a report.
  if (RegCreateKeyA(root, key_path.c_str(), key.put()) == ERROR_SUCCESS)
    RegSetValueExA(key.get(), name.c_str(), 0, type, data.data(), static_cast<DWORD>(data.size()));
}

void put_raw_value(const std::string& key_path, const std::string& name, DWORD type,
                   const std::vector<BYTE>& data) {
  put_raw_value(HKEY_CLASSES_ROOT, key_path, name, type, data);
}

void create_key(HKEY root, const std::string& key_path) {
  UniqueKey key;
  RegCreateKeyA(root, key_path.c_str(), key.put());
}

void create_key(const std::string& key_path) {
  create_key(HKEY_CLASSES_ROOT, key_path);
}

void delete_tree(HKEY root, const std::string& key_path) {
  {
    // Everything below goes through the wide function: a subkey named outside the code page
    // cannot be named again through its ANSI spelling.
    UniqueKey key;
    // A key that cannot be opened with full access is left alone, so a tree that is missing is no
    // error.
    if (RegOpenKeyExA(root, key_path.c_str(), 0, KEY_ALL_ACCESS, key.put()) != ERROR_SUCCESS)
      return;
    RegDeleteTreeW(key.get(), nullptr);
  }
  // RegDeleteTreeW with a null subkey empties the key but keeps it; once the block ends, the now
  // empty key is removed by name.
  RegDeleteKeyA(root, key_path.c_str());
}

void delete_tree(const std::string& key_path) {
  delete_tree(HKEY_CLASSES_ROOT, key_path);
}

std::vector<BYTE> text_bytes(const std::string& text) {
  // The NUL is included: "ab" gives 3 bytes.
  return std::vector<BYTE>(text.c_str(), text.c_str() + text.size() + 1);
}

ScratchKeys::~ScratchKeys() {
  // Trees are deleted in the order they were added; a path that was never made is skipped by
  // delete_tree.
  for (const std::string& key : keys_)
    delete_tree(key);
}

std::string ScratchKeys::add(const std::string& key_path) {
  keys_.push_back(key_path);
  return key_path;
}

ScratchRoot::ScratchRoot() : path_("Software\\" + scratch_name("HemuScratchRoot")) {
  // The key is opened with full access and stays in key_ for the object's life, so get() can serve
  // as a root handle.
  RegCreateKeyExA(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                  key_.put(), nullptr);
}

ScratchRoot::~ScratchRoot() {
  // The held handle is released first, then the tree is deleted by its path below
  // HKEY_CURRENT_USER.
  key_.reset();
  delete_tree(HKEY_CURRENT_USER, path_);
}

}  // namespace hemu::testkit
