#pragma once
// What a press is about to change, gathered before its first change so that a restore file can
// keep it. The plan is told the press's item paths in the very words of RegistryItems, and works
// out from them which keys to read: every key on the path of a value it writes (the write creates
// the missing ones), and for a deletion both the value of that name and the key the whole path
// names, as delete_item may take either.

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "assoc/restore_file.h"

namespace hemu {

struct KeyToCapture {
  std::string path;  // canonical: no backslash at either end or two together; empty: the root
  // The press may delete the key: every value it holds is kept.
  bool may_be_deleted = false;
  // Values the press may set: those the key holds are kept, the others are deleted again on
  // restore.
  std::vector<std::string> written_values;
  // Values the press may delete: those the key holds are kept.
  std::vector<std::string> deleted_values;

  bool operator==(const KeyToCapture& o) const {
    return path == o.path && may_be_deleted == o.may_be_deleted &&
           written_values == o.written_values && deleted_values == o.deleted_values;
  }
  bool operator!=(const KeyToCapture& o) const { return !(*this == o); }
};

class RestorePlan {
 public:
  // A value the press writes: "key\path\value", a final backslash naming the default value.
  void add_write(std::string_view item_path);
  // What delete_item(item_path) may remove: the value of that name or the key the path names.
  void add_deletion(std::string_view item_path);

  // Every key the press may touch, each after the keys on its path.
  const std::vector<KeyToCapture>& keys() const { return keys_; }

 private:
  KeyToCapture& key(const std::string& path);

  std::vector<KeyToCapture> keys_;
  std::map<std::string, std::size_t> index_;  // keys_ by path
};

// The path the registry works on for a path given to it: backslashes at the ends and repeated
// ones are dropped, as the registry itself does; a two-byte character's second byte is never
// taken for a backslash.
std::string canonical_key_path(std::string_view path);

// Of the states read for the planned keys (one for each, in the same order), the ones a restore
// file needs: keys that existed with something to put back (a key that may be deleted always
// has: the key itself), and missing keys whose parent exists, as deleting those takes the rest.
std::vector<KeyState> states_to_restore(const std::vector<KeyToCapture>& keys,
                                        const std::vector<KeyState>& states);

}  // namespace hemu
