#include "assoc/association.h"
#include "assoc/association_changes.h"
#include "assoc/press_questions.h"
#include "assoc/text_split.h"
#include "assoc/typed_path.h"
#include "base/gbk.h"
#include "base/icon_folders.h"
#include "base/joined_text.h"

namespace hemu {

namespace {

constexpr char kCopyFailedBox[] = "保存关联图标失败！请检查程序是否拥有相关权限";
constexpr char kRegistryFailedBox[] = "写入注册表失败！请检查程序是否拥有相关权限";
constexpr char kDeclined[] = "已取消，未做任何修改";

// The stored copy keeps the cache file's own name: the last piece of its path.
std::string stored_copy_name(const std::string& cached_icon_path) {
  const std::vector<std::string> pieces = split_text(cached_icon_path, '\\');
  return pieces.empty() ? std::string() : pieces.back();
}

// The files the fields name, looked up before anything is changed.
struct NamedFiles {
  std::string command_program;  // as the open command names it
  std::string icon_source;      // the file the association's icon comes from
};

// The program must be there, and so must a typed icon file; the icon comes from the icon path
// when one is typed, otherwise from the program. A bare program name stays bare in the command,
// as the shell looks it up itself; any other path goes in whole, so that it opens from anywhere.
std::optional<NamedFiles> look_up_named_files(AssociationServices& s,
                                              const std::string& program_field) {
  const std::string program = clean_typed_path(program_field);
  const auto located_program = s.paths.locate(program);
  if (!located_program) {
    refuse(s, joined({"找不到程序“"sv, program, "”"sv}).c_str(), "找不到程序");
    return std::nullopt;
  }
  NamedFiles named{is_bare_name(program) ? program : *located_program, *located_program};
  const std::string icon = clean_typed_path(s.toolkit.read_field(Field::编辑框_图标路径));
  if (!icon.empty()) {
    const auto located_icon = s.paths.locate(icon);
    if (!located_icon) {
      refuse(s, joined({"找不到图标文件“"sv, icon, "”"sv}).c_str(), "找不到图标文件");
      return std::nullopt;
    }
    named.icon_source = *located_icon;
  }
  return named;
}

// The icon associated is the one of the file the fields name: the last capture's when it came
// from that file (a browse or a drop, the fields left as they were), else a new capture from it,
// shown in the preview as a browse would show it.
void capture_named_icon(AssociationServices& s, const std::string& source) {
  if (s.cached_icon_path.has_value() && s.paths.same_file(s.cached_icon_path.source(), source))
    return;
  s.capture.capture(source);
}

// Copies the last captured icon into the store folder. Returns the stored copy path, or the
// empty text after reporting a failure. A cached icon path that names no file (the capture wrote
// nothing) fails at the copy; one without a name to give the copy fails without copying.
std::string store_icon(AssociationServices& s) {
  s.files.create_directory(joined({s.files.windows_folder(), kIconStoreFolder}));
  const std::string name = stored_copy_name(s.cached_icon_path.text());
  const std::string stored_path =
      joined({s.files.windows_folder(), kIconStoreFolder, "\\"sv, name});
  if (name.empty() || !s.files.copy_file(s.cached_icon_path.text(), stored_path)) {
    refuse(s, kCopyFailedBox, "保存关联图标失败");
    return std::string();
  }
  return stored_path;
}

std::vector<std::u16string> widen_each(AssociationServices& s,
                                       const std::vector<std::string>& members) {
  std::vector<std::u16string> wide;
  wide.reserve(members.size());
  for (const std::string& member : members)
    wide.push_back(s.text.widen(member));
  return wide;
}

// Reports what became of the association's changes: the class and entries first (the first
// `association_size` changes), then the per-user choices it was asked to clear.
void report_association(AssociationServices& s, const PressOutcome& outcome,
                        std::size_t association_size, UserChoices choices,
                        const std::vector<std::u16string>& chosen) {
  bool written = true;
  std::vector<std::u16string> kept_choices;
  for (std::size_t i = 0; i < outcome.results.size(); ++i) {
    if (outcome.results[i] != ChangeResult::failed)
      continue;
    if (i < association_size)
      written = false;
    else
      kept_choices.push_back(chosen.at(i - association_size));
  }
  if (!written) {
    refuse(s, kRegistryFailedBox, "写入注册表失败");
    return;
  }
  std::string names;
  for (const std::u16string& extension : choices == UserChoices::keep ? chosen : kept_choices) {
    if (!names.empty())
      names += "、";
    names += shown_extension(s.text, extension);
  }
  if (!kept_choices.empty()) {
    refuse(s,
           joined({"无法清除 "sv, names,
                   " 的默认打开程序选择，请在 Windows 设置的“默认应用”中修改。"sv})
               .c_str(),
           "文件关联完毕，但有默认程序选择未能清除");
  } else if (choices == UserChoices::keep) {
    show_status(s, joined({"文件关联完毕，但 "sv, names, " 仍按用户的选择打开"sv}).c_str());
  } else {
    show_status(s, "文件关联完毕");
  }
}

void associate(AssociationServices& s, const std::string& program_field,
               const std::string& extension_text, const std::vector<std::string>& extensions,
               const std::string& description, const std::string& association_name) {
  // A class name with an empty key name in it ("\", "\App", "App\", "A\\B") would put the class
  // entries at the top of the classes root, where every file type would see them.
  std::u16string class_name =
      s.text.widen(association_name.empty() ? extension_text : association_name);
  auto class_key = KeyPath::from_key_names(class_name);
  if (!class_key) {
    refuse(s, "关联名不能以“\\”开头或结尾，也不能含有相连的“\\”", "关联名有误");
    return;
  }
  const auto named = look_up_named_files(s, program_field);
  if (!named)
    return;

  std::vector<std::u16string> wide_extensions = widen_each(s, extensions);
  std::vector<std::u16string> chosen;
  const UserChoices choices = confirm_system_extensions(s, wide_extensions, false)
                                  ? ask_about_user_choices(s, wide_extensions, class_name, chosen)
                                  : UserChoices::cancel;
  if (choices == UserChoices::cancel) {
    s.reader.forget_reads();
    show_status(s, kDeclined);
    return;
  }

  capture_named_icon(s, named->icon_source);
  show_status(s, "正在保存文件图标...");
  const std::string stored_path = store_icon(s);
  if (stored_path.empty()) {
    s.reader.forget_reads();
    return;
  }

  show_status(s, "正在关联...");
  ChangeList changes = association_changes(
      {std::move(*class_key), std::move(class_name), s.text.widen(description),
       open_command(s.text.widen(named->command_program)),
       s.text.widen(joined({stored_path, ",0"sv})), std::move(wide_extensions)});
  const std::size_t association_size = changes.size();
  if (choices == UserChoices::clear)
    clear_user_choices(chosen, changes);
  const PressOutcome outcome = s.registry.apply(changes);
  if (!report_stop(s, outcome))
    return;
  // The shell hears of the change whatever became of the writes: some may have taken.
  report_association(s, outcome, association_size, choices, chosen);
  notify_shell(s);
}

}  // namespace

void run_association_command(AssociationServices& s) {
  if (s.toolkit.read_field(Field::编辑框_后缀名).empty()) {
    show_error(s, "你还没有填写后缀名");
    return;
  }
  const std::string program_path = s.toolkit.read_field(Field::编辑框_程序路径);
  const std::string extension_text = s.toolkit.read_field(Field::编辑框_后缀名);
  const std::string description = s.toolkit.read_field(Field::编辑框_文件类型);
  const std::string association_name = s.toolkit.read_field(Field::编辑框_关联名);

  // A list that ends in half a character has no last extension: the backslash put after it in
  // its entry's path would become that character's second byte.
  if (ends_in_half_character(extension_text)) {
    refuse(s, "后缀名的最后一个字不完整", "后缀名有误");
    return;
  }
  const std::vector<std::string> extensions = split_text(extension_text, '|');
  if (program_path.empty())
    remove_associations(s, extensions);
  else
    associate(s, program_path, extension_text, extensions, description, association_name);
}

void remove_associations(AssociationServices& s, const std::vector<std::string>& extensions) {
  show_status(s, "正在取消关联...");
  const std::vector<std::u16string> wide_extensions = widen_each(s, extensions);
  if (!confirm_system_extensions(s, wide_extensions, true) ||
      !confirm_shared_classes(s, wide_extensions)) {
    s.reader.forget_reads();
    show_status(s, kDeclined);
    return;
  }
  const PressOutcome outcome = s.registry.apply(removal_changes(wide_extensions, s.reader));
  if (!report_stop(s, outcome))
    return;
  if (outcome.all_done()) {
    show_status(s, "取消关联成功");
  } else {
    refuse(s, "取消关联失败！请检查程序是否拥有相关权限", "取消关联失败");
  }
  notify_shell(s);
}

}  // namespace hemu
