#pragma once
// The program's one window: its controls, made from a table, and its keyboard rules.

#include <windows.h>
// After windows.h: HDROP.
#include <shellapi.h>

#include <array>
#include <optional>
#include <string>

#include "app/controls.h"
#include "app/drop_target.h"
#include "base/win32_handles.h"

namespace hemu {

inline constexpr char kWindowClass[] = "Quorvanta";
inline constexpr int kWindowWidth = 429;
inline constexpr int kWindowHeight = 445;

// What the window reports to the program. Handlers must not throw.
class MainWindowEvents {
 public:
  virtual void on_click(Control button) noexcept = 0;
  // A file of the code page, not a folder, dropped where it stands in for that browse's pick.
  virtual void on_file_dropped(DropTarget target, const std::string& path) noexcept = 0;

 protected:
  ~MainWindowEvents() = default;
};

class MainWindow {
 public:
  MainWindow(HINSTANCE instance, MainWindowEvents& events) : instance_(instance), events_(events) {}
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;
  ~MainWindow() { destroy(); }

  // Makes the window, centred and with an empty caption, then its controls; false when the
  // window cannot be made.
  bool create();
  void show();
  // Applies the window's key rules to a message taken from the queue; true when it was used up.
  bool handle_key(const MSG& message);
  // Destroys what is left of the window, then its icons and window classes.
  void destroy();

  HWND handle() const { return window_; }
  HWND control(Control which) const { return controls_[static_cast<int>(which)]; }

 private:
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam,
                                    LPARAM lparam) noexcept;
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam);
  bool create_controls();
  void on_command(WPARAM wparam);
  void on_drop(HDROP drop);
  std::optional<Control> control_at(POINT point) const;
  void on_activate(WPARAM wparam);
  LRESULT on_static_colour(HDC dc, HWND control);
  void move_focus(bool backward);

  HINSTANCE instance_;
  MainWindowEvents& events_;
  HWND window_ = nullptr;
  std::array<HWND, kControlCount> controls_{};
  HWND last_focus_ = nullptr;
  bool class_registered_ = false;
  UniqueIcon large_icon_;
  UniqueIcon small_icon_;
};

}  // namespace hemu
