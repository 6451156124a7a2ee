/*
 * Turns the outcome of a press into what the user sees. report_stop maps a stop reason to an error
 * box and a status line through refuse, which shows the box before it sets the status.
 * notify_shell tells the shell that associations changed, and raises a fatal error naming the
 * library and function when the notifier cannot bind them.
 */
#include "assoc/association.h"
#include "base/joined_text.h"

namespace hemu {

namespace {

constexpr char kBackupFailedBox[] = "保存注册表备份失败！请检查程序是否拥有相关权限";

// Why a key cannot go into a restore file, in the words of the box.
const char* reason_text(UnrecordableReason reason) {
  switch (reason) {
    case UnrecordableReason::line_break_in_key_name:
      return "名称中有换行";
    case UnrecordableReason::nul_in_key_name:
      return "名称中有空字符";
    case UnrecordableReason::key_name_too_long:
      return "名称太长";
    case UnrecordableReason::nul_in_value_name:
      return "有值的名称中有空字符";
    case UnrecordableReason::line_break_in_value_name:
      return "有值的名称中有换行";
    case UnrecordableReason::too_large:
      return "内容太多";
    case UnrecordableReason::root_deleted:
      break;
  }
  // root_deleted, and any value outside the listed cases, falls through to the text for the
  // registry root.
  return "它是注册表的根";
}

std::string shown_key(AssociationServices& s, const Unrecordable& key) {
  // A root key is shown by its root name alone, with no backslash after it.
  if (key.key.is_root())
    return s.text.narrow_for_display(root_name(key.root));
  return s.text.narrow_for_display(joined({root_name(key.root), u"\\"sv, key.key.text()}));
}

}  // namespace

void notify_shell(AssociationServices& s) {
  if (!s.shell.notify_associations_changed()) {
    s.toolkit.fatal_error(joined({"无法找到指定DLL库文件“"sv, s.shell.library_name(),
                                  "”中的输出命令“"sv, s.shell.function_name(), "”"sv}),
                          0);
  }
}

// True only when the press may go on. Each stop shows its box and status and then returns false.
bool report_stop(AssociationServices& s, const PressOutcome& outcome) {
  switch (outcome.stop) {
    case PressOutcome::Stop::none:
      return true;
    case PressOutcome::Stop::unrecordable:
      // Nothing the registry refused: the key is there, the restore file cannot name it.
      refuse(s,
             joined({"无法备份注册表项“"sv, shown_key(s, outcome.unrecordable), "”："sv,
                     reason_text(outcome.unrecordable.reason), "。未做任何修改"sv})
                 .c_str(),
             "无法备份注册表，未做修改");
      return false;
    case PressOutcome::Stop::not_saved:
      refuse(s, kBackupFailedBox, "保存注册表备份失败");
      return false;
  }
  // Reached only for a stop value outside the enumerators, which is treated as a stop.
  return false;
}

void show_status(AssociationServices& s, const char* text) {
  s.toolkit.set_status(text);
}

void show_error(AssociationServices& s, const char* box) {
  s.toolkit.show_message_box(box, kStyleError, kCaption);
}

void refuse(AssociationServices& s, const char* box, const char* status) {
  show_error(s, box);
  show_status(s, status);
}

}  // namespace hemu
