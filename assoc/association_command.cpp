#include "assoc/association.h"

#include "assoc/item_path.h"
#include "assoc/text_split.h"
#include "base/icon_folders.h"

namespace hemu {

namespace {

constexpr char kCopyFailedBox[] = "保存关联图标失败！请检查程序是否拥有相关权限";
constexpr char kRegistryFailedBox[] = "写入注册表失败！请检查程序是否拥有相关权限";

// The stored copy keeps the cache file's own name: the last piece of its path.
std::string stored_copy_name(const std::string& cached_icon_path) {
  const std::vector<std::string> pieces = split_text(cached_icon_path, '\\');
  return pieces.empty() ? std::string() : pieces.back();
}

void report_registry_failure(AssociationServices& s) {
  s.toolkit.show_message_box(kRegistryFailedBox, kStyleError, kCaption);
  s.toolkit.set_status("写入注册表失败");
}

// A press before any browse captured an icon takes it where the browse buttons would have: from
// the icon path when one is typed, otherwise from the program itself, as the help text promises.
// After a browse the icon it captured is the one associated, whatever the fields say now.
void capture_icon_when_none(AssociationServices& s, const std::string& program_path) {
  if (s.cached_icon_path.has_value())
    return;
  const std::string icon_path = s.toolkit.read_field(Control::编辑框_图标路径);
  s.capture.capture(icon_path.empty() ? program_path : icon_path);
}

// Copies the last captured icon into the store folder. Returns the stored copy path, or the
// empty text after reporting a failure. A cached icon path that names no file (the capture wrote
// nothing) fails at the copy; one without a name to give the copy fails without copying.
std::string store_icon(AssociationServices& s) {
  s.files.create_directory(s.files.windows_folder() + kIconStoreFolder);
  const std::string name = stored_copy_name(s.cached_icon_path.text());
  const std::string stored_path = s.files.windows_folder() + kIconStoreFolder + "\\" + name;
  if (name.empty() || !s.files.copy_file(s.cached_icon_path.text(), stored_path)) {
    s.toolkit.show_message_box(kCopyFailedBox, kStyleError, kCaption);
    s.toolkit.set_status("保存关联图标失败");
    return std::string();
  }
  return stored_path;
}

// The entries of one association; the stored copy path is known once the icon is stored.
struct Entries {
  std::string class_name;
  std::string description;
  std::string program_path;
  std::string stored_path;
  std::vector<std::string> extensions;
};

// Writes the class entries and one entry per extension, each whatever became of the ones before
// it. True when every write took.
bool write_association(RegistryItems& registry, const Entries& e) {
  bool all_written = registry.write_text(kClassesRoot, e.class_name + "\\", e.description);
  all_written &= registry.write_integer(kClassesRoot, e.class_name + "\\EditFlags", 2);
  all_written &= registry.write_text(kClassesRoot, e.class_name + "\\Shell\\Open\\Command\\",
                                     open_command(e.program_path));
  all_written &=
      registry.write_text(kClassesRoot, e.class_name + "\\DefaultIcon\\", e.stored_path + ",0");
  for (const std::string& extension : e.extensions)
    all_written &= registry.write_text(kClassesRoot, "." + extension + "\\", e.class_name);
  return all_written;
}

}  // namespace

std::string open_command(const std::string& program_path) {
  return "\"" + program_path + "\" \"%1\"";
}

void notify_shell(AssociationServices& s) {
  if (!s.shell.notify_associations_changed()) {
    s.toolkit.fatal_error("无法找到指定DLL库文件“" + s.shell.library_name() + "”中的输出命令“" +
                              s.shell.function_name() + "”",
                          0);
  }
}

void run_association_command(AssociationServices& s) {
  if (s.toolkit.read_field(Control::编辑框_后缀名).empty()) {
    s.toolkit.show_message_box("你还没有填写后缀名", kStyleError, kCaption);
    return;
  }
  const std::string program_path = s.toolkit.read_field(Control::编辑框_程序路径);
  const std::string extension_text = s.toolkit.read_field(Control::编辑框_后缀名);
  const std::string description = s.toolkit.read_field(Control::编辑框_文件类型);
  const std::string association_name = s.toolkit.read_field(Control::编辑框_关联名);
  const std::vector<std::string> extensions = split_text(extension_text, '|');

  if (program_path.empty()) {
    remove_associations(s, extensions);
    return;
  }

  // Validate: a class name with an empty key name in it ("\", "\App", "App\", "A\\B") would
  // put the class entries at the top of the classes root, and so would an extension list that
  // ends in half a character (the entry's backslash would become that character's second byte).
  // Such a press is refused before anything is written.
  const std::string& class_name = association_name.empty() ? extension_text : association_name;
  if (!is_key_path(class_name) || ends_in_half_character(extension_text)) {
    report_registry_failure(s);
    return;
  }

  // Keep what the writes will change, before anything else happens: a press whose restore file
  // cannot be saved changes nothing at all.
  Entries entries{class_name, description, program_path, std::string(), extensions};
  if (!save_restore_file(s, [&](RegistryItems& planning) { write_association(planning, entries); }))
    return;

  // Store the icon.
  capture_icon_when_none(s, program_path);
  s.toolkit.set_status("正在保存文件图标...");
  entries.stored_path = store_icon(s);
  if (entries.stored_path.empty())
    return;

  // Write, and tell the shell whatever became of the writes: some may have taken.
  s.toolkit.set_status("正在关联...");
  bool all_written = false;
  {
    RegistryBatch batch(s.registry);
    all_written = write_association(s.registry, entries);
  }
  if (all_written)
    s.toolkit.set_status("文件关联完毕");
  else
    report_registry_failure(s);
  notify_shell(s);
}

}  // namespace hemu
