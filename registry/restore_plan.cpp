#include "registry/restore_plan.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace hemu {

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// FNV-1a, unit by unit: a hash that can be carried on as a text grows.
constexpr std::uint32_t kHashStart = 2166136261u;
std::uint32_t hash_on(std::uint32_t hash, std::u16string_view units) {
  for (char16_t unit : units)
    hash = (hash ^ unit) * 16777619u;
  return hash;
}

// Places in a list found by their hash, with open addressing: nothing is allocated for each
// place, as a press plans thousands of keys.
class PlaceTable {
 public:
  explicit PlaceTable(std::size_t expected) {
    std::size_t size = 16;
    while (size < 2 * expected)
      size *= 2;
    slots_.resize(size);
  }

  // The place of that hash for which `same` holds; kNone when there is none.
  template <typename Same>
  std::size_t find(std::uint32_t hash, const Same& same) const {
    for (std::size_t slot = hash & (slots_.size() - 1); slots_[slot].place != 0;
         slot = (slot + 1) & (slots_.size() - 1)) {
      if (slots_[slot].hash == hash && same(slots_[slot].place - 1))
        return slots_[slot].place - 1;
    }
    return kNone;
  }

  // Adds the place, or puts it in the stead of the one of that hash for which `same` holds.
  template <typename Same>
  void put(std::uint32_t hash, std::size_t place, const Same& same) {
    if (2 * (count_ + 1) > slots_.size())
      grow();
    std::size_t slot = hash & (slots_.size() - 1);
    for (; slots_[slot].place != 0; slot = (slot + 1) & (slots_.size() - 1)) {
      if (slots_[slot].hash == hash && same(slots_[slot].place - 1)) {
        slots_[slot].place = place + 1;
        return;
      }
    }
    slots_[slot] = Slot{hash, place + 1};
    ++count_;
  }

 private:
  struct Slot {
    std::uint32_t hash = 0;
    std::size_t place = 0;  // the place and one; 0: empty
  };

  void grow() {
    std::vector<Slot> old(2 * slots_.size());
    old.swap(slots_);
    for (const Slot& moved : old) {
      if (moved.place == 0)
        continue;
      std::size_t slot = moved.hash & (slots_.size() - 1);
      while (slots_[slot].place != 0)
        slot = (slot + 1) & (slots_.size() - 1);
      slots_[slot] = moved;
    }
  }

  std::vector<Slot> slots_;
  std::size_t count_ = 0;
};

std::uint32_t hash_names(RegistryRoot root, const std::vector<std::u16string>& names,
                         std::size_t count) {
  std::uint32_t hash = hash_on(kHashStart, root == RegistryRoot::classes ? u"C" : u"U");
  for (std::size_t i = 0; i < count; ++i) {
    const char16_t length[2] = {static_cast<char16_t>(names[i].size() >> 16),
                                static_cast<char16_t>(names[i].size() & 0xFFFF)};
    hash = hash_on(hash_on(hash, {length, 2}), names[i]);
  }
  return hash;
}

// Adds the folding of a name to a text, through what `context` points at.
struct Folding {
  void (*fold)(const void* context, std::u16string& text, std::u16string_view name);
  const void* context;
  void operator()(std::u16string& text, std::u16string_view name) const {
    fold(context, text, name);
  }
};

class Planner {
 public:
  Planner(Folding fold, std::size_t changes) : fold_(fold), index_(changes) {
    keys_.reserve(changes);
    planned_.reserve(changes);
  }

