#pragma once
// Helpers for tests on the real registry: names no other run uses, raw reads, and cleanup.

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "registry_snapshot.h"

namespace hemu::testkit {

// A name unique to this process and call, such as "HemuTest1234_7".
std::string scratch_name(const std::string& stem = "HemuTest");

// The value as stored below HKEY_CLASSES_ROOT, or nothing when the key or value is missing.
std::optional<RegistryValue> raw_value(const std::string& key_path, const std::string& name);
bool key_exists(const std::string& key_path);

void put_raw_value(const std::string& key_path, const std::string& name, DWORD type,
                   const std::vector<BYTE>& data);
void create_key(const std::string& key_path);

// Deletes a key below HKEY_CLASSES_ROOT with everything under it.
void delete_tree(const std::string& key_path);

std::vector<BYTE> text_bytes(const std::string& text);  // with its terminating NUL

}  // namespace hemu::testkit
