#pragma once
// The toolkit operations on the main window, its controls, its dialog and message boxes.

#include <functional>

#include "app/main_window.h"
#include "app/open_file_dialog.h"
#include "base/toolkit.h"

namespace hemu {

class WindowToolkit final : public Toolkit {
 public:
  // end_without_exit_routine is the program's end sequence for a fatal error: the exit
  // routine dropped, then everything else released.
  WindowToolkit(MainWindow& window, std::function<void()> end_without_exit_routine)
      : window_(window), end_without_exit_routine_(std::move(end_without_exit_routine)) {}

  std::string read_field(Control box) override;
  void set_field(Control box, const std::string& text) override;
  void set_caption(const std::string& text) override;
  void set_status(const std::string& text) override;

  void set_dialog_title(const std::string& text) override { 通用对话框.title = text; }
  void set_dialog_filter(const std::string& text) override { 通用对话框.filter = text; }
  bool open_dialog() override { return 通用对话框.run(window_.handle()); }
  std::string dialog_file_name() override { return 通用对话框.file_name; }

  void set_picture(const std::vector<std::uint8_t>& bytes) override;
  void show_message_box(const std::string& text, unsigned style, const std::string& title) override;
  [[noreturn]] void fatal_error(const std::string& message, int code) override;

 private:
  MainWindow& window_;
  std::function<void()> end_without_exit_routine_;
  // Both browse buttons share the one dialog object, so each starts where the last one ended.
  OpenFileDialog 通用对话框;
};

}  // namespace hemu
