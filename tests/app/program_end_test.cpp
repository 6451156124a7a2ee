// The program's two endings, and an association that gets through: the program runs with its
// services bound by bound_program.cpp.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "program_driver.h"
#include "program_texts.h"
#include "registry_scratch.h"
#include "scratch_files.h"

namespace hemu {
namespace {

using namespace testkit;  // the driver, the window's children by name, the texts

// An icon file standing in for the last extraction, and a marker path for the exit routine.
// They, the icon's stored copy and the keys of the association go at the end, after the
// program.
class BoundProgram : public ::testing::Test {
 protected:
  BoundProgram() {
    const std::string icon_name = scratch_name("HemuIcon") + ".ico";
    icon_path = files.add(cache_folder() + icon_name);
    stored_copy = files.add(store_folder() + icon_name);
    marker_path = files.add(cache_folder() + scratch_name("HemuExit") + ".marker");
    write_bytes(icon_path, Bytes{'i', 'c', 'o', 'n'});
    extension = keys.add("." + scratch_name("hemuend")).substr(1);
    class_name = keys.add(scratch_name("HemuEndClass"));
  }
  std::string arguments(const char* more = "") const {
    // As after a browse of the program the test then types: the press uses that capture.
    return "--icon \"" + icon_path + "\" \"C:\\windows\\notepad.exe\" --exit-marker \"" +
           marker_path + "\" " + more;
  }
  void fill_and_associate(const DrivenProgram& program) {
    program.set_field(编辑框_程序路径, "C:\\windows\\notepad.exe");
    program.set_field(编辑框_后缀名, extension);
    program.set_field(编辑框_文件类型, "Hemu test document");
    program.set_field(编辑框_关联名, class_name);
    program.click(按钮3);
  }

  ScratchFiles files;
  ScratchKeys keys;
  std::string icon_path, stored_copy, marker_path, extension, class_name;
};

TEST_F(BoundProgram, AssociatesAndRunsTheExitRoutineOnClose) {
  DrivenProgram program(HEMU_BOUND_PROGRAM_FILE, arguments());
  ASSERT_TRUE(program.ready());
  fill_and_associate(program);
  EXPECT_TRUE(wait_until([&] { return program.status() == kAssociated; })) << program.status();

  EXPECT_EQ(text_value(class_name), "Hemu test document");
  EXPECT_EQ(raw_value(class_name, "EditFlags"), (RegistryValue{REG_DWORD, {2, 0, 0, 0}}));
  EXPECT_EQ(text_value(class_name + "\\Shell\\Open\\Command"),
            "\"C:\\windows\\notepad.exe\" \"%1\"");
  EXPECT_EQ(text_value(class_name + "\\DefaultIcon"), stored_copy + ",0");
  EXPECT_EQ(text_value("." + extension), class_name);
  EXPECT_EQ(read_bytes(stored_copy), read_bytes(icon_path));
  EXPECT_EQ(program.message_box(), nullptr);

  EXPECT_FALSE(exists(marker_path));
  PostMessageA(program.window(), WM_CLOSE, 0, 0);
  DWORD exit_code = 12345;
  ASSERT_TRUE(program.wait_for_exit(&exit_code));
  EXPECT_EQ(exit_code, 0u);
  EXPECT_TRUE(exists(marker_path));
}

TEST_F(BoundProgram, UnbindableShellFunctionIsAFatalErrorWithoutTheExitRoutine) {
  DrivenProgram program(HEMU_BOUND_PROGRAM_FILE, arguments("--unbindable-shell"));
  ASSERT_TRUE(program.ready());
  fill_and_associate(program);

  HWND box = program.wait_for_message_box();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(program.text(box), "错误");
  EXPECT_EQ(
      DrivenProgram::message_box_text(box),
      "运行时出错!\r\n\r\n错误信息：无法找到指定DLL库文件“shell32”中的输出命令“SHChangeNotify”"
      "\r\n");
  // Not task-modal: the main window still takes input while the box is up.
  EXPECT_TRUE(IsWindowEnabled(program.window()));
  DrivenProgram::dismiss(box);
  DWORD exit_code = 0;
  ASSERT_TRUE(program.wait_for_exit(&exit_code));
  EXPECT_EQ(exit_code, 0xFFFFFFFFu);
  EXPECT_FALSE(exists(marker_path));
}

}  // namespace
}  // namespace hemu
