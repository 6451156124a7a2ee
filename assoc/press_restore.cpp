/*
 * Runs a press's registry steps once against a PlanningRegistry, which reads real items but only
 * notes writes and deletions, and then saves that plan as the restore file.
 */
#include "assoc/association.h"
#include "assoc/planning_registry.h"

namespace hemu {

namespace {

constexpr char kBackupFailedBox[] = "保存注册表备份失败！请检查程序是否拥有相关权限";

}  // namespace

bool save_restore_file(AssociationServices& s, const std::function<void(RegistryItems&)>& steps) {
  PlanningRegistry planning(s.registry);
  steps(planning);
  if (s.restore.save(planning.plan()))
    return true;
  s.toolkit.show_message_box(kBackupFailedBox, kStyleError, kCaption);
  s.toolkit.set_status("保存注册表备份失败");
  return false;
}

}  // namespace hemu
