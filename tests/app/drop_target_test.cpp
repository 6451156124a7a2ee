// Which browse a dropped file stands in for, for every control of the window and the window
// itself.
#include "app/drop_target.h"

#include <gtest/gtest.h>

namespace hemu {
namespace {

TEST(DropTarget, TheIconRowAndThePreviewTakeTheIconBrowseEverythingElseTheProgramBrowse) {
  struct Case {
    // Empty when the drop lands on the window itself rather than on any control.
    std::optional<Control> landed_on;
    DropTarget expected;
  };
  constexpr DropTarget program = DropTarget::program_file, icon = DropTarget::icon_file;
  const Case cases[] = {
      {std::nullopt, program},
      {Control::标签1, program},
      {Control::编辑框_程序路径, program},
      {Control::按钮1, program},
      {Control::标签2, program},
      {Control::标签3, program},
      {Control::编辑框_后缀名, program},
      {Control::标签4, icon},
      {Control::按钮2, icon},
      {Control::编辑框_图标路径, icon},
      {Control::分组框1, icon},
      {Control::图片框, icon},
      {Control::标签5, program},
      {Control::编辑框_文件类型, program},
      {Control::标签6, program},
      {Control::编辑框_关联名, program},
      {Control::按钮3, program},
      {Control::状态条1, program},
  };
  // Only the row count is checked: a control added to the enum without a row here stops the build,
  // but a duplicated row in place of a missing one still compiles.
  static_assert(std::size(cases) == kControlCount + 1, "every control and the window");
  // A failure names its case by the control's enum value, or -1 for the window itself.
  for (const Case& c : cases)
    EXPECT_EQ(drop_target(c.landed_on), c.expected)
        << (c.landed_on ? static_cast<int>(*c.landed_on) : -1);
}

}  // namespace
}  // namespace hemu
