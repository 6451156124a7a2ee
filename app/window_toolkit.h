#pragma once
// The toolkit operations on the main window, its controls, its dialog and message boxes.

#include "app/main_window.h"
#include "app/open_file_dialog.h"
#include "base/toolkit.h"

namespace hemu {

// The program's end sequence for a fatal error: the exit routine dropped, then everything else
// released.
class FatalErrorEnd {
 public:
  virtual void end_without_exit_routine() = 0;

 protected:
  ~FatalErrorEnd() = default;
};

class WindowToolkit final : public Toolkit {
 public:
  WindowToolkit(MainWindow& window, FatalErrorEnd& fatal_error_end)
      : window_(window), fatal_error_end_(fatal_error_end) {}

  std::string read_field(Field box) override;
  void set_field(Field box, const std::string& text) override;
  void set_caption(const std::string& text) override;
  void set_status(const std::string& text) override;

  void set_dialog_title(const std::string& text) override { 通用对话框.title = text; }
  void set_dialog_filter(const std::string& text) override { 通用对话框.filter = text; }
  bool open_dialog() override { return 通用对话框.run(window_.handle()); }
  std::string dialog_file_name() override { return 通用对话框.file_name; }

  void set_picture(const std::vector<std::uint8_t>& bytes) override;
  void show_message_box(const std::string& text, unsigned style, const std::string& title) override;
  Answer ask(const std::string& text, unsigned style, const std::string& title) override;
  [[noreturn]] void fatal_error(const std::string& message, int code) override;

 private:
  MainWindow& window_;
  FatalErrorEnd& fatal_error_end_;
  // Both browse buttons share the one dialog object, so each starts where the last one ended.
  OpenFileDialog 通用对话框;
};

}  // namespace hemu
