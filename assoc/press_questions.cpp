/*
 * Builds the questions a press asks before it changes the registry, each as a box whose answer
 * decides whether the press goes on. Extensions and class names are compared after fold_ascii, so
 * two of them that differ only in letter case count as one. The shared-class and user-choice
 * checks look around through s.survey and let those reads go afterwards, while the reads whose
 * values are named in a box go through s.reader. Each list in a box is cut to kMostNamed names
 * followed by a count.
 */
#include "assoc/press_questions.h"

#include <algorithm>
#include <map>
#include <set>

#include "assoc/association_changes.h"
#include "base/joined_text.h"
#include "registry/restore_plan.h"

namespace hemu {

namespace {

constexpr std::u16string_view kSystemExtensions[] = {u"exe", u"com", u"bat", u"cmd", u"pif",
                                                     u"scr", u"lnk", u"msi", u"reg"};
// A box names this many extensions of a kind at most, then says how many more there are.
constexpr std::size_t kMostNamed = 5;

// Extensions are named with their dots; entries, which have theirs, as they are.
std::string named_list(AssociationServices& s, const std::vector<std::u16string>& names,
                       bool extensions) {
  std::string list;
  // Example: seven names give the first five, joined by 、, followed by " 等 7 个". The count is the
  // total, not the number left out.
  for (std::size_t i = 0; i < names.size() && i < kMostNamed; ++i) {
    if (i)
      list += "、";
    list += extensions ? shown_extension(s.text, names[i]) : s.text.narrow_for_display(names[i]);
  }
  if (names.size() > kMostNamed)
    list += joined({" 等 "sv, decimal(names.size()), " 个"sv});
  return list;
}

bool confirmed(AssociationServices& s, std::initializer_list<std::string_view> text) {
  return s.toolkit.ask(joined(text), kStyleYesNoWarning, kCaption) == Answer::yes;
}

constexpr std::string_view kGoOn = "\r\n确定要继续吗？";

}  // namespace

std::string shown_extension(const TextCodec& text, std::u16string_view extension) {
  return text.narrow_for_display(joined({u"."sv, extension}));
}

bool is_system_extension(std::u16string_view extension) {
  const std::u16string folded = fold_ascii(extension);
  return std::find(std::begin(kSystemExtensions), std::end(kSystemExtensions), folded) !=
         std::end(kSystemExtensions);
}

bool confirm_system_extensions(AssociationServices& s,
                               const std::vector<std::u16string>& extensions, bool removal) {
  std::vector<std::u16string> listed;
  bool reg = false;
  for (const std::u16string& extension : extensions) {
    if (is_system_extension(extension)) {
      listed.push_back(extension);
      // reg is tracked separately so that a removal can add that .reg backups will no longer
      // import by double click.
      reg = reg || fold_ascii(extension) == u"reg";
    }
  }
  if (listed.empty())
    return true;
  const std::string names = named_list(s, listed, true);
  if (!removal)
    return confirmed(
        s,
        {names, " 文件由 Windows 自己运行或打开。关联后，双击它们将只会用这个程序打开。"sv, kGoOn});
  return confirmed(s, {names, " 文件由 Windows 自己运行或打开。取消关联后，双击它们将无法打开。"sv,
                       reg ? "注册表备份文件（.reg）也将无法双击导入。"sv : ""sv, kGoOn});
}

// The survey's reads are let go on every way out: nothing of a look around is kept.
class SurveyScope {
 public:
  explicit SurveyScope(RegistryReader& survey) : survey_(survey) {}
  SurveyScope(const SurveyScope&) = delete;
  SurveyScope& operator=(const SurveyScope&) = delete;
  ~SurveyScope() { survey_.forget_reads(); }

