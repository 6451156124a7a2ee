#pragma once
// Which browse a file dropped on the window stands in for, by where it lands.

#include <optional>

#include "app/controls.h"

namespace hemu {

enum class DropTarget { program_file, icon_file };

// The icon row (its label, field and "..." button) and the preview take the icon browse's
// road; every other control, and the window around them, the program browse's. landed_on is
// the control under the drop point, none for the window itself.
DropTarget drop_target(std::optional<Control> landed_on);

}  // namespace hemu
