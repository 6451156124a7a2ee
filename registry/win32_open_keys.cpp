#include "registry/win32_open_keys.h"

#include <algorithm>
#include <climits>

#include "base/win32_text_codec.h"

namespace hemu {

namespace {

// Most values a press reads are short texts: asked for once into a buffer of this size.
constexpr DWORD kFirstReadBytes = 512;

constexpr std::uint32_t kHashStart = 2166136261u;

// FNV-1a, carried on unit by unit as an index grows.
std::uint32_t hash_on(std::uint32_t hash, std::u16string_view units) {
  for (char16_t unit : units)
    hash = (hash ^ unit) * 16777619u;
  return hash;
}

bool is_ascii(std::u16string_view name) {
  return std::all_of(name.begin(), name.end(), [](char16_t unit) { return unit < 0x80; });
}

// Upper-cases a-z from `start` on: all the system's upper-casing changes in ASCII.
void fold_ascii_units(std::u16string& text, std::size_t start) {
  for (std::size_t i = start; i < text.size(); ++i) {
    if (text[i] >= u'a' && text[i] <= u'z')
      text[i] = static_cast<char16_t>(text[i] - u'a' + u'A');
  }
}

// The path as the wide functions take it, in a buffer kept for the next call.
const wchar_t* path_text(std::u16string& text, const KeyPath& path) {
  text.clear();
  for (const std::u16string& name : path.names()) {
    if (!text.empty())
      text += u'\\';
    text += name;
  }
  return wide(text);
}

bool holds_nul(std::u16string_view name) {
  return name.find(u'\0') != std::u16string_view::npos;
}

}  // namespace

std::u16string fold_name(std::u16string_view name) {
  std::u16string folded(name);
  if (is_ascii(name) || name.size() > static_cast<std::size_t>(INT_MAX)) {
    fold_ascii_units(folded, 0);
    return folded;
  }
  const int length = static_cast<int>(name.size());
  // The invariant upper-casing maps unit for unit, as the registry's own comparison does; a
  // text it will not map (a lone surrogate, say) is folded in its ASCII letters alone.
  const int mapped = LCMapStringEx(
      LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, reinterpret_cast<const wchar_t*>(name.data()), length,
      reinterpret_cast<wchar_t*>(folded.data()), length, nullptr, nullptr, 0);
  if (mapped != length) {
    folded.assign(name);
    fold_ascii_units(folded, 0);
  }
  return folded;
}

void append_folded_name(std::u16string& text, std::u16string_view name) {
  // The system is asked only for a name beyond ASCII, where its answer cannot be had otherwise.
  if (is_ascii(name)) {
    const std::size_t start = text.size();
    text += name;
    fold_ascii_units(text, start);
    return;
  }
  text += fold_name(name);
}

bool can_be_there(const KeyPath& path) {
  return std::all_of(path.names().begin(), path.names().end(), [](const std::u16string& name) {
    return name.size() <= kLongestKeyName && !holds_nul(name);
  });
}

void OpenKeys::start_index(RegistryRoot root) {
  index_.assign(1, root == RegistryRoot::classes ? u'C' : u'U');
  index_hash_ = hash_on(kHashStart, index_);
}

void OpenKeys::add_to_index(std::u16string_view name) {
  const std::size_t start = index_.size();
  // An ASCII name is folded as it is copied, in one pass; any other the system folds.
  index_.resize(start + 2 + name.size());
  char16_t* folded = &index_[start + 2];
  std::size_t i = 0;
  for (; i < name.size() && name[i] < 0x80; ++i) {
    const char16_t unit = name[i];
    folded[i] = unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - u'a' + u'A') : unit;
  }
  if (i < name.size()) {
    index_.resize(start + 2);
    index_ += fold_name(name);
  }
  const std::size_t length = index_.size() - start - 2;
  index_[start] = static_cast<char16_t>(length >> 16);
  index_[start + 1] = static_cast<char16_t>(length & 0xFFFF);
  index_hash_ = hash_on(index_hash_, std::u16string_view(index_).substr(start));
}

OpenKeys::Entry* OpenKeys::find_index() {
  if (slots_.empty())
    return nullptr;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = index_hash_ & mask; slots_[slot].entry != 0; slot = (slot + 1) & mask) {
    if (slots_[slot].hash != index_hash_)
      continue;
    Entry& entry = entries_[slots_[slot].entry - 1];
    if (std::u16string_view(indexes_).substr(entry.index_start, entry.index_length) == index_)
      return &entry;
  }
  return nullptr;
}

