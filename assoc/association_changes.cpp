#include "assoc/association_changes.h"

#include "base/joined_text.h"

namespace hemu {

namespace {

constexpr auto kClasses = RegistryRoot::classes;

// One change of the classes root added to the list; a change is made in one place, however
// many the list has.
void add_text(ChangeList& changes, const KeyPath& key, const char16_t* name,
              const std::u16string& text) {
  changes.push_back(RegistryChange::set_text(kClasses, key, name, text));
}

void add_deletion(ChangeList& changes, const KeyPath& key, std::u16string name) {
  changes.push_back(RegistryChange::delete_item(kClasses, key, std::move(name)));
}

// The class's keys that the association writes, named for deletion deepest first. Each is asked
// for alone: a key that still has subkeys of its own (another verb under Shell) stays.
void delete_class(ChangeList& changes, const KeyPath& class_key) {
  const KeyPath shell = class_key.child(u"Shell");
  add_deletion(changes, class_key, u"DefaultIcon");
  add_deletion(changes, shell.child(u"Open"), u"Command");
  add_deletion(changes, shell, u"Open");
  add_deletion(changes, class_key, u"Shell");
  add_deletion(changes, class_key.parent(), class_key.last_name());
}

}  // namespace

KeyPath extension_key(std::u16string_view extension) {
  return KeyPath::from_registry_path(joined({u"."sv, extension}));
}

std::u16string open_command(std::u16string_view program_path) {
  return joined({u"\""sv, program_path, u"\" \"%1\""sv});
}

ChangeList association_changes(const AssociationEntries& e) {
  ChangeList changes;
  changes.reserve(4 + e.extensions.size());
  add_text(changes, e.class_key, u"", e.description);
  changes.push_back(RegistryChange::set_integer(kClasses, e.class_key, u"EditFlags", 2));
  add_text(changes, e.class_key.child(u"Shell\\Open\\Command"), u"", e.open_command);
  add_text(changes, e.class_key.child(u"DefaultIcon"), u"", e.default_icon);
  for (const std::u16string& extension : e.extensions)
    add_text(changes, extension_key(extension), u"", e.class_name);
  return changes;
}

ChangeList removal_changes(const std::vector<std::u16string>& extensions, RegistryReader& reader) {
  ChangeList changes;
  for (const std::u16string& extension : extensions) {
    const KeyPath entry = extension_key(extension);
    const std::u16string class_name = reader.read_text(kClasses, entry, u"");
    if (const auto class_key = KeyPath::from_key_names(class_name))
      delete_class(changes, *class_key);
    add_text(changes, entry, u"", std::u16string());
  }
  return changes;
}

}  // namespace hemu
