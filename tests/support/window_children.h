#pragma once
// The main window's children in creation order, which is also the Tab order, as the tests that
// drive the program from outside find them. The program keeps its own list: a change of order
// there shows up as a failing test rather than being followed silently.

namespace hemu::testkit {

enum Child {
  标签1,
  编辑框_程序路径,
  按钮1,
  标签2,
  标签3,
  编辑框_后缀名,
  标签4,
  按钮2,
  编辑框_图标路径,
  分组框1,
  图片框,
  标签5,
  编辑框_文件类型,
  标签6,
  编辑框_关联名,
  按钮3,
  状态条1,
  kChildCount
};

}  // namespace hemu::testkit