OpenKeys::Entry& OpenKeys::learn(Entry* held, Entry::State state) {
  ++clock_;
  if (!held) {
    if (2 * (entries_.size() + 1) > slots_.size()) {
      // Twice the size, every entry put again by its hash.
      std::vector<Slot> grown(std::max<std::size_t>(64, 2 * slots_.size()));
      for (const Slot& moved : slots_) {
        if (moved.entry == 0)
          continue;
        std::size_t slot = moved.hash & (grown.size() - 1);
        while (grown[slot].entry != 0)
          slot = (slot + 1) & (grown.size() - 1);
        grown[slot] = moved;
      }
      slots_.swap(grown);
    }
    std::size_t slot = index_hash_ & (slots_.size() - 1);
    while (slots_[slot].entry != 0)
      slot = (slot + 1) & (slots_.size() - 1);
    held = &entries_.emplace_back();
    held->index_start = indexes_.size();
    held->index_length = index_.size();
    indexes_ += index_;
    slots_[slot] = Slot{index_hash_, static_cast<std::uint32_t>(entries_.size())};
  }
  held->learnt = clock_;
  if (state == Entry::State::missing)
    held->gone = clock_;
  held->state = state;
  held->all_values_known = false;
  held->key = nullptr;
  held->owned.reset();
  held->values.clear();
  return *held;
}

OpenKeys::Place OpenKeys::locate(RegistryRoot root, const KeyPath& path) {
  // A press asks about one key several times in a row (open it, read or delete a value of it).
  if (last_.clock == clock_ && last_.root == root && last_.path == path)
    return last_.place;
  start_index(root);
  Place place;
  const std::vector<std::u16string>& names = path.names();
  if (names.empty()) {
    // The root itself, which is never missing.
    place.held = find_index();
    if (place.held && place.held->state == Entry::State::open)
      place.entry = place.held;
  }
  // What was learnt of a key before a key above it went counts for nothing.
  std::uint64_t gone_above = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    add_to_index(names[i]);
    Entry* entry = find_index();
    if (!entry)
      continue;
    const bool current = entry->learnt > gone_above;
    gone_above = std::max(gone_above, entry->gone);
    if (current && entry->state == Entry::State::missing) {
      // `held` only when the key itself is the one missing: none above it is.
      place = Place{nullptr, true, i + 1 == names.size() ? entry : nullptr};
      break;
    }
    if (i + 1 == names.size()) {
      place.held = entry;
      if (current && entry->state == Entry::State::open)
        place.entry = entry;
    }
  }
  // Nothing known is not remembered: what follows learns it under index_.
  if (place.entry || place.missing) {
    last_.clock = clock_;
    last_.root = root;
    last_.path = path;
    last_.place = place;
  }
  return place;
}

bool OpenKeys::known_missing(RegistryRoot root, const KeyPath& path, std::u16string_view below) {
  start_index(root);
  std::uint64_t gone_above = 0;
  auto missing_here = [&] {
    const Entry* entry = find_index();
    if (!entry)
      return false;
    const bool current = entry->learnt > gone_above;
    gone_above = std::max(gone_above, entry->gone);
    return current && entry->state == Entry::State::missing;
  };
  for (const std::u16string& name : path.names()) {
    add_to_index(name);
    if (missing_here())
      return true;
  }
  for (std::size_t start = 0; start <= below.size();) {
    const std::size_t end = std::min(below.find(u'\\', start), below.size());
    if (end > start) {
      add_to_index(below.substr(start, end - start));
      if (missing_here())
        return true;
    }
    start = end + 1;
  }
  return false;
}

OpenKeys::Entry* OpenKeys::open_entry(RegistryRoot root, const KeyPath& path, bool& missing) {
  // A key opened before could be there; one known missing is missing either way.
  const Place place = locate(root, path);
  if (place.missing || place.entry) {
    missing = place.missing;
    return place.entry;
  }
  missing = !can_be_there(path);
  if (missing)
    return nullptr;
  if (path.is_root()) {
    Entry& entry = learn(place.held, Entry::State::open);
    entry.key = root_key(root);
    return &entry;
  }
  UniqueKey key;
  const LONG code =
      RegOpenKeyExW(root_key(root), path_text(text_, path), 0, MAXIMUM_ALLOWED, key.put());
  if (code == ERROR_FILE_NOT_FOUND) {
    learn(place.held, Entry::State::missing);
    missing = true;
    return nullptr;
  }
  if (code != ERROR_SUCCESS)
    return nullptr;
  Entry& entry = learn(place.held, Entry::State::open);
  entry.key = key.get();
  entry.owned = std::move(key);
  return &entry;
}

