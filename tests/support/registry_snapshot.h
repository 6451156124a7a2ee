#pragma once
// Whole-tree copies of registry keys, and their differences: tests take one before and one after
// a sequence of commands and check that every difference is one the commands name.

#include <windows.h>

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace hemu::testkit {

// A value as stored: its type and its bytes, exactly (text values in UTF-16, as the registry
// keeps them, when read by a snapshot).
struct RegistryValue {
  DWORD type = 0;
  std::vector<BYTE> data;
  bool operator==(const RegistryValue& o) const { return type == o.type && data == o.data; }
  bool operator!=(const RegistryValue& o) const { return !(*this == o); }
};

// Keys by full path (as given, then "\" and subkey names), each with its values by name. Names
// are read as the registry stores them (in UTF-16) and spelled as snapshot_name() spells them.
using RegistrySnapshot = std::map<std::string, std::map<std::string, RegistryValue>>;

// A key or value name as a snapshot spells it: its bytes in the ANSI code page when they read
// back as the same name, as the ANSI functions give it; otherwise "\x81\x7F" and the name with
// every unit outside printable ASCII, and "<", "\" and "|", written as "<XXXX>" in hex. No name
// in the code page begins with those two bytes (0x7F never follows a lead byte), so two names
// never share a spelling, and a key path never gains a backslash that is not between names.
std::string snapshot_name(std::wstring_view name);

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
