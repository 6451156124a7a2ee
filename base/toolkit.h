#pragma once
// The operations through which the commands reach the main window. The Win32 window implements
// them; tests drive the commands through a recording implementation.

#include <cstdint>
#include <string>
#include <vector>

namespace hemu {

// The five edit boxes of the main window, named as in its layout.
enum class Field {
  编辑框_程序路径,
  编辑框_后缀名,
  编辑框_图标路径,
  编辑框_文件类型,
  编辑框_关联名
};

// Message box styles the commands use (the values of the Win32 MB_ constants).
constexpr unsigned kStyleError = 16;  // MB_ICONERROR with one OK button

class Toolkit {
 public:
  virtual ~Toolkit() = default;

  // The text the box shows now, as a fresh copy; the empty text when none.
  virtual std::string read_field(Field field) = 0;
  virtual void set_field(Field field, const std::string& text) = 0;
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