 private:
  RegistryReader& survey_;
};

bool confirm_shared_classes(AssociationServices& s, const std::vector<std::u16string>& extensions) {
  const SurveyScope scope(s.survey);
  // The classes the removal would delete, by their folded names, that are there.
  struct Shared {
    std::u16string name;
    std::vector<std::u16string> others;
  };
  std::map<std::u16string, Shared> classes;
  std::set<std::u16string> looked_at;
  std::set<std::u16string> listed;
  for (const std::u16string& extension : extensions) {
    const KeyPath entry = extension_key(extension);
    // Every listed entry goes into listed even when it points at no class, so it is never counted
    // below as an outside user.
    listed.insert(fold_ascii(entry.text()));
    const std::u16string class_name = s.reader.read_text(RegistryRoot::classes, entry, u"");
    const auto class_key = KeyPath::from_key_names(class_name);
    // Skips a class name that is no key path, and a class already met in any letter case, so two
    // listed extensions pointing at one class give one entry.
    if (!class_key || !looked_at.insert(fold_ascii(class_name)).second)
      continue;
    // A class whose subkeys cannot be listed is taken as absent, and nothing is asked about it.
    if (s.survey.subkey_names(RegistryRoot::classes, *class_key))
      classes.emplace(fold_ascii(class_name), Shared{class_name, {}});
  }
  if (classes.empty())
    return true;

  // Every other extension's entry, looked at once.
  const auto top = s.survey.subkey_names(RegistryRoot::classes, KeyPath());
  // When the top of the root cannot be listed, no outside extension is found and nothing is asked.
  for (const std::u16string& name : top ? *top : std::vector<std::u16string>()) {
    // Only top-level names beginning with a dot are extension entries, and the listed ones are
    // left out here.
    if (name.empty() || name[0] != u'.' || listed.count(fold_ascii(name)))
      continue;
    const std::u16string points_at =
        s.survey.read_text(RegistryRoot::classes, KeyPath::from_registry_path(name), u"");
    const auto shared = classes.find(fold_ascii(points_at));
    if (shared != classes.end())
      shared->second.others.push_back(name);
  }

  std::string text;
  for (const auto& [folded, shared] : classes) {
    if (!shared.others.empty())
      text += joined({"要删除的类“"sv, s.text.narrow_for_display(shared.name), "”还被未列出的 "sv,
                      named_list(s, shared.others, false),
                      " 使用，删除后这些文件也将无法打开。\r\n"sv});
  }
  if (text.empty())
    return true;
  // Drops the final CR LF, because kGoOn begins with its own line break.
  text.erase(text.size() - 2);
  return confirmed(s, {text, kGoOn});
}

// The folder of per-extension settings where Windows keeps the user's choices.
KeyPath file_exts_key() {
  return KeyPath::from_registry_path(
      u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts");
}

KeyPath user_choice_key(std::u16string_view extension) {
  return file_exts_key().child(joined({u"."sv, extension, u"\\UserChoice"sv}));
}

UserChoices ask_about_user_choices(AssociationServices& s,
                                   const std::vector<std::u16string>& extensions,
                                   const std::u16string& class_name,
                                   std::vector<std::u16string>& chosen) {
  // Only extensions Windows keeps settings for can have a choice: the folder is looked at once,
  // rather than one key per listed extension.
  std::set<std::u16string> with_settings;
  // An unreadable FileExts folder leaves with_settings empty, so no extension is asked about.
  if (const auto names = s.survey.subkey_names(RegistryRoot::current_user, file_exts_key())) {
    for (const std::u16string& name : *names)
      with_settings.insert(fold_ascii(name));
  }
  // The folder listing is let go at once, and the ProgId reads below go through s.reader.
  s.survey.forget_reads();
  std::string lines;
  std::set<std::u16string> seen;
  for (const std::u16string& extension : extensions) {
    // Skips extensions that have no settings key, and repeats of one extension in any letter case.
    if (!with_settings.count(fold_ascii(joined({u"."sv, extension}))) ||
        !seen.insert(fold_ascii(extension)).second)
      continue;
    const std::u16string program =
        s.reader.read_text(RegistryRoot::current_user, user_choice_key(extension), u"ProgId");
    // No choice, or a choice that already names the class being associated, needs no question.
    if (program.empty() || fold_ascii(program) == fold_ascii(class_name))
      continue;
    chosen.push_back(extension);
    // chosen keeps every extension, but only the first kMostNamed get a line. For example, eight
    // extensions give five lines and then "等 8 个".
    if (chosen.size() <= kMostNamed)
      lines += joined({shown_extension(s.text, extension), "："sv,
                       s.text.narrow_for_display(program), "\r\n"sv});
  }
  if (chosen.empty())
    return UserChoices::none;
  if (chosen.size() > kMostNamed)
    lines += joined({"等 "sv, decimal(chosen.size()), " 个\r\n"sv});
  const Answer answer = s.toolkit.ask(
      joined({"以下后缀名在 Windows 中已选定了默认打开程序，这一选择优先于本次关联：\r\n"sv, lines,
              "是否一并清除这些选择？\r\n是：清除后关联　否：只关联　取消：不做任何修改"sv}),
      kStyleYesNoCancel, kCaption);
  if (answer == Answer::yes)
    return UserChoices::clear;
  // Any answer other than yes or no counts as cancel.
  return answer == Answer::no ? UserChoices::keep : UserChoices::cancel;
}

void clear_user_choices(const std::vector<std::u16string>& chosen, ChangeList& changes) {
  for (const std::u16string& extension : chosen) {
    const KeyPath choice = user_choice_key(extension);
    // Deletes the UserChoice key, named by its parent and its last name. The deletion is only
    // queued in changes, not done here.
    changes.push_back(RegistryChange::delete_item(RegistryRoot::current_user, choice.parent(),
                                                  choice.last_name()));
  }
}

}  // namespace hemu