  // The planned key of `path` followed by the names of `below` (read as the registry reads a
  // path), planned now with every key on its path when it is new. Each name is folded once.
  std::size_t key(RegistryRoot root, const KeyPath& path, std::u16string_view below = {}) {
    identity_.assign(1, root == RegistryRoot::classes ? u'C' : u'U');
    hash_ = hash_on(kHashStart, identity_);
    std::size_t found = kNone;
    // Whether the keys found so far are spelled as `path` spells them: a new key at its end then
    // shares the path itself.
    bool spelled_as_path = true;
    const std::vector<std::u16string>& names = path.names();
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::size_t parent = found;
      found = find(names[i]);
      if (found != kNone) {
        spelled_as_path = spelled_as_path && keys_[found].path.names()[i] == names[i];
        continue;
      }
      if (spelled_as_path && i + 1 == names.size())
        found = plan(root, path);
      else
        found = plan(
            root, parent == kNone ? KeyPath().child(names[i]) : keys_[parent].path.child(names[i]));
    }
    for (std::size_t start = 0; start <= below.size();) {
      const std::size_t end = std::min(below.find(u'\\', start), below.size());
      if (end > start) {
        const std::u16string_view name = below.substr(start, end - start);
        const std::size_t parent = found;
        found = find(name);
        if (found == kNone)
          found =
              plan(root, parent == kNone ? KeyPath().child(name) : keys_[parent].path.child(name));
      }
      start = end + 1;
    }
    // The root itself, named by no name.
    if (found == kNone) {
      found = index_.find(hash_, [&](std::size_t key) { return identity_of(key) == identity_; });
      if (found == kNone)
        found = plan(root, KeyPath());
    }
    return found;
  }

  KeyToCapture& operator[](std::size_t key) { return keys_[key]; }

  // Adds `name` to the written or deleted values of the key unless a name that folds the same is
  // there; the foldings of the names held are kept beside them.
  void add_written(std::size_t key, const std::u16string& name) {
    add_name(keys_[key].written_values, planned_[key].written, name);
  }
  void add_deleted(std::size_t key, const std::u16string& name) {
    add_name(keys_[key].deleted_values, planned_[key].deleted, name);
  }

  std::vector<KeyToCapture> keys() && { return std::move(keys_); }

 private:
  // Where a planned key's identity and the foldings of its value names lie in the texts kept.
  struct Planned {
    std::size_t identity_start = 0, identity_length = 0;
    std::size_t written = kNone, deleted = kNone;  // the last folded name of each list
  };
  struct FoldedName {
    std::size_t start = 0, length = 0;
    std::size_t next = kNone;  // the one added before it to the same list
  };

  std::u16string_view identity_of(std::size_t key) const {
    return std::u16string_view(identities_)
        .substr(planned_[key].identity_start, planned_[key].identity_length);
  }

  // The key one name further down, looked for by its identity: a unit for the root, then each
  // name's folding after its length in two units, so that no two keys share one unless the
  // registry would take them for one.
  std::size_t find(std::u16string_view name) {
    const std::size_t start = identity_.size();
    identity_.append(2, u'\0');
    fold_(identity_, name);
    const std::size_t length = identity_.size() - start - 2;
    identity_[start] = static_cast<char16_t>(length >> 16);
    identity_[start + 1] = static_cast<char16_t>(length & 0xFFFF);
    hash_ = hash_on(hash_, std::u16string_view(identity_).substr(start));
    return index_.find(hash_, [&](std::size_t key) { return identity_of(key) == identity_; });
  }

  std::size_t plan(RegistryRoot root, KeyPath spelled) {
    const std::size_t key = keys_.size();
    keys_.push_back(KeyToCapture{root, std::move(spelled), false, {}, {}});
    planned_.push_back(Planned{identities_.size(), identity_.size()});
    identities_ += identity_;
    index_.put(hash_, key, [](std::size_t) { return false; });
    return key;
  }

  void add_name(std::vector<std::u16string>& names, std::size_t& last, const std::u16string& name) {
    folded_.clear();
    fold_(folded_, name);
    for (std::size_t held = last; held != kNone; held = folded_names_[held].next) {
      if (std::u16string_view(folded_texts_)
              .substr(folded_names_[held].start, folded_names_[held].length) == folded_)
        return;
    }
    names.push_back(name);
    folded_names_.push_back(FoldedName{folded_texts_.size(), folded_.size(), last});
    folded_texts_ += folded_;
    last = folded_names_.size() - 1;
  }

  const Folding fold_;
  std::vector<KeyToCapture> keys_;
  std::vector<Planned> planned_;  // beside keys_
  PlaceTable index_;              // of keys_, by the hash of their identities
  std::u16string identities_;     // of every planned key, one after another
  std::u16string identity_;       // of the key looked for, and its hash
  std::uint32_t hash_ = kHashStart;
  std::vector<FoldedName> folded_names_;
  std::u16string folded_texts_;
  std::u16string folded_;  // the name being added
};

// A deletion met before, by root, key and name exactly, plans nothing new: a removal names the
// deletions of a class that several extensions share once for each.
class Deletions {
 public:
  explicit Deletions(const ChangeList& changes) : changes_(changes), seen_(0) {}

