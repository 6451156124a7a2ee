#pragma once
// The names of the main window's controls. The commands know only the five fields (Field in
// base/toolkit.h); the window, its toolkit and the drop rule know every control.

namespace hemu {

// The window's controls in creation order, which is also the Tab order and the order of the
// control table (app/main_window.cpp). The open-file dialog has no window and is no control:
// the toolkit keeps its state.
enum class Control {
  标签1,            // "程序路径:"
  编辑框_程序路径,  // the program to open documents with; empty asks for a removal
  按钮1,            // "...": the program browse
  标签2,            // the blue help text
  标签3,            // "后缀名:"
  编辑框_后缀名,    // the "|"-separated extensions
  标签4,            // "图标路径:"
  按钮2,            // "...": the icon browse
  编辑框_图标路径,  // the exe, dll or ico to take the icon from
  分组框1,          // "图标预览", the frame around the preview
  图片框,           // the preview of the captured icon
  标签5,            // "文件类型:"
  编辑框_文件类型,  // the description of the file type
  标签6,            // "关联名:"
  编辑框_关联名,    // the class name; empty takes the extension text
  按钮3,            // "关联": the association command
  状态条1,          // "当前状态:" and the status text
};
inline constexpr int kControlCount = static_cast<int>(Control::状态条1) + 1;

}  // namespace hemu
