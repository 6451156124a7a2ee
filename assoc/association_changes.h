#pragma once
// The registry changes of the associate button's two roads, as data: the association's writes in
// their fixed order, and the removal's deletions and emptied entries, extension by extension.

#include <string>
#include <string_view>
#include <vector>

#include "registry/change_list.h"
#include "registry/registry_press.h"

namespace hemu {

struct AssociationEntries {
  KeyPath class_key;          // the class the extensions point at
  std::u16string class_name;  // as the extensions' entries name it
  std::u16string description;
  std::u16string open_command;
  std::u16string default_icon;             // the stored copy's path and ",0"
  std::vector<std::u16string> extensions;  // as the list splits them, each without its dot
};

// An extension's entry: the key named by a dot and the extension.
KeyPath extension_key(std::u16string_view extension);

// The open command: the program path and "%1", each in double quotes, one blank between.
std::u16string open_command(std::u16string_view program_path);

// The class's description, its EditFlags, its open command and its default icon, then each
// extension's entry, in list order.
ChangeList association_changes(const AssociationEntries& entries);

// For each extension in list order: the class its entry names now (read through `reader`) loses
// its DefaultIcon, Shell\Open\Command, Shell\Open and Shell keys and the class key itself, each
// alone and deepest first; then the entry is emptied. An entry that names no class, or a name
// with an empty key name in it, deletes nothing: such names would reach the top of the root.
// A class several extensions point at is asked for again for each: the first ask may have taken
// a value named like one of its keys (a value "DefaultIcon" of the class key), and the second
// then takes the key.
ChangeList removal_changes(const std::vector<std::u16string>& extensions, RegistryReader& reader);

}  // namespace hemu
