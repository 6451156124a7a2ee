#include "assoc/association.h"

#include "assoc/item_path.h"

namespace hemu {

namespace {

constexpr char kRemovalFailedBox[] = "取消关联失败！请检查程序是否拥有相关权限";

// The class's keys named for deletion, deepest first. Each is asked for as one key: a key that
// still has subkeys of its own (another verb under Shell) is refused by the registry and stays.
constexpr const char* kClassKeys[] = {"\\DefaultIcon", "\\Shell\\Open\\Command", "\\Shell\\Open",
                                      "\\Shell", ""};

// Deletes what the class's paths name. False when something named could not be deleted; a path
// that names nothing, and a key kept by its other subkeys, are what a removal expects.
bool delete_class(RegistryItems& registry, const std::string& class_name) {
  bool all_deleted = true;
  for (const char* key : kClassKeys) {
    if (registry.delete_item(kClassesRoot, "\\" + class_name + key) == Deletion::failed)
      all_deleted = false;
  }
  return all_deleted;
}

// Empties each extension's entry after deleting the class it points at. True when everything
// named went.
bool remove_each(RegistryItems& registry, const std::vector<std::string>& extensions) {
  bool all_removed = true;
  for (const std::string& extension : extensions) {
    // An extension that ends in half a character has no entry of its own: its backslash would
    // become that character's second byte and the path would name a value of the root itself.
    if (ends_in_half_character(extension)) {
      all_removed = false;
      continue;
    }
    const std::string extension_default = "." + extension + "\\";
    const std::string class_name = registry.read_text(kClassesRoot, extension_default);
    // An extension that points at no class, or at a name with an empty key name in it, would
    // name keys at the top of the classes root ("\Shell", "\" ...): those are never asked for.
    if (is_key_path(class_name) && !delete_class(registry, class_name))
      all_removed = false;
    if (!registry.write_text(kClassesRoot, extension_default, std::string()))
      all_removed = false;
  }
  return all_removed;
}

}  // namespace

void remove_associations(AssociationServices& s, const std::vector<std::string>& extensions) {
  s.toolkit.set_status("正在取消关联...");
  // The restore file keeps every class the extensions point at now, before the first deletion.
  if (!save_restore_file(s, [&](RegistryItems& planning) { remove_each(planning, extensions); }))
    return;
  bool all_removed = false;
  {
    RegistryBatch batch(s.registry);
    all_removed = remove_each(s.registry, extensions);
  }
  if (all_removed) {
    s.toolkit.set_status("取消关联成功");
  } else {
    s.toolkit.show_message_box(kRemovalFailedBox, kStyleError, kCaption);
    s.toolkit.set_status("取消关联失败");
  }
  notify_shell(s);
}

}  // namespace hemu
