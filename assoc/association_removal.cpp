#include "assoc/association.h"

namespace hemu {

namespace {

// The class's keys named for deletion, deepest first. Each is asked for as one key: a key that
// still has subkeys of its own (another verb under Shell) is refused by the registry and stays.
constexpr const char* kClassKeys[] = {"\\DefaultIcon", "\\Shell\\Open\\Command", "\\Shell\\Open",
                                      "\\Shell", ""};

// An extension that points at no class (or at a name made only of backslashes) would name keys
// at the top of the classes root ("\\Shell", "\" ...): those are never asked for.
bool names_a_class(const std::string& class_name) {
  return class_name.find_first_not_of('\\') != std::string::npos;
}

}  // namespace

void remove_associations(AssociationServices& s, const std::vector<std::string>& extensions) {
  s.toolkit.set_status("正在取消关联...");
  for (const std::string& extension : extensions) {
    const std::string extension_default = "." + extension + "\\";
    const std::string class_name = s.registry.read_text(kClassesRoot, extension_default);
    if (names_a_class(class_name)) {
      for (const char* key : kClassKeys) {
        s.registry.delete_item(kClassesRoot, "\\" + class_name + key);
      }
    }
    s.registry.write_text(kClassesRoot, extension_default, std::string());
  }
  s.toolkit.set_status("取消关联成功");
  notify_shell(s);
}

}  // namespace hemu
