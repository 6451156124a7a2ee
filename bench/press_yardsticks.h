#pragma once
// Two presses built in the benchmark from the registry's pieces, to set the product's press
// against:
//  - the limit of a press that saves its restore file first: it reads exactly the keys the press
//    touches, once, keeping them open; writes the same file (the product's writer on the same
//    states) with one create and one write; then makes the minimal sequence of changes through
//    the keys it holds. It knows the workload's shape (one class, every extension naming it) and
//    refuses any other state, so it never does more than that shape needs;
//  - the product's press without its restore file: the same open keys, plan and reads, the same
//    way of applying each change, but no file is written or saved. The executor offers no such
//    road (a press that cannot save changes nothing), so its own steps are put together here
//    (win32_registry_press.h), less the file.

#include <windows.h>

#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "assoc/association_changes.h"
#include "base/win32_handles.h"
#include "base/win32_text_codec.h"
#include "registry/reg_file.h"
#include "registry/registry_press.h"
#include "registry/restore_plan.h"
#include "registry/win32_key_state.h"
#include "registry/win32_open_keys.h"
#include "registry/win32_registry_press.h"

namespace hemu::bench {

inline std::vector<std::uint8_t> text_bytes(const std::u16string& text) {
  std::vector<std::uint8_t> data;
  data.reserve(2 * text.size() + 2);
  for (char16_t unit : text) {
    data.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    data.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  data.push_back(0);
  data.push_back(0);
  return data;
}

inline std::vector<std::uint8_t> dword_bytes(std::uint32_t integer) {
  return {static_cast<std::uint8_t>(integer), static_cast<std::uint8_t>(integer >> 8),
          static_cast<std::uint8_t>(integer >> 16), static_cast<std::uint8_t>(integer >> 24)};
}

// REG_SZ data up to its first NUL.
inline std::u16string text_of(const std::uint8_t* data, std::size_t size) {
  std::u16string text;
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    const auto unit = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (unit == u'\0')
      break;
    text += unit;
  }
  return text;
}

// One new file holding the bytes: a create, a write and a close.
inline bool save_new_file(const std::wstring& path, const std::vector<std::uint8_t>& bytes) {
  UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  return file &&
         WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size();
}

inline std::optional<std::vector<std::uint8_t>> reg_file_bytes(const std::vector<KeyState>& keys) {
  auto file = write_reg_file(keys);
  if (auto* bytes = std::get_if<std::vector<std::uint8_t>>(&file))
    return std::move(*bytes);
  return std::nullopt;
}

class LimitPress {
 public:
  // Restore files go to `file`, which must not exist.
  explicit LimitPress(std::wstring file) : file_(std::move(file)) {}

  // From nothing there: the class and every extension's key are looked for once, found missing
  // (so the class's own subkeys need no asking), the file deletes them again; then per key one
  // create, its values set and one close.
  bool associate(const AssociationEntries& e) {
    std::vector<KeyState> states;
    states.reserve(1 + e.extensions.size());
    if (!missing(e.class_key))
      return false;
    states.push_back(KeyState{RegistryRoot::classes, e.class_key, false, {}, {}});
    std::vector<KeyPath> entries;
    entries.reserve(e.extensions.size());
    for (const std::u16string& extension : e.extensions) {
      entries.push_back(KeyPath::from_registry_path(u"." + extension));
      if (!missing(entries.back()))
        return false;
      states.push_back(KeyState{RegistryRoot::classes, entries.back(), false, {}, {}});
    }
    const auto bytes = reg_file_bytes(states);
    if (!bytes || !save_new_file(file_, *bytes))
      return false;

    UniqueKey class_key;
    if (!create(HKEY_CLASSES_ROOT, e.class_key.text(), class_key) ||
        !set(class_key.get(), L"", REG_SZ, text_bytes(e.description)) ||
        !set(class_key.get(), L"EditFlags", REG_DWORD, dword_bytes(2)) ||
        !set_text_of(class_key.get(), u"Shell\\Open\\Command", e.open_command) ||
        !set_text_of(class_key.get(), u"DefaultIcon", e.default_icon))
      return false;
    const std::vector<std::uint8_t> class_name = text_bytes(e.class_name);
    for (const KeyPath& entry : entries) {
      UniqueKey key;
      if (!create(HKEY_CLASSES_ROOT, entry.text(), key) || !set(key.get(), L"", REG_SZ, class_name))
        return false;
    }
    return true;
  }

