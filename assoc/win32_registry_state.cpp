#include "assoc/win32_registry_state.h"

#include <algorithm>
#include <cstring>

#include "base/gbk.h"
#include "base/win32_handles.h"

namespace hemu {

namespace {

constexpr int kKeyNameInformation = 3;
constexpr LONG kBufferOverflow = static_cast<LONG>(0x80000005);
constexpr LONG kBufferTooSmall = static_cast<LONG>(0xC0000023);
// A value name has at most 16,383 characters, each at most two bytes in the ANSI code page.
constexpr DWORD kNameBufferBytes = 2 * 16384;
// A full key name has at most 32,767 characters after its root.
constexpr ULONG kMostKeyNameBytes = 4 + 2 * 65536;

std::size_t depth_of(const std::string& path) {
  if (path.empty())
    return 0;
  std::size_t depth = 1;
  for (std::size_t i = 0; i < path.size(); i += gbk_character_size(path, i))
    depth += path[i] == '\\';
  return depth;
}

std::string last_components(const std::string& path, std::size_t count) {
  std::vector<std::size_t> backslashes;
  for (std::size_t i = 0; i < path.size(); i += gbk_character_size(path, i)) {
    if (path[i] == '\\')
      backslashes.push_back(i);
  }
  if (backslashes.size() < count)
    return std::string();
  return path.substr(backslashes[backslashes.size() - count] + 1);
}

// The key's path below its root with every name spelled as the registry stores it. The Win32
// functions keep no name with a key; the native call gives the full name, of which the last as
// many parts as the path has are the ones below the root, whichever tree of the classes root
// holds the key. Nothing when the name cannot be had or has a character the ANSI code page lacks.
std::optional<std::string> stored_path(HKEY key, const std::string& path) {
  using QueryKey = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
  static const FARPROC entry = GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryKey");
  if (!entry)
    return std::nullopt;
  const auto query = reinterpret_cast<QueryKey>(reinterpret_cast<void*>(entry));

  std::vector<BYTE> buffer(4 + 2 * 512);
  ULONG needed = 0;
  LONG status =
      query(key, kKeyNameInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
  if ((status == kBufferOverflow || status == kBufferTooSmall) && needed > buffer.size() &&
      needed <= kMostKeyNameBytes) {
    buffer.resize(needed);
    status =
        query(key, kKeyNameInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
  }
  if (status != 0)
    return std::nullopt;
  ULONG name_bytes = 0;
  std::memcpy(&name_bytes, buffer.data(), sizeof name_bytes);
  if (name_bytes > buffer.size() - 4 || name_bytes % 2 != 0 || name_bytes == 0)
    return std::nullopt;
  std::vector<WCHAR> name(name_bytes / 2);
  std::memcpy(name.data(), buffer.data() + 4, name_bytes);

  const int wide_length = static_cast<int>(name.size());
  BOOL lossy = FALSE;
  const int size =
      WideCharToMultiByte(CP_ACP, 0, name.data(), wide_length, nullptr, 0, nullptr, &lossy);
  if (size <= 0 || lossy)
    return std::nullopt;
  std::string full(static_cast<std::size_t>(size), '\0');
  if (WideCharToMultiByte(CP_ACP, 0, name.data(), wide_length, full.data(), size, nullptr,
                          &lossy) != size ||
      lossy)
    return std::nullopt;
  std::string stored = last_components(full, depth_of(path));
  if (stored.size() != path.size())
    return std::nullopt;
  return stored;
}

bool take_from_budget(std::size_t bytes, std::size_t& budget) {
  if (bytes > budget)
    return false;
  budget -= bytes;
  return true;
}

// Every value of the key with its stored name, type and bytes.
bool read_all_values(HKEY key, std::vector<ValueState>& values, std::size_t& budget) {
  DWORD count = 0, most_data = 0;
  if (RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr,
                       &most_data, nullptr, nullptr) != ERROR_SUCCESS ||
      count > kMaxCapturedValues || most_data > budget)
    return false;
  std::vector<char> name(kNameBufferBytes);
  std::vector<BYTE> data(most_data + 1);
  for (DWORD index = 0;;) {
    if (values.size() >= kMaxCapturedValues)
      return false;
    DWORD name_size = kNameBufferBytes;
    auto data_size = static_cast<DWORD>(data.size());
    DWORD type = 0;
    const LONG result =
        RegEnumValueA(key, index, name.data(), &name_size, nullptr, &type, data.data(), &data_size);
    if (result == ERROR_NO_MORE_ITEMS)
      return true;
    if (result == ERROR_MORE_DATA) {
      // The value grew since the key was asked for its largest; the name buffer holds any name.
      if (data_size <= data.size() || data_size > budget)
        return false;
      data.resize(data_size);
      continue;
    }
    if (result != ERROR_SUCCESS || data_size > data.size() || name_size >= kNameBufferBytes ||
        !take_from_budget(name_size + data_size, budget))
      return false;
    values.push_back(ValueState{std::string(name.data(), name_size), type,
                                std::vector<std::uint8_t>(data.begin(), data.begin() + data_size)});
    ++index;
  }
}

enum class Lookup { kFound, kMissing, kFailed };

Lookup read_value(HKEY key, const std::string& name, ValueState& value, std::size_t& budget) {
  // Most values the press touches are short texts: asked for once into a small buffer.
  std::vector<std::uint8_t> data(256);
  DWORD type = 0;
  DWORD size = static_cast<DWORD>(data.size());
  LONG result = RegQueryValueExA(key, name.c_str(), nullptr, &type, data.data(), &size);
  while (result == ERROR_MORE_DATA) {
    if (size <= data.size() || size > budget)
      return Lookup::kFailed;
    data.resize(size);
    result = RegQueryValueExA(key, name.c_str(), nullptr, &type, data.data(), &size);
  }
  if (result == ERROR_FILE_NOT_FOUND)
    return Lookup::kMissing;
  if (result != ERROR_SUCCESS || size > data.size() ||
      !take_from_budget(name.size() + size, budget))
    return Lookup::kFailed;
  data.resize(size);
  value = ValueState{name, type, std::move(data)};
  return Lookup::kFound;
}

}  // namespace

std::optional<KeyState> read_key_state(HKEY root, const KeyToCapture& key, std::size_t& budget) {
  KeyState state{key.path, false, {}, {}};
  UniqueKey handle;
  const LONG opened = RegOpenKeyExA(root, key.path.c_str(), 0, KEY_READ, handle.put());
  if (opened == ERROR_FILE_NOT_FOUND)
    return state;
  if (opened != ERROR_SUCCESS)
    return std::nullopt;
  state.existed = true;
  // Only a key the press may delete is made again by the restore file, in its stored letter
  // case; any other is there still, whatever case the file names it in.
  if (key.may_be_deleted && !key.path.empty()) {
    if (auto stored = stored_path(handle.get(), key.path))
      state.path = std::move(*stored);
  }

  if (key.may_be_deleted && !read_all_values(handle.get(), state.values, budget))
    return std::nullopt;
  for (const std::string& name : key.written_values) {
    if (key.may_be_deleted) {
      // Held values are among the values read above: only whether it is there matters.
      const LONG found =
          RegQueryValueExA(handle.get(), name.c_str(), nullptr, nullptr, nullptr, nullptr);
      if (found == ERROR_FILE_NOT_FOUND)
        state.created_values.push_back(name);
      else if (found != ERROR_SUCCESS)
        return std::nullopt;
      continue;
    }
    ValueState value;
    switch (read_value(handle.get(), name, value, budget)) {
      case Lookup::kFound:
        state.values.push_back(std::move(value));
        break;
      case Lookup::kMissing:
        state.created_values.push_back(name);
        break;
      case Lookup::kFailed:
        return std::nullopt;
    }
  }
  // A value the press may delete needs keeping only when it is there.
  for (const std::string& name : key.deleted_values) {
    const auto& written = key.written_values;
    if (key.may_be_deleted || std::find(written.begin(), written.end(), name) != written.end())
      continue;
    ValueState value;
    switch (read_value(handle.get(), name, value, budget)) {
      case Lookup::kFound:
        state.values.push_back(std::move(value));
        break;
      case Lookup::kMissing:
        break;
      case Lookup::kFailed:
        return std::nullopt;
    }
  }
  return state;
}

std::optional<std::vector<KeyState>> read_key_states(HKEY root,
                                                     const std::vector<KeyToCapture>& keys) {
  std::size_t budget = kMaxCapturedBytes;
  std::vector<KeyState> states;
  for (const KeyToCapture& key : keys) {
    auto state = read_key_state(root, key, budget);
    if (!state)
      return std::nullopt;
    states.push_back(std::move(*state));
  }
  return states;
}

}  // namespace hemu
