#pragma once
// Change lists as lines of text, for tests that compare a list with what they expect:
//   set <key>|<value> = <text>      int <key>|<value> = <number>      del <key>|<name>
// with "HKCU:" before a key of the current user's tree.

#include <string>
#include <vector>

#include "registry/change_list.h"

namespace hemu::testkit {

inline std::u16string describe(const RegistryChange& change) {
  std::u16string where = change.root == RegistryRoot::current_user ? u"HKCU:" : u"";
  where += change.key.text() + u"|" + change.name;
  switch (change.kind) {
    case RegistryChange::Kind::set_text:
      return u"set " + where + u" = " + change.text;
    case RegistryChange::Kind::set_integer: {
      std::u16string number;
      for (char digit : std::to_string(change.integer))
        number += static_cast<char16_t>(digit);
      return u"int " + where + u" = " + number;
    }
    case RegistryChange::Kind::delete_item:
      break;
  }
  return u"del " + where;
}

inline std::vector<std::u16string> describe(const ChangeList& changes) {
  std::vector<std::u16string> lines;
  for (const RegistryChange& change : changes)
    lines.push_back(describe(change));
  return lines;
}

}  // namespace hemu::testkit
