#pragma once
// The operations through which the commands reach the main window, and the names of its
// controls. The Win32 window implements them; tests drive the commands through a recording
// implementation.

#include <cstdint>
#include <string>
#include <vector>

namespace hemu {

// The window's title, also the title of every box the commands show.
inline constexpr char kCaption[] = "禾木文件关联修改器 v1.0";

// The window's controls in creation order, which is also the Tab order. The open-file dialog
// has no window and is no control: the toolkit keeps its state.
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

// Message box styles the commands use (the values of the Win32 MB_ constants).
constexpr unsigned kStyleError = 16;  // MB_ICONERROR with one OK button

class Toolkit {
 public:
  virtual ~Toolkit() = default;

  // The text the edit box shows now, as a fresh copy; the empty text when none.
  virtual std::string read_field(Control box) = 0;
  virtual void set_field(Control box, const std::string& text) = 0;
  virtual void set_caption(const std::string& text) = 0;
  // Part 1 of the status bar; part 0 keeps its label.
  virtual void set_status(const std::string& text) = 0;

  // The one open-file dialog object, shared by both browse buttons.
  virtual void set_dialog_title(const std::string& text) = 0;
  virtual void set_dialog_filter(const std::string& text) = 0;
  virtual bool open_dialog() = 0;
  virtual std::string dialog_file_name() = 0;

  virtual void set_picture(const std::vector<std::uint8_t>& bytes) = 0;

  virtual void show_message_box(const std::string& text, unsigned style,
                                const std::string& title) = 0;
  // Shows the fatal error box and ends the process with exit code -1, without the exit routine.
  [[noreturn]] virtual void fatal_error(const std::string& message, int code) = 0;
};

}  // namespace hemu
