#pragma once
// The keys of one press, each opened once and kept open from the first read to the last change,
// with what was learnt through them: which keys are not there and which values the keys hold.
// A press over many extensions that share a class then asks the registry little more than once
// for each of its own keys.

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/win32_handles.h"
#include "registry/change_list.h"
#include "registry/key_path.h"
#include "registry/key_state.h"

namespace hemu {

// A name upper-cased as the registry compares key and value names.
std::u16string fold_name(std::u16string_view name);
// The same, added to the end of `text`.
void append_folded_name(std::u16string& text, std::u16string_view name);

// Whether the wide functions can reach the key: every name fits the registry and holds no NUL
// (at which they would end the name). Any other key cannot be there, nor be made.
bool can_be_there(const KeyPath& path);

// A value as the registry stores it.
struct StoredValue {
  std::uint32_t type = value_type::kNone;
  std::vector<std::uint8_t> data;
};

class OpenKeys {
 public:
  OpenKeys(HKEY classes, HKEY current_user) : classes_(classes), current_user_(current_user) {}
  OpenKeys(const OpenKeys&) = delete;
  OpenKeys& operator=(const OpenKeys&) = delete;

  HKEY root_key(RegistryRoot root) const {
    return root == RegistryRoot::classes ? classes_ : current_user_;
  }

  // What an open found: the key, or that it is not there; neither when the registry refused it.
  struct Found {
    HKEY key = nullptr;
    bool missing = false;
  };
  // The key, opened at the first call with every right it grants (so that a key that may not
  // be written is still read, and a write is refused where the change is made). A key below one
  // known to be missing is not asked for, nor one whose names cannot be there.
  Found open(RegistryRoot root, const KeyPath& path);

  enum class Lookup { found, missing, failed };
  // The value, read once and remembered. A value of more than `most_bytes` is not read (failed)
  // and not remembered; a missing key holds no values.
  Lookup value(RegistryRoot root, const KeyPath& path, std::u16string_view name,
               std::size_t most_bytes, const StoredValue*& value);
  // Whether the key holds the value, from what is known or else asked without reading it.
  Lookup holds_value(RegistryRoot root, const KeyPath& path, std::u16string_view name);
  // Records every value the open key holds, as enumerated: later lookups ask nothing.
  void know_all_values(RegistryRoot root, const KeyPath& path,
                       const std::vector<ValueState>& values);

  // The key opened or made, with every missing key on its path (with the rights it grants, as
  // Wine would otherwise ask the rights of the last key for every key on the path). Null with the
  // registry's code when it cannot be had.
  HKEY create(RegistryRoot root, const KeyPath& path, LONG& code);

  // Sets the value through the key (made when missing); the registry's code. What was known of
  // the value is brought up to date; a value nothing was known of stays unknown.
  LONG set_value(RegistryRoot root, const KeyPath& path, std::u16string_view name,
                 std::uint32_t type, const std::uint8_t* data, std::size_t size);
  // Deletes the value through the key kept open; the registry's code.
  LONG delete_value(RegistryRoot root, const KeyPath& path, std::u16string_view name);
  // Whether a key on the path of the key named by `path` and then `below` (read as the registry
  // reads a path) is known not to be there. Asks the registry nothing.
  bool known_missing(RegistryRoot root, const KeyPath& path, std::u16string_view below);
  // Deletes the key alone through its parent; the registry's code. Nothing learnt of a deleted
  // key or of the keys below it is used again (their handles name nothing now; they close with
  // the rest).
  LONG delete_key(RegistryRoot root, const KeyPath& path);

  // Closes every key and forgets everything learnt.
  void clear();

 private:
  // What is known of one key. Knowledge is never taken out, only marked old: a key deleted or
  // found missing makes everything learnt below it before then count for nothing, as the keys it
  // was learnt through are gone.
  struct Entry {
    enum class State : std::uint8_t { unknown, missing, open };
    std::size_t index_start = 0, index_length = 0;  // its index, in indexes_
    std::uint64_t learnt = 0;                       // when the state was learnt
    std::uint64_t gone = 0;  // when the key was last found missing or deleted; 0: never
    State state = State::unknown;
    bool all_values_known = false;
    HKEY key = nullptr;  // with State::open
    UniqueKey owned;     // the key unless it is a root
    // By folded name; an empty value: known not to be there.
    std::map<std::u16string, std::optional<StoredValue>> values;
  };
  // What is known of a key: its entry when open, or that a key on its path is not there; `held`
  // is the entry kept for the key in any state (null when there is none).
  struct Place {
    Entry* entry = nullptr;
    bool missing = false;
    Entry* held = nullptr;
  };

  // Each is one walk down the key's names, folding each once; a fresh walk leaves index_ and
  // index_hash_ for the key, which what it learns is kept under.
  Place locate(RegistryRoot root, const KeyPath& path);
  Entry* find_index();
  // Learns the state of the key of index_, in `held` when there is one.
  Entry& learn(Entry* held, Entry::State state);
  Entry* open_entry(RegistryRoot root, const KeyPath& path, bool& missing);
  Entry* create_entry(RegistryRoot root, const KeyPath& path, LONG& code);
  Entry* forget_missing_above(RegistryRoot root, const KeyPath& path);
  void start_index(RegistryRoot root);
  void add_to_index(std::u16string_view name);
  // The folded value name in folded_, the name itself NUL-ended in text_.
  void take_value_name(std::u16string_view name);

  HKEY classes_;
  HKEY current_user_;
  // An entry found stays where it is until the next one is added (learn() with no entry held).
  std::vector<Entry> entries_;
  // The entries by the hash of their index, with open addressing: the place in entries_ and one,
  // 0 when free.
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t entry = 0;
  };
  std::vector<Slot> slots_;
  // Every entry's index, one after another: a unit for the root, then each name's folding after
  // its length in two units.
  std::u16string indexes_;
  std::uint64_t clock_ = 0;  // counts what is learnt, and never runs out
  // Kept from call to call, so that a lookup allocates nothing: the index of the key last
  // located and its hash, a folded value name, a path or value name for the wide functions, a
  // value read.
  std::u16string index_;
  std::uint32_t index_hash_ = 0;
  // The last key located, while nothing has been learnt since.
  struct {
    std::uint64_t clock = static_cast<std::uint64_t>(-1);
    RegistryRoot root = RegistryRoot::classes;
    KeyPath path;
    Place place;
  } last_;
  std::u16string folded_;
  std::u16string text_;
  std::vector<std::uint8_t> read_;
};

}  // namespace hemu