  bool first(std::size_t change) {
    const RegistryChange& c = changes_[change];
    const std::uint32_t hash =
        hash_on(hash_names(c.root, c.key.names(), c.key.names().size()), c.name) ^
        static_cast<std::uint32_t>(c.name.size());
    const auto same = [&](std::size_t other) {
      const RegistryChange& o = changes_[other];
      return o.root == c.root && o.name == c.name && o.key == c.key;
    };
    if (seen_.find(hash, same) != kNone)
      return false;
    seen_.put(hash, change, same);
    return true;
  }

 private:
  const ChangeList& changes_;
  PlaceTable seen_;
};

std::vector<KeyToCapture> plan_keys(const ChangeList& changes, Folding fold) {
  Planner planner(fold, changes.size());
  Deletions deletions(changes);
  for (std::size_t i = 0; i < changes.size(); ++i) {
    const RegistryChange& change = changes[i];
    switch (change.kind) {
      case RegistryChange::Kind::set_text:
      case RegistryChange::Kind::set_integer:
        planner.add_written(planner.key(change.root, change.key), change.name);
        break;
      case RegistryChange::Kind::delete_item:
        if (!deletions.first(i))
          break;
        // The values of a root are never deleted; the root itself neither.
        if (!change.key.is_root())
          planner.add_deleted(planner.key(change.root, change.key), change.name);
        // The subkey, which names a key below the root unless the name is only backslashes.
        if (!change.key.is_root() || change.name.find_first_not_of(u'\\') != std::u16string::npos)
          planner[planner.key(change.root, change.key, change.name)].may_be_deleted = true;
        break;
    }
  }
  return std::move(planner).keys();
}

}  // namespace

std::u16string fold_ascii(std::u16string_view name) {
  std::u16string folded(name);
  for (char16_t& c : folded) {
    if (c >= u'A' && c <= u'Z')
      c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return folded;
}

std::vector<KeyToCapture> keys_to_capture(const ChangeList& changes, const NameFolding& fold) {
  const auto add = [](const void* context, std::u16string& text, std::u16string_view name) {
    text += (*static_cast<const NameFolding*>(context))(name);
  };
  return plan_keys(changes, Folding{add, &fold});
}

std::vector<KeyToCapture> keys_to_capture(const ChangeList& changes, NameFoldingInto fold) {
  const auto add = [](const void* context, std::u16string& text, std::u16string_view name) {
    (*static_cast<const NameFoldingInto*>(context))(text, name);
  };
  return plan_keys(changes, Folding{add, &fold});
}

std::vector<KeyState> states_to_restore(const std::vector<KeyToCapture>& keys,
                                        const std::vector<KeyState>& states) {
  return states_to_restore(keys, std::vector<KeyState>(states));
}

std::vector<KeyState> states_to_restore(const std::vector<KeyToCapture>& keys,
                                        std::vector<KeyState>&& states) {
  const std::size_t count = std::min(keys.size(), states.size());
  // The keys by root and path exactly; of two alike, the later one.
  PlaceTable places(count);
  for (std::size_t i = 0; i < count; ++i) {
    places.put(hash_names(keys[i].root, keys[i].path.names(), keys[i].path.names().size()), i,
               [&](std::size_t other) {
                 return keys[other].root == keys[i].root && keys[other].path == keys[i].path;
               });
  }

  std::vector<KeyState> needed;
  needed.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    KeyState& state = states[i];
    if (state.existed) {
      if (keys[i].may_be_deleted || !state.values.empty() || !state.created_values.empty())
        needed.push_back(std::move(state));
      continue;
    }
    // A missing key below a missing key goes with it; the root is never deleted. A key with a
    // name longer than the registry holds can neither be there nor be made by the press: there is
    // nothing of it to put back.
    const KeyToCapture& key = keys[i];
    if (key.path.is_root() || !key.path.fits())
      continue;
    const std::vector<std::u16string>& names = key.path.names();
    const std::size_t parent =
        places.find(hash_names(key.root, names, names.size() - 1), [&](std::size_t other) {
          const std::vector<std::u16string>& theirs = keys[other].path.names();
          return keys[other].root == key.root && theirs.size() == names.size() - 1 &&
                 std::equal(theirs.begin(), theirs.end(), names.begin());
        });
    // `existed` stays with a state moved away.
    const bool parent_missing = parent != kNone && !states[parent].existed;
    if (!parent_missing)
      needed.push_back(std::move(state));
  }
  return needed;
}

}  // namespace hemu