OpenKeys::Found OpenKeys::open(RegistryRoot root, const KeyPath& path) {
  bool missing = false;
  const Entry* entry = open_entry(root, path, missing);
  return {entry ? entry->key : nullptr, missing};
}

void OpenKeys::take_value_name(std::u16string_view name) {
  folded_.clear();
  append_folded_name(folded_, name);
  text_.assign(name);
}

OpenKeys::Lookup OpenKeys::value(RegistryRoot root, const KeyPath& path, std::u16string_view name,
                                 std::size_t most_bytes, const StoredValue*& value) {
  value = nullptr;
  // The wide functions end a name at its first NUL: such a name would reach another value.
  if (holds_nul(name))
    return Lookup::missing;
  bool missing = false;
  Entry* entry = open_entry(root, path, missing);
  if (missing)
    return Lookup::missing;
  if (!entry)
    return Lookup::failed;
  take_value_name(name);
  if (const auto known = entry->values.find(folded_); known != entry->values.end()) {
    if (!known->second)
      return Lookup::missing;
    value = &*known->second;
    return Lookup::found;
  }
  if (entry->all_values_known)
    return Lookup::missing;

  read_.resize(std::min<std::size_t>(kFirstReadBytes, most_bytes));
  DWORD type = 0;
  DWORD size = 0;
  for (;;) {
    size = static_cast<DWORD>(read_.size());
    const LONG code = RegQueryValueExW(entry->key, wide(text_), nullptr, &type,
                                       read_.empty() ? nullptr : read_.data(), &size);
    if (code == ERROR_FILE_NOT_FOUND) {
      entry->values[folded_].reset();
      return Lookup::missing;
    }
    if ((code == ERROR_MORE_DATA || (code == ERROR_SUCCESS && read_.empty() && size > 0))) {
      // Grown since the last ask, or larger than the first buffer: asked again at its size.
      if (size <= read_.size() || size > most_bytes)
        return Lookup::failed;
      read_.resize(size);
      continue;
    }
    if (code != ERROR_SUCCESS || size > read_.size())
      return Lookup::failed;
    break;
  }
  auto& kept = entry->values[folded_];
  kept = StoredValue{type, std::vector<std::uint8_t>(read_.begin(), read_.begin() + size)};
  value = &*kept;
  return Lookup::found;
}

OpenKeys::Lookup OpenKeys::holds_value(RegistryRoot root, const KeyPath& path,
                                       std::u16string_view name) {
  if (holds_nul(name))
    return Lookup::missing;
  bool missing = false;
  Entry* entry = open_entry(root, path, missing);
  if (missing)
    return Lookup::missing;
  if (!entry)
    return Lookup::failed;
  take_value_name(name);
  if (const auto known = entry->values.find(folded_); known != entry->values.end())
    return known->second ? Lookup::found : Lookup::missing;
  if (entry->all_values_known)
    return Lookup::missing;
  const LONG code = RegQueryValueExW(entry->key, wide(text_), nullptr, nullptr, nullptr, nullptr);
  if (code == ERROR_FILE_NOT_FOUND) {
    entry->values[folded_].reset();
    return Lookup::missing;
  }
  return code == ERROR_SUCCESS ? Lookup::found : Lookup::failed;
}

void OpenKeys::know_all_values(RegistryRoot root, const KeyPath& path,
                               const std::vector<ValueState>& values) {
  bool missing = false;
  Entry* entry = open_entry(root, path, missing);
  if (!entry)
    return;
  entry->all_values_known = true;
  for (const ValueState& value : values) {
    folded_.clear();
    append_folded_name(folded_, value.name);
    entry->values[folded_] = StoredValue{value.type, value.data};
  }
}

OpenKeys::Entry* OpenKeys::forget_missing_above(RegistryRoot root, const KeyPath& path) {
  start_index(root);
  std::uint64_t gone_above = 0;
  Entry* entry = nullptr;
  const std::vector<std::u16string>& names = path.names();
  for (std::size_t i = 0; i < names.size(); ++i) {
    add_to_index(names[i]);
    entry = find_index();
    if (!entry)
      continue;
    const bool current = entry->learnt > gone_above;
    gone_above = std::max(gone_above, entry->gone);
    if (current && entry->state == Entry::State::missing && i + 1 < names.size()) {
      // There now, and nothing else known of it; what went with it stays gone.
      entry->state = Entry::State::unknown;
      ++clock_;
    }
  }
  return entry;
}