  // From the association: each extension's key opened and its entry read (which names the
  // class), the class's five keys opened and their values listed; the file puts all of them
  // back; then the class's keys deleted deepest first and each entry emptied through the keys
  // held open.
  bool remove(const std::vector<std::u16string>& extensions) {
    std::vector<KeyState> entry_states;
    std::vector<UniqueKey> entry_keys;
    entry_states.reserve(extensions.size());
    entry_keys.reserve(extensions.size());
    std::u16string class_name;
    for (const std::u16string& extension : extensions) {
      KeyState state{
          RegistryRoot::classes, KeyPath::from_registry_path(u"." + extension), true, {}, {}};
      entry_keys.emplace_back();
      if (RegOpenKeyExW(HKEY_CLASSES_ROOT, wide(state.path.text()), 0,
                        KEY_QUERY_VALUE | KEY_SET_VALUE, entry_keys.back().put()) != ERROR_SUCCESS)
        return false;
      std::uint8_t data[512];
      DWORD size = sizeof data, type = 0;
      if (RegQueryValueExW(entry_keys.back().get(), L"", nullptr, &type, data, &size) !=
              ERROR_SUCCESS ||
          type != REG_SZ)
        return false;
      const std::u16string named = text_of(data, size);
      if (class_name.empty())
        class_name = named;
      else if (named != class_name)
        return false;  // not the workload's shape
      state.values.push_back(ValueState{u"", REG_SZ, std::vector<std::uint8_t>(data, data + size)});
      entry_states.push_back(std::move(state));
    }
    const auto class_path = KeyPath::from_key_names(class_name);
    if (!class_path)
      return false;

    // The class's keys, parents first (the order a restore file puts them back in), each
    // opened through its parent.
    struct ClassKey {
      const char16_t* path;  // below the class
      int parent;            // index of the parent here; -1: the root
    };
    constexpr ClassKey kClassKeys[] = {{u"", -1},
                                       {u"DefaultIcon", 0},
                                       {u"Shell", 0},
                                       {u"Shell\\Open", 2},
                                       {u"Shell\\Open\\Command", 3}};
    UniqueKey class_keys[5];
    std::vector<KeyState> states;
    states.reserve(5 + extensions.size());
    for (int i = 0; i < 5; ++i) {
      const ClassKey& at = kClassKeys[i];
      KeyState state{RegistryRoot::classes,
                     at.parent < 0 ? *class_path : class_path->child(at.path),
                     true,
                     {},
                     {}};
      const HKEY parent = at.parent < 0 ? HKEY_CLASSES_ROOT : class_keys[at.parent].get();
      const std::u16string name = at.parent < 0 ? class_name : state.path.last_name();
      if (RegOpenKeyExW(parent, wide(name), 0, KEY_QUERY_VALUE, class_keys[i].put()) !=
              ERROR_SUCCESS ||
          !read_values(class_keys[i].get(), state.values))
        return false;
      states.push_back(std::move(state));
    }
    states.insert(states.end(), std::make_move_iterator(entry_states.begin()),
                  std::make_move_iterator(entry_states.end()));
    const auto bytes = reg_file_bytes(states);
    if (!bytes || !save_new_file(file_, *bytes))
      return false;

    // Deepest first, each through its parent.
    if (RegDeleteKeyW(class_keys[0].get(), L"DefaultIcon") != ERROR_SUCCESS ||
        RegDeleteKeyW(class_keys[3].get(), L"Command") != ERROR_SUCCESS ||
        RegDeleteKeyW(class_keys[2].get(), L"Open") != ERROR_SUCCESS ||
        RegDeleteKeyW(class_keys[0].get(), L"Shell") != ERROR_SUCCESS ||
        RegDeleteKeyW(HKEY_CLASSES_ROOT, wide(class_name)) != ERROR_SUCCESS)
      return false;
    const std::vector<std::uint8_t> empty = text_bytes(u"");
    for (const UniqueKey& key : entry_keys) {
      if (!set(key.get(), L"", REG_SZ, empty))
        return false;
    }
    return true;
  }

