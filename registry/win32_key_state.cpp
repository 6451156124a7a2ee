#include "registry/win32_key_state.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace hemu {

namespace {

constexpr int kKeyNameInformation = 3;
constexpr LONG kBufferOverflow = static_cast<LONG>(0x80000005);
constexpr LONG kBufferTooSmall = static_cast<LONG>(0xC0000023);
// A full key name has at most 32,767 units after its root; the root's own part is short.
constexpr ULONG kMostKeyNameBytes = 4 + 2 * 65536;
// The registry holds value names of up to 16,383 units; one longer is refused rather than read.
constexpr DWORD kMostValueNameUnits = 32767;

bool take_from_budget(std::size_t bytes, std::size_t& budget) {
  if (bytes > budget)
    return false;
  budget -= bytes;
  return true;
}

std::size_t name_bytes(const std::u16string& name) {
  return 2 * name.size();
}

// The key's path with every name spelled as the registry stores it. The wide functions keep no
// name with a key; the native call gives the full name, whose last parts, as many as the path
// has, are the ones below the root, whichever tree of the classes root holds the key. Nothing
// when the name cannot be had or does not spell the same key.
std::optional<KeyPath> stored_path(HKEY key, const KeyPath& path) {
  using QueryKey = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
  static const FARPROC entry = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryKey");
  if (!entry)
    return std::nullopt;
  const auto query = reinterpret_cast<QueryKey>(reinterpret_cast<void*>(entry));

  std::vector<BYTE> buffer(4 + 2 * 1024);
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
  ULONG length = 0;
  std::memcpy(&length, buffer.data(), sizeof length);
  if (length > buffer.size() - 4 || length % 2 != 0)
    return std::nullopt;
  std::u16string full(length / 2, u'\0');
  std::memcpy(full.data(), buffer.data() + 4, length);

  std::vector<std::u16string> names;
  std::size_t end = full.size();
  while (names.size() < path.names().size()) {
    const std::size_t backslash = full.rfind(u'\\', end == 0 ? 0 : end - 1);
    if (backslash == std::u16string::npos || end == 0)
      return std::nullopt;
    names.insert(names.begin(), full.substr(backslash + 1, end - backslash - 1));
    end = backslash;
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (fold_name(names[i]) != fold_name(path.names()[i]))
      return std::nullopt;
  }
  std::u16string text;
  for (const std::u16string& name : names)
    text += (text.empty() ? u"" : u"\\") + name;
  return KeyPath::from_key_names(text);
}

// Every value of the key with its stored name, type and bytes.
bool read_all_values(HKEY key, std::vector<ValueState>& values, std::size_t& budget) {
  DWORD count = 0, longest_name = 0, most_data = 0;
  if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count,
                       &longest_name, &most_data, nullptr, nullptr) != ERROR_SUCCESS ||
      count > kMaxCapturedValues || longest_name > kMostValueNameUnits || most_data > budget)
    return false;
  std::vector<wchar_t> name(longest_name + 1);
  std::vector<BYTE> data(std::max<DWORD>(most_data, 1));
  for (DWORD index = 0;;) {
    if (values.size() > kMaxCapturedValues)
      return false;
    auto name_size = static_cast<DWORD>(name.size());
    auto data_size = static_cast<DWORD>(data.size());
    DWORD type = 0;
    const LONG code =
        RegEnumValueW(key, index, name.data(), &name_size, nullptr, &type, data.data(), &data_size);
    if (code == ERROR_NO_MORE_ITEMS)
      return true;
    if (code == ERROR_MORE_DATA) {
      // The value grew since the key was asked for its largest: asked again at its new size.
      if (data_size > data.size() && data_size <= budget) {
        data.resize(data_size);
      } else if (name.size() <= kMostValueNameUnits) {
        name.resize(kMostValueNameUnits + 1);
      } else {
        return false;
      }
      continue;
    }
    if (code != ERROR_SUCCESS || data_size > data.size() || name_size >= name.size())
      return false;
    ValueState value{std::u16string(reinterpret_cast<const char16_t*>(name.data()), name_size),
                     type, std::vector<std::uint8_t>(data.begin(), data.begin() + data_size)};
    if (!take_from_budget(name_bytes(value.name) + value.data.size(), budget))
      return false;
    values.push_back(std::move(value));
    ++index;
  }
}

bool among(const std::vector<std::u16string>& folded_names, const std::u16string& name) {
  return std::find(folded_names.begin(), folded_names.end(), fold_name(name)) != folded_names.end();
}

}  // namespace

std::optional<KeyState> read_key_state(OpenKeys& keys, const KeyToCapture& key,
                                       std::size_t& budget) {
  KeyState state{key.root, key.path, false, {}, {}};
  const OpenKeys::Found found = keys.open(key.root, key.path);
  if (found.missing)
    return state;
  if (!found.key)
    return std::nullopt;
  state.existed = true;

  // Folded names of the values dealt with, when there is more than one to deal with: the plan
  // gives each list's names once already.
  const bool several =
      key.may_be_deleted || key.written_values.size() + key.deleted_values.size() > 1;
  std::vector<std::u16string> seen;
  if (key.may_be_deleted) {
    if (!key.path.is_root()) {
      if (auto stored = stored_path(found.key, key.path))
        state.path = std::move(*stored);
    }
    if (!read_all_values(found.key, state.values, budget))
      return std::nullopt;
    keys.know_all_values(key.root, key.path, state.values);
    for (const ValueState& value : state.values)
      seen.push_back(fold_name(value.name));
  }

  auto read = [&](const std::u16string& name, bool written) {
    if (several) {
      if (among(seen, name))
        return true;
      seen.push_back(fold_name(name));
    }
    const StoredValue* value = nullptr;
    switch (keys.value(key.root, key.path, name, budget, value)) {
      case OpenKeys::Lookup::found:
        if (!take_from_budget(name_bytes(name) + value->data.size(), budget))
          return false;
        state.values.push_back(ValueState{name, value->type, value->data});
        return true;
      case OpenKeys::Lookup::missing:
        if (written)
          state.created_values.push_back(name);
        return true;
      case OpenKeys::Lookup::failed:
        break;
    }
    return false;
  };
  // A value the press may write that the key holds already is put back; one it does not hold is
  // deleted again. A value the press may delete needs keeping only when it is there. Of a key
  // read whole, every value is known already.
  for (const std::u16string& name : key.written_values) {
    if (!read(name, true))
      return std::nullopt;
  }
  for (const std::u16string& name : key.deleted_values) {
    if (!read(name, false))
      return std::nullopt;
  }
  return state;
}

std::optional<std::vector<KeyState>> read_key_states(OpenKeys& keys,
                                                     const std::vector<KeyToCapture>& plan) {
  std::size_t budget = kMaxCapturedBytes;
  std::vector<KeyState> states;
  states.reserve(plan.size());
  for (const KeyToCapture& key : plan) {
    auto state = read_key_state(keys, key, budget);
    if (!state)
      return std::nullopt;
    states.push_back(std::move(*state));
  }
  return states;
}

}  // namespace hemu