OpenKeys::Entry* OpenKeys::create_entry(RegistryRoot root, const KeyPath& path, LONG& code) {
  const Place place = path.is_root() ? Place{} : locate(root, path);
  if (place.entry) {
    code = ERROR_SUCCESS;
    return place.entry;
  }
  if (path.is_root() || !can_be_there(path)) {
    code = ERROR_INVALID_NAME;
    return nullptr;
  }
  UniqueKey key;
  DWORD disposition = 0;
  code = RegCreateKeyExW(root_key(root), path_text(text_, path), 0, nullptr, 0, MAXIMUM_ALLOWED,
                         nullptr, key.put(), &disposition);
  if (code != ERROR_SUCCESS)
    return nullptr;
  // Every key on the path is there now; what was known below this key still holds.
  Entry* held = place.missing && !place.held ? forget_missing_above(root, path) : place.held;
  Entry& entry = learn(held, Entry::State::open);
  entry.key = key.get();
  entry.owned = std::move(key);
  entry.all_values_known = disposition == REG_CREATED_NEW_KEY;
  return &entry;
}

HKEY OpenKeys::create(RegistryRoot root, const KeyPath& path, LONG& code) {
  const Entry* entry = create_entry(root, path, code);
  return entry ? entry->key : nullptr;
}

LONG OpenKeys::set_value(RegistryRoot root, const KeyPath& path, std::u16string_view name,
                         std::uint32_t type, const std::uint8_t* data, std::size_t size) {
  if (holds_nul(name))
    return ERROR_INVALID_PARAMETER;
  LONG code = ERROR_SUCCESS;
  Entry* entry = create_entry(root, path, code);
  if (!entry)
    return code;
  take_value_name(name);
  code = RegSetValueExW(entry->key, wide(text_), 0, type, size == 0 ? nullptr : data,
                        static_cast<DWORD>(size));
  const auto known = entry->values.find(folded_);
  if (code != ERROR_SUCCESS) {
    if (known != entry->values.end())
      entry->values.erase(known);
    return code;
  }
  // A value read before is kept up to date; another is not taken in (a press sets thousands
  // that it never reads again), so a key known whole is no longer.
  if (known == entry->values.end()) {
    entry->all_values_known = false;
    return code;
  }
  if (!known->second)
    known->second.emplace();
  known->second->type = type;
  known->second->data.assign(data, data + size);
  return code;
}

LONG OpenKeys::delete_value(RegistryRoot root, const KeyPath& path, std::u16string_view name) {
  if (holds_nul(name))
    return ERROR_FILE_NOT_FOUND;
  bool missing = false;
  Entry* entry = open_entry(root, path, missing);
  if (missing)
    return ERROR_FILE_NOT_FOUND;
  if (!entry)
    return ERROR_ACCESS_DENIED;
  take_value_name(name);
  const LONG code = RegDeleteValueW(entry->key, wide(text_));
  if (code == ERROR_SUCCESS || code == ERROR_FILE_NOT_FOUND)
    entry->values[folded_].reset();
  return code;
}

LONG OpenKeys::delete_key(RegistryRoot root, const KeyPath& path) {
  if (path.is_root())
    return ERROR_ACCESS_DENIED;
  if (!can_be_there(path) || locate(root, path).missing)
    return ERROR_FILE_NOT_FOUND;
  const Found parent = open(root, path.parent());
  if (parent.missing)
    return ERROR_FILE_NOT_FOUND;
  // Through the parent kept open; a parent that would not open is passed over.
  const std::u16string name = parent.key ? path.last_name() : path.text();
  const LONG code = RegDeleteKeyW(parent.key ? parent.key : root_key(root), wide(name));
  if (code == ERROR_SUCCESS || code == ERROR_FILE_NOT_FOUND) {
    // Not there, and what was known below it counts for nothing: its handles name nothing now.
    start_index(root);
    for (const std::u16string& key_name : path.names())
      add_to_index(key_name);
    learn(find_index(), Entry::State::missing);
  }
  return code;
}

void OpenKeys::clear() {
  std::vector<Entry>().swap(entries_);
  std::vector<Slot>().swap(slots_);
  std::u16string().swap(indexes_);
  clock_ = 0;
  last_.clock = static_cast<std::uint64_t>(-1);
  last_.path = KeyPath();
}

}  // namespace hemu
