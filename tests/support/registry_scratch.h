#pragma once
// Helpers for tests on the real registry: names no other run uses, raw reads and writes, and
// keys that go at the end of the test whatever happened in it. Key paths are below
// HKEY_CLASSES_ROOT unless a root is given.

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "base/win32_handles.h"
#include "registry_snapshot.h"

namespace hemu::testkit {

// A name unique to this process, call and moment, such as "HemuTest1234_56789_7": process ids
// repeat between runs under Wine, and a killed run may have left its keys behind.
std::string scratch_name(const std::string& stem = "HemuTest");

// The value as stored, or nothing when the key or value is missing.
std::optional<RegistryValue> raw_value(HKEY root, const std::string& key_path,
                                       const std::string& name);
std::optional<RegistryValue> raw_value(const std::string& key_path, const std::string& name);
bool key_exists(HKEY root, const std::string& key_path);
bool key_exists(const std::string& key_path);

// A value's text for comparing: its text when it is REG_SZ, else "<missing>" or "<type N>".
std::string text_value(const std::string& key_path, const std::string& name = "");

// Creates the key and every missing key on its path.
void put_raw_value(HKEY root, const std::string& key_path, const std::string& name, DWORD type,
                   const std::vector<BYTE>& data);
void put_raw_value(const std::string& key_path, const std::string& name, DWORD type,
                   const std::vector<BYTE>& data);
void create_key(HKEY root, const std::string& key_path);
void create_key(const std::string& key_path);

// Deletes a key with everything under it.
void delete_tree(HKEY root, const std::string& key_path);
void delete_tree(const std::string& key_path);

std::vector<BYTE> text_bytes(const std::string& text);  // with its terminating NUL

// Keys the test makes or may make below the classes root; each goes with everything under it
// when the list goes.
class ScratchKeys {
 public:
  ScratchKeys() = default;
  ScratchKeys(const ScratchKeys&) = delete;
  ScratchKeys& operator=(const ScratchKeys&) = delete;
  ~ScratchKeys();
  // Returns the key path, for use in place.
  std::string add(const std::string& key_path);

 private:
  std::vector<std::string> keys_;
};

// A key of the test's own, made empty below HKEY_CURRENT_USER\Software (outside the trees the
// classes root merges) and deleted with everything under it at the end: a stand-in root for
// code that takes its root as an argument.
class ScratchRoot {
 public:
  ScratchRoot();
  ScratchRoot(const ScratchRoot&) = delete;
  ScratchRoot& operator=(const ScratchRoot&) = delete;
  ~ScratchRoot();

  HKEY get() const { return key_.get(); }
  // The key's path below HKEY_CURRENT_USER.
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  UniqueKey key_;
};

}  // namespace hemu::testkit
