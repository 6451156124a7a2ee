#pragma once
// The operations through which the commands reach the main window, and the names of its fields.
// The Win32 window implements them; tests drive the commands through a recording
// implementation.

#include <cstdint>
#include <string>
#include <vector>

namespace hemu {

// The window's title, also the title of every box the commands show.
inline constexpr char kCaption[] = "禾木文件关联修改器 v1.0";

// The five edit boxes the commands read and fill.
enum class Field {
  编辑框_程序路径,  // the program to open documents with; empty asks for a removal
  编辑框_后缀名,    // the "|"-separated extensions
  编辑框_图标路径,  // the exe, dll or ico to take the icon from
  编辑框_文件类型,  // the description of the file type
  编辑框_关联名,    // the class name; empty takes the extension text
};

// Message box styles the commands use (the values of the Win32 MB_ constants).
constexpr unsigned kStyleError = 16;  // MB_ICONERROR with one OK button
// A warning asked Yes or No, No the default (MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2).
constexpr unsigned kStyleYesNoWarning = 0x4 | 0x30 | 0x100;
// A question asked Yes, No or Cancel (MB_YESNOCANCEL | MB_ICONQUESTION).
constexpr unsigned kStyleYesNoCancel = 0x3 | 0x20;

// The buttons a box answers with (the values of the Win32 ID constants).
enum class Answer { ok = 1, cancel = 2, yes = 6, no = 7 };

class Toolkit {
 public:
  virtual ~Toolkit() = default;

  // The text the edit box shows now, as a fresh copy; the empty text when none.
  virtual std::string read_field(Field box) = 0;
  virtual void set_field(Field box, const std::string& text) = 0;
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
  // Shows a box like show_message_box and gives the button that closed it.
  virtual Answer ask(const std::string& text, unsigned style, const std::string& title) = 0;
  // Shows the fatal error box and ends the process with exit code -1, without the exit routine.
  [[noreturn]] virtual void fatal_error(const std::string& message, int code) = 0;
};

}  // namespace hemu
