// The program's two endings, and an association that gets through: the program runs with its
// services bound by bound_program.cpp.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "program_driver.h"

namespace hemu {
namespace {

using testkit::DrivenProgram;
using testkit::wait_until;

// Indexes of the main window's children in creation order.
constexpr int k编辑框_程序路径 = 1;
constexpr int k编辑框_后缀名 = 5;
constexpr int k编辑框_文件类型 = 12;
constexpr int k编辑框_关联名 = 14;
constexpr int k按钮3 = 15;
constexpr int k状态条1 = 16;

std::string temp_folder() {
  char folder[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  return folder;
}

std::string unique_name(const char* stem) {
  return std::string(stem) + std::to_string(GetCurrentProcessId()) + "_" +
         std::to_string(GetTickCount());
}

bool file_exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string default_value(const std::string& path) {
  char value[512] = "";
  LONG size = sizeof(value);
  if (RegQueryValueA(HKEY_CLASSES_ROOT, path.c_str(), value, &size) != ERROR_SUCCESS)
    return "<missing>";
  return value;
}

DWORD edit_flags(const std::string& class_name) {
  HKEY key;
  DWORD value = 0, size = sizeof(value);
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, class_name.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return 0;
  RegQueryValueExA(key, "EditFlags", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  return value;
}

void delete_class(const std::string& class_name) {
  for (const char* key :
       {"\\DefaultIcon", "\\Shell\\Open\\Command", "\\Shell\\Open", "\\Shell", ""})
    RegDeleteKeyA(HKEY_CLASSES_ROOT, (class_name + key).c_str());
}

// An icon file in the temporary folder standing in for the last extraction, and a marker path
// for the exit routine; both removed at the end.
class BoundProgram : public ::testing::Test {
 protected:
  BoundProgram() {
    icon_path = temp_folder() + unique_name("HemuIcon") + ".ico";
    marker_path = temp_folder() + unique_name("HemuExit") + ".marker";
    if (std::FILE* icon = std::fopen(icon_path.c_str(), "wb")) {
      std::fputs("icon bytes", icon);
      std::fclose(icon);
    }
  }
  ~BoundProgram() override {
    DeleteFileA(icon_path.c_str());
    DeleteFileA(marker_path.c_str());
  }
  std::string arguments(const char* more = "") const {
    return "--icon \"" + icon_path + "\" --exit-marker \"" + marker_path + "\" " + more;
  }
  void fill_and_associate(DrivenProgram& program, const std::string& extension,
                          const std::string& class_name) {
    const std::vector<HWND> children = program.controls();
    ASSERT_GT(children.size(), static_cast<std::size_t>(k状态条1));
    program.set_text(children[k编辑框_程序路径], "C:\\windows\\notepad.exe");
    program.set_text(children[k编辑框_后缀名], extension);
    program.set_text(children[k编辑框_文件类型], "Hemu test document");
    program.set_text(children[k编辑框_关联名], class_name);
    PostMessageA(children[k按钮3], BM_CLICK, 0, 0);
  }

  std::string icon_path;
  std::string marker_path;
};

TEST_F(BoundProgram, AssociatesAndRunsTheExitRoutineOnClose) {
  const std::string extension = unique_name("hemuok");
  const std::string class_name = unique_name("HemuOkClass");
  DrivenProgram program(HEMU_BOUND_PROGRAM_FILE, arguments());
  ASSERT_TRUE(program.started());
  fill_and_associate(program, extension, class_name);
  HWND status = program.controls()[k状态条1];
  EXPECT_TRUE(wait_until([&] { return program.status_text(status, 1) == "文件关联完毕"; }))
      << program.status_text(status, 1);

  const std::string stored_copy =
      "C:\\windows\\QVFileRel\\" + icon_path.substr(icon_path.find_last_of('\\') + 1);
  EXPECT_EQ(default_value(class_name), "Hemu test document");
  EXPECT_EQ(edit_flags(class_name), 2u);
  EXPECT_EQ(default_value(class_name + "\\Shell\\Open\\Command"),
            "\"C:\\windows\\notepad.exe\" \"%1\"");
  EXPECT_EQ(default_value(class_name + "\\DefaultIcon"), stored_copy + ",0");
  EXPECT_EQ(default_value("." + extension), class_name);
  EXPECT_TRUE(file_exists(stored_copy));
  EXPECT_EQ(program.message_box(), nullptr);

  EXPECT_FALSE(file_exists(marker_path));
  PostMessageA(program.window(), WM_CLOSE, 0, 0);
  DWORD exit_code = 12345;
  ASSERT_TRUE(program.wait_for_exit(&exit_code));
  EXPECT_EQ(exit_code, 0u);
  EXPECT_TRUE(file_exists(marker_path));

  delete_class(class_name);
  RegDeleteKeyA(HKEY_CLASSES_ROOT, ("." + extension).c_str());
  DeleteFileA(stored_copy.c_str());
}

TEST_F(BoundProgram, UnbindableShellFunctionIsAFatalErrorWithoutTheExitRoutine) {
  const std::string extension = unique_name("hemufatal");
  const std::string class_name = unique_name("HemuFatalClass");
  DrivenProgram program(HEMU_BOUND_PROGRAM_FILE, arguments("--unbindable-shell"));
  ASSERT_TRUE(program.started());
  fill_and_associate(program, extension, class_name);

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
  EXPECT_FALSE(file_exists(marker_path));

  delete_class(class_name);
  RegDeleteKeyA(HKEY_CLASSES_ROOT, ("." + extension).c_str());
  DeleteFileA(
      ("C:\\windows\\QVFileRel\\" + icon_path.substr(icon_path.find_last_of('\\') + 1)).c_str());
}

}  // namespace
}  // namespace hemu