 private:
  static bool missing(const KeyPath& path) {
    UniqueKey key;
    return RegOpenKeyExW(HKEY_CLASSES_ROOT, wide(path.text()), 0, KEY_QUERY_VALUE, key.put()) ==
           ERROR_FILE_NOT_FOUND;
  }

  static bool create(HKEY parent, const std::u16string& path, UniqueKey& key) {
    return RegCreateKeyExW(parent, wide(path), 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.put(),
                           nullptr) == ERROR_SUCCESS;
  }

  static bool set(HKEY key, const wchar_t* name, DWORD type,
                  const std::vector<std::uint8_t>& data) {
    return RegSetValueExW(key, name, 0, type, data.data(), static_cast<DWORD>(data.size())) ==
           ERROR_SUCCESS;
  }

  static bool set_text_of(HKEY parent, const std::u16string& path, const std::u16string& text) {
    UniqueKey key;
    return create(parent, path, key) && set(key.get(), L"", REG_SZ, text_bytes(text));
  }

  // Every value of the key, as listed: what the file keeps of a key the press deletes.
  static bool read_values(HKEY key, std::vector<ValueState>& values) {
    for (DWORD index = 0;; ++index) {
      wchar_t name[256];
      std::uint8_t data[2048];
      DWORD name_size = 256, data_size = sizeof data, type = 0;
      const LONG code =
          RegEnumValueW(key, index, name, &name_size, nullptr, &type, data, &data_size);
      if (code == ERROR_NO_MORE_ITEMS)
        return true;
      if (code != ERROR_SUCCESS)
        return false;  // more than the workload writes
      values.push_back(
          ValueState{std::u16string(reinterpret_cast<const char16_t*>(name), name_size), type,
                     std::vector<std::uint8_t>(data, data + data_size)});
    }
  }

  std::wstring file_;
};

// The product's press less its restore file.
// The product's press less its restore file: the executor's own steps on keys held open from
// the first read to the last change, with the file's writing and saving left out.
class UnsavedPress final : public RegistryReader {
 public:
  std::u16string read_text(RegistryRoot root, const KeyPath& key,
                           std::u16string_view name) override {
    return hemu::read_text(keys_, root, key, name);
  }
  // The removal's changes ask for no subkeys.
  std::optional<std::vector<std::u16string>> subkey_names(RegistryRoot, const KeyPath&) override {
    return std::nullopt;
  }
  void forget_reads() override { keys_.clear(); }

  // True when every change was made.
  bool apply(const ChangeList& changes) {
    struct ForgetAtEnd {
      OpenKeys& keys;
      ~ForgetAtEnd() { keys.clear(); }
    } forget_at_end{keys_};
    const std::vector<KeyToCapture> plan = keys_to_keep(changes);
    std::optional<std::vector<KeyState>> states = read_key_states(keys_, plan);
    if (!states)
      return false;
    // What the file would keep is still sorted out, as the press does before it writes.
    const std::vector<KeyState> kept = states_to_restore(plan, std::move(*states));
    bool all_done = true;
    for (const RegistryChange& change : changes)
      all_done = apply_change(keys_, change) != ChangeResult::failed && all_done;
    return all_done;
  }

 private:
  OpenKeys keys_{HKEY_CLASSES_ROOT, HKEY_CURRENT_USER};
};

}  // namespace hemu::bench
