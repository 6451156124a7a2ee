#pragma once
// Whole-tree copies of registry keys, and their differences: tests take one before and one after
// a sequence of commands and check that every difference is one the commands name.

#include <windows.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace hemu::testkit {

struct RegistryValue {
  DWORD type = 0;
  std::vector<BYTE> data;
  bool operator==(const RegistryValue& o) const { return type == o.type && data == o.data; }
  bool operator!=(const RegistryValue& o) const { return !(*this == o); }
};

// Keys by full path (as given, then "\" and subkey names), each with its values by name.
using RegistrySnapshot = std::map<std::string, std::map<std::string, RegistryValue>>;

RegistrySnapshot take_snapshot(HKEY root, const std::string& root_name);

// The classes root and the two trees it merges.
RegistrySnapshot take_classes_snapshot();

// One line per difference: "+key", "-key", "+key|value", "-key|value", "~key|value".
std::set<std::string> snapshot_differences(const RegistrySnapshot& before,
                                           const RegistrySnapshot& after);

// The differences of two classes snapshots with the paths of the two merged trees written as
// classes root paths, so that one change reads the same wherever the registry stored it.
std::set<std::string> classes_differences(const RegistrySnapshot& before,
                                          const RegistrySnapshot& after);

}  // namespace hemu::testkit
