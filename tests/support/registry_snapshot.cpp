/*
 * Copies a registry tree into a map from key paths to named values by recursive enumeration with
 * the wide functions, spelling each name through snapshot_name so that names outside the code page
 * stay distinct. take_classes_snapshot joins the merged classes view with the two Software\Classes
 * trees it is built from. snapshot_differences turns two snapshots into sorted lines for added,
 * removed and changed keys and values. classes_differences then rewrites the two trees' prefixes
 * to HKCR, so a change shows under one path whichever tree holds it.
 */
#include "registry_snapshot.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "base/win32_handles.h"

namespace hemu::testkit {

namespace {

// The registry's own limits: a value name holds at most 16,383 units, a key name 255. Data is
// read up to this bound; a larger value keeps its type and no bytes.
constexpr DWORD kLongestValueName = 16383;
// 64u << 20 is 67,108,864 bytes.
constexpr DWORD kMostValueBytes = 64u << 20;
// A key that keeps changing while it is read is read a few times at most.
constexpr int kReadAttempts = 4;

// Escapes no name of the code page begins with: 0x81 opens a two-byte character, and 0x7F is
// never its second byte.
const std::string kEscapeMark = "\x81\x7f";

std::string ansi_bytes(std::wstring_view name) {
  // An empty name gives an empty string, and so does a length above INT_MAX / 2, which keeps the
  // cast to int in range.
  if (name.empty() || name.size() > INT_MAX / 2)
    return std::string();
  const int length = static_cast<int>(name.size());
  // The first call measures the bytes needed and the second fills the buffer; a unit the code page
  // cannot hold becomes its default character, and the name then fails to read back.
  const int bytes =
      WideCharToMultiByte(CP_ACP, 0, name.data(), length, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0)
    return std::string();
  std::string ansi(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_ACP, 0, name.data(), length, ansi.data(), bytes, nullptr, nullptr);
  return ansi;
}

// Converts ANSI bytes back to UTF-16 with the same two calls; an empty input gives an empty
// result.
std::wstring read_back(const std::string& ansi) {
  if (ansi.empty())
    return std::wstring();
  const int length = static_cast<int>(ansi.size());
  const int units = MultiByteToWideChar(CP_ACP, 0, ansi.data(), length, nullptr, 0);
  if (units <= 0)
    return std::wstring();
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi.data(), length, wide.data(), units);
  return wide;
}

// Filled by RegQueryInfoKeyW: name lengths are in characters without the NUL, and most_data is in
// bytes.
struct KeyCounts {
  DWORD subkeys = 0, longest_subkey = 0, values = 0, longest_value_name = 0, most_data = 0;
};

bool query_counts(HKEY key, KeyCounts& counts) {
  return RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &counts.subkeys, &counts.longest_subkey,
                          nullptr, &counts.values, &counts.longest_value_name, &counts.most_data,
                          nullptr, nullptr) == ERROR_SUCCESS;
}

// The value at `index`: its name and what it holds, read again with room for what it has grown
// to when it changed since the key was counted. False when there is none or it cannot be read.
bool read_value(HKEY key, DWORD index, KeyCounts& counts, std::wstring& name,
                RegistryValue& value) {
  for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
    // Room for the longest name plus its NUL, capped at the registry limit: a reported longest of
    // 10 gives 11 units.
    const DWORD name_room = std::min(counts.longest_value_name, kLongestValueName) + 1;
    // Too large to copy: the name and type alone.
    const bool whole = counts.most_data <= kMostValueBytes;
    std::vector<wchar_t> name_buffer(name_room);
    std::vector<BYTE> data(whole ? counts.most_data : 0);
    DWORD name_size = name_room, data_size = static_cast<DWORD>(data.size()), type = 0;
    // When the data is too large to copy, a null data pointer still brings back the name and the
    // type.
    const LONG status = RegEnumValueW(key, index, name_buffer.data(), &name_size, nullptr, &type,
                                      whole ? data.data() : nullptr, &data_size);
    if (status == ERROR_SUCCESS) {
      name.assign(name_buffer.data(), name_size);
      // When the data was not copied, the buffer is empty, and the min keeps it empty even though
      // data_size reports the full size.
      data.resize(std::min<std::size_t>(data_size, data.size()));
      value = {type, std::move(data)};
      return true;
    }
    // ERROR_MORE_DATA means the name or the data grew after the key was counted: the counts are
    // read again and size the next attempt, and after kReadAttempts tries the value is skipped.
    if (status != ERROR_MORE_DATA || !query_counts(key, counts))
      return false;
  }
  return false;
}

