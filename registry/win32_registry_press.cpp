#include "registry/win32_registry_press.h"

#include <algorithm>
#include <bit>
#include <variant>

#include "base/win32_text_codec.h"
#include "registry/restore_file_name.h"
#include "registry/restore_plan.h"
#include "registry/win32_key_state.h"
#include "registry/win32_open_keys.h"
#include "registry/win32_restore_folder.h"

namespace hemu {

namespace {

// A text longer than this names no class and is read as none: the bound keeps a crafted value
// from asking for any amount of memory.
constexpr std::size_t kLongestTextBytes = 64 * 1024;
constexpr DWORD kLongestExpandedUnits = 32 * 1024;
// A key with more subkeys than this is listed only this far.
constexpr DWORD kMostSubkeyNames = 65536;
// The registry holds key names of up to 255 units; Wine makes longer ones.
constexpr DWORD kMostSubkeyNameUnits = 32767;
constexpr DWORD kMostWindowsFolderUnits = 32767;

std::u16string expand_environment(const std::u16string& text) {
  const std::wstring source = to_wstring(text);
  std::wstring expanded(256, L'\0');
  for (;;) {
    const DWORD needed = ExpandEnvironmentStringsW(source.c_str(), expanded.data(),
                                                   static_cast<DWORD>(expanded.size()));
    if (needed == 0 || needed > kLongestExpandedUnits)
      return std::u16string();
    if (needed <= expanded.size()) {
      expanded.resize(needed - 1);  // less its NUL
      return to_u16(expanded);
    }
    expanded.resize(needed);
  }
}

// REG_SZ up to its first NUL (a last odd byte is no unit), REG_EXPAND_SZ likewise and expanded.
std::u16string text_of(const StoredValue& value) {
  if (value.type != value_type::kText && value.type != value_type::kExpandableText)
    return std::u16string();
  std::size_t units = 0;
  while (2 * units + 1 < value.data.size() &&
         (value.data[2 * units] != 0 || value.data[2 * units + 1] != 0))
    ++units;
  std::u16string text(units, u'\0');
  for (std::size_t i = 0; i < units; ++i)
    text[i] = static_cast<char16_t>(value.data[2 * i] | (value.data[2 * i + 1] << 8));
  return value.type == value_type::kExpandableText ? expand_environment(text) : text;
}

LocalTime local_time() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return LocalTime{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

// The registry keeps texts in UTF-16LE, as char16_t lies in memory here: a text and its NUL are
// written from where they are.
static_assert(std::endian::native == std::endian::little);

ChangeResult set_value(OpenKeys& keys, const RegistryChange& change, std::uint32_t type,
                       const std::uint8_t* data, std::size_t size) {
  // A root's own values are never written; a key that cannot be there cannot be made either
  // (the open keys refuse it).
  return keys.set_value(change.root, change.key, change.name, type, data, size) == ERROR_SUCCESS
             ? ChangeResult::done
             : ChangeResult::failed;
}

// What a refused key deletion means. The registry refuses a key that still has subkeys with the
// code it uses for a key the caller may not delete (ERROR_ACCESS_DENIED, on Windows and Wine
// alike), so a refusal is told apart by looking at the key.
ChangeResult refused_key_deletion(OpenKeys& keys, RegistryRoot root, const KeyPath& path) {
  const OpenKeys::Found found = keys.open(root, path);
  if (found.missing)
    return ChangeResult::not_there;
  DWORD subkeys = 0;
  if (found.key &&
      RegQueryInfoKeyW(found.key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr,
                       nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
      subkeys > 0)
    return ChangeResult::kept_by_subkeys;
  return ChangeResult::failed;
}

ChangeResult delete_item(OpenKeys& keys, const RegistryChange& change) {
  if (!change.key.is_root()) {
    const OpenKeys::Found found = keys.open(change.root, change.key);
    if (found.missing)
      return ChangeResult::not_there;  // neither the value nor the subkey can be there
    if (!found.key)
      return ChangeResult::failed;
    const OpenKeys::Lookup held = keys.holds_value(change.root, change.key, change.name);
    if (held != OpenKeys::Lookup::missing) {
      const LONG code = keys.delete_value(change.root, change.key, change.name);
      if (code == ERROR_SUCCESS)
        return ChangeResult::done;
      // A value that stays is a failure, whatever becomes of the subkey of its name.
      if (code != ERROR_FILE_NOT_FOUND)
        return ChangeResult::failed;
    }
  }
  // No value of that name: the subkey, which is never the key itself.
  if (keys.known_missing(change.root, change.key, change.name))
    return ChangeResult::not_there;
  const KeyPath subkey = change.key.child(change.name);
  if (subkey == change.key || !can_be_there(subkey))
    return ChangeResult::not_there;
  const LONG code = keys.delete_key(change.root, subkey);
  if (code == ERROR_SUCCESS)
    return ChangeResult::done;
  if (code == ERROR_FILE_NOT_FOUND)
    return ChangeResult::not_there;
  if (code == ERROR_ACCESS_DENIED)
    return refused_key_deletion(keys, change.root, subkey);
  return ChangeResult::failed;
}

}  // namespace

std::u16string read_text(OpenKeys& keys, RegistryRoot root, const KeyPath& key,
                         std::u16string_view name) {
  const StoredValue* value = nullptr;
  if (keys.value(root, key, name, kLongestTextBytes, value) != OpenKeys::Lookup::found)
    return std::u16string();
  return text_of(*value);
}

std::vector<KeyToCapture> keys_to_keep(const ChangeList& changes) {
  // A key whose names cannot be there can neither be read nor be made by the press: there is
  // nothing of it to keep.
  std::vector<KeyToCapture> plan = keys_to_capture(changes, append_folded_name);
  plan.erase(std::remove_if(plan.begin(), plan.end(),
                            [](const KeyToCapture& key) { return !can_be_there(key.path); }),
             plan.end());
  return plan;
}

ChangeResult apply_change(OpenKeys& keys, const RegistryChange& change) {
  switch (change.kind) {
    case RegistryChange::Kind::set_text:
      return set_value(keys, change, value_type::kText,
                       reinterpret_cast<const std::uint8_t*>(change.text.c_str()),
                       2 * (change.text.size() + 1));
    case RegistryChange::Kind::set_integer: {
      const std::uint8_t data[4] = {static_cast<std::uint8_t>(change.integer),
                                    static_cast<std::uint8_t>(change.integer >> 8),
                                    static_cast<std::uint8_t>(change.integer >> 16),
                                    static_cast<std::uint8_t>(change.integer >> 24)};
      return set_value(keys, change, value_type::kDword, data, sizeof data);
    }
    case RegistryChange::Kind::delete_item:
      return delete_item(keys, change);
  }
  return ChangeResult::failed;
}

std::wstring default_restore_folder() {
  std::wstring folder(MAX_PATH, L'\0');
  UINT length = GetWindowsDirectoryW(folder.data(), static_cast<UINT>(folder.size()));
  if (length >= folder.size() && length <= kMostWindowsFolderUnits) {
    folder.resize(length + 1);
    length = GetWindowsDirectoryW(folder.data(), static_cast<UINT>(folder.size()));
  }
  if (length == 0 || length >= folder.size())
    folder.clear();
  else
    folder.resize(length);
  if (!folder.empty() && folder.back() != L'\\')
    folder += L'\\';
  return to_wstring(restore_folder(to_u16(folder)));
}

struct Win32RegistryPress::Session {
  explicit Session(const Win32Roots& roots) : keys(roots.classes, roots.current_user) {}
  OpenKeys keys;
};

Win32RegistryPress::Win32RegistryPress(Win32Roots roots,
                                       std::function<std::wstring()> restore_folder)
    : restore_folder_(std::move(restore_folder)), session_(std::make_unique<Session>(roots)) {}

Win32RegistryPress::~Win32RegistryPress() = default;

std::u16string Win32RegistryPress::read_text(RegistryRoot root, const KeyPath& key,
                                             std::u16string_view name) {
  return hemu::read_text(session_->keys, root, key, name);
}

std::optional<std::vector<std::u16string>> Win32RegistryPress::subkey_names(RegistryRoot root,
                                                                            const KeyPath& key) {
  const OpenKeys::Found found = session_->keys.open(root, key);
  if (found.missing)
    return std::nullopt;
  std::vector<std::u16string> names;
  DWORD count = 0, longest = 0;
  if (!found.key ||
      RegQueryInfoKeyW(found.key, nullptr, nullptr, nullptr, &count, &longest, nullptr, nullptr,
                       nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
    return names;
  std::vector<wchar_t> name(std::min(longest, kMostSubkeyNameUnits) + 1);
  for (DWORD index = 0; index < kMostSubkeyNames;) {
    auto size = static_cast<DWORD>(name.size());
    const LONG code =
        RegEnumKeyExW(found.key, index, name.data(), &size, nullptr, nullptr, nullptr, nullptr);
    if (code == ERROR_MORE_DATA && name.size() <= kMostSubkeyNameUnits) {
      name.resize(kMostSubkeyNameUnits + 1);  // a longer name was added since the count
      continue;
    }
    if (code != ERROR_SUCCESS || size >= name.size())
      break;
    names.push_back(std::u16string(reinterpret_cast<const char16_t*>(name.data()), size));
    ++index;
  }
  return names;
}

void Win32RegistryPress::forget_reads() {
  session_->keys.clear();
}

PressOutcome Win32RegistryPress::apply(const ChangeList& changes) {
  // Whatever way the press ends, its keys close and what it learnt goes with them.
  struct ForgetAtEnd {
    OpenKeys& keys;
    ~ForgetAtEnd() { keys.clear(); }
  } forget_at_end{session_->keys};
  OpenKeys& keys = session_->keys;

  PressOutcome outcome;
  const std::vector<KeyToCapture> plan = keys_to_keep(changes);
  std::optional<std::vector<KeyState>> states = read_key_states(keys, plan);
  if (!states) {
    outcome.stop = PressOutcome::Stop::not_saved;
    return outcome;
  }
  auto file = write_reg_file(states_to_restore(plan, std::move(*states)));
  if (const auto* unrecordable = std::get_if<Unrecordable>(&file)) {
    outcome.stop = PressOutcome::Stop::unrecordable;
    outcome.unrecordable = *unrecordable;
    return outcome;
  }
  const std::optional<std::wstring> saved =
      save_restore_file(restore_folder_(), std::get<std::vector<std::uint8_t>>(file), local_time());
  if (!saved) {
    outcome.stop = PressOutcome::Stop::not_saved;
    return outcome;
  }
  outcome.restore_file = to_u16(*saved);

  outcome.results.reserve(changes.size());
  for (const RegistryChange& change : changes)
    outcome.results.push_back(apply_change(keys, change));
  return outcome;
}

}  // namespace hemu
