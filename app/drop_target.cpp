/*
 * Drops on the icon row, group box or preview pick the icon browse; any other control, or none,
 * picks the program browse.
 */
#include "app/drop_target.h"

namespace hemu {

DropTarget drop_target(std::optional<Control> landed_on) {
  if (!landed_on)
    return DropTarget::program_file;
  switch (*landed_on) {
    case Control::标签4:
    case Control::编辑框_图标路径:
    case Control::按钮2:
    case Control::分组框1:
    case Control::图片框:
      return DropTarget::icon_file;
    default:
      return DropTarget::program_file;
  }
}

}  // namespace hemu