std::vector<std::wstring> subkey_names(HKEY key, KeyCounts& counts) {
  std::vector<std::wstring> names;
  std::vector<wchar_t> name(counts.longest_subkey + 1);
  // i advances only after a call that did not ask for a larger buffer, so a grown name is read
  // again at the same index.
  for (DWORD i = 0; i < counts.subkeys;) {
    DWORD size = static_cast<DWORD>(name.size());
    const LONG status =
        RegEnumKeyExW(key, i, name.data(), &size, nullptr, nullptr, nullptr, nullptr);
    // The buffer grows once, to the value-name bound; a second ERROR_MORE_DATA at that size skips
    // the index.
    if (status == ERROR_MORE_DATA && name.size() <= kLongestValueName) {
      name.resize(kLongestValueName + 1);  // grown since it was counted
      continue;
    }
    // Fewer subkeys than counted ends the enumeration early.
    if (status == ERROR_NO_MORE_ITEMS)
      break;
    if (status == ERROR_SUCCESS)
      names.emplace_back(name.data(), size);
    ++i;
  }
  return names;
}

void copy_key(HKEY key, const std::string& path, RegistrySnapshot& snapshot) {
  // The key is entered before anything is read, so a key whose counts cannot be read still
  // appears, with no values.
  auto& values = snapshot[path];
  KeyCounts counts;
  if (!query_counts(key, counts))
    return;

  std::wstring name;
  RegistryValue value;
  for (DWORD i = 0; i < counts.values; ++i) {
    // A value that cannot be read is left out; the key's other values are still copied.
    if (read_value(key, i, counts, name, value))
      values[snapshot_name(name)] = std::move(value);
  }
  // All subkey names are collected before any subkey is opened; each one is then copied
  // depth-first under a path built from its parent's path.
  for (const std::wstring& subkey_name : subkey_names(key, counts)) {
    const std::string subkey_path = path + "\\" + snapshot_name(subkey_name);
    UniqueKey subkey;
    if (RegOpenKeyExW(key, subkey_name.c_str(), 0, KEY_READ, subkey.put()) == ERROR_SUCCESS)
      copy_key(subkey.get(), subkey_path, snapshot);
    else
      snapshot[subkey_path];  // present, though not readable
  }
}

}  // namespace

std::string snapshot_name(std::wstring_view name) {
  const std::string ansi = ansi_bytes(name);
  // A name that survives the code page round trip keeps its ANSI spelling; the empty default value
  // name reads back empty and stays "".
  if (read_back(ansi) == name)
    return ansi;
  std::string spelled = kEscapeMark;
  for (wchar_t unit : name) {
    // For a name that fails the round trip, each unit is written on its own: a "|" becomes <007C>,
    // a unit 0x00E9 becomes <00E9>, and a surrogate pair becomes two escapes.
    if (unit >= 0x20 && unit < 0x7f && unit != L'<' && unit != L'\\' && unit != L'|') {
      spelled += static_cast<char>(unit);
    } else {
      char escape[8];
      // Units are at most 0xFFFF, so "<XXXX>" plus its NUL is 7 bytes and fits the buffer.
      std::snprintf(escape, sizeof escape, "<%04X>", static_cast<unsigned>(unit));
      spelled += escape;
    }
  }
  return spelled;
}

RegistrySnapshot take_snapshot(HKEY root, const std::string& root_name) {
  RegistrySnapshot snapshot;
  // The root's own values go under root_name, and every key below it under root_name followed by
  // backslash-separated names.
  copy_key(root, root_name, snapshot);
  return snapshot;
}

RegistrySnapshot take_classes_snapshot() {
  RegistrySnapshot snapshot = take_snapshot(HKEY_CLASSES_ROOT, "HKCR");
  // Each tree is added only when its Software\Classes key opens; its paths carry their own prefix,
  // so they never collide with the HKCR paths in the merge.
  for (const auto& [root, name] :
       {std::pair{HKEY_LOCAL_MACHINE, "HKLM"}, std::pair{HKEY_CURRENT_USER, "HKCU"}}) {
    UniqueKey classes;
    if (RegOpenKeyExW(root, L"Software\\Classes", 0, KEY_READ, classes.put()) == ERROR_SUCCESS)
      snapshot.merge(take_snapshot(classes.get(), std::string(name) + "\\Software\\Classes"));
  }
  return snapshot;
}

std::set<std::string> snapshot_differences(const RegistrySnapshot& before,
                                           const RegistrySnapshot& after) {
  std::set<std::string> differences;
  // A key found only in before gives a single "-key" line with no lines for its values, while a
  // key found only in after gives "+key" and one line per value.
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
  // The rewriting can make two lines equal: "+HKLM\Software\Classes\.x|v" and "+HKCR\.x|v" both
  // become "+HKCR\.x|v", and the set keeps one.
  std::set<std::string> normalized;
  for (std::string line : snapshot_differences(before, after)) {
    for (const char* tree : {"HKLM\\Software\\Classes", "HKCU\\Software\\Classes"}) {
      const std::string prefix = tree;
      // Position 1 skips the leading "+", "-" or "~"; a line shorter than the prefix compares
      // unequal and is kept as it is.
      if (line.compare(1, prefix.size(), prefix) == 0)
        line.replace(1, prefix.size(), "HKCR");
    }
    normalized.insert(line);
  }
  return normalized;
}

}  // namespace hemu::testkit
