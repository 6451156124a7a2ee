#include "app/program.h"

#include <ole2.h>

#include <exception>
#include <optional>

#include "app/exit_routine.h"
#include "app/main_window.h"
#include "app/press_icon_capture.h"
#include "app/typed_path_lookup.h"
#include "app/window_toolkit.h"
#include "assoc/association.h"
#include "assoc/win32_platform.h"
#include "base/win32_text_codec.h"
#include "icons/browse.h"
#include "icons/win32_icon_capture.h"
#include "registry/win32_registry_press.h"

namespace hemu {

namespace {

// OLE for the one thread, for as long as the program runs; uninitialised only when the
// initialisation took (a second one on the thread, S_FALSE, counts too and is undone too).
class OleSession {
 public:
  OleSession() : initialised_(SUCCEEDED(OleInitialize(nullptr))) {}
  OleSession(const OleSession&) = delete;
  OleSession& operator=(const OleSession&) = delete;
  ~OleSession() { end(); }
  void end() {
    if (initialised_)
      OleUninitialize();
    initialised_ = false;
  }

 private:
  bool initialised_;
};

class Program final : public MainWindowEvents, public FatalErrorEnd {
 public:
  Program(HINSTANCE instance, const ProgramParts& parts)
      : parts_(parts), window_(instance, *this), toolkit_(window_, *this) {}

  int run() {
    ole_.emplace();
    exit_routine_.set(parts_.exit_routine);
    if (!window_.create())
      toolkit_.fatal_error("载入启动窗口失败", 0);
    on_window_created();
    window_.show();

    int exit_code = 0;
    MSG message;
    BOOL got;
    while ((got = GetMessageA(&message, nullptr, 0, 0)) > 0) {
      if (window_.handle_key(message))
        continue;
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    if (got == 0)
      exit_code = static_cast<int>(message.wParam);
    end(true);
    return exit_code;
  }

  void on_file_dropped(DropTarget target, const std::string& path) noexcept override {
    try {
      BrowseServices browse{toolkit_, parts_.cached_icon_path, capture_};
      if (target == DropTarget::icon_file)
        use_icon_file(browse, path);
      else
        use_program_file(browse, path);
    } catch (const std::exception& error) {
      // As for a click: only a failed allocation can get here.
      toolkit_.fatal_error(error.what(), 0);
    }
  }

  void on_click(Control button) noexcept override {
    try {
      BrowseServices browse{toolkit_, parts_.cached_icon_path, capture_};
      switch (button) {
        case Control::按钮1:
          run_program_browse(browse);
          break;
        case Control::按钮2:
          run_icon_browse(browse);
          break;
        case Control::按钮3: {
          PressIconCapture press_capture(browse);
          AssociationServices services{toolkit_,     text_,        registry_,
                                       registry_,    survey_,      paths_,
                                       files_,       parts_.shell, parts_.cached_icon_path,
                                       press_capture};
          run_association_command(services);
          break;
        }
        default:
          break;
      }
    } catch (const std::exception& error) {
      // Only a failed allocation can get here; it must not unwind through the window.
      toolkit_.fatal_error(error.what(), 0);
    }
  }

 private:
  void on_window_created() { toolkit_.set_caption(kCaption); }

  void end_without_exit_routine() override { end(false); }

  // The end sequence: the exit routine (or its drop), the window with its icons and classes,
  // the shell library, OLE.
  void end(bool run_exit_routine) {
    if (run_exit_routine)
      exit_routine_.run_once();
    else
      exit_routine_.drop();
    window_.destroy();
    if (parts_.unload_shell)
      parts_.unload_shell();
    if (ole_)
      ole_->end();
  }

  const ProgramParts& parts_;
  ExitRoutineSlot exit_routine_;
  MainWindow window_;
  WindowToolkit toolkit_;
  Win32TextCodec text_;
  Win32RegistryPress registry_;
  Win32RegistryPress survey_;
  Win32PathLookup paths_;
  Win32FileSystem files_;
  Win32IconCapture capture_;
  std::optional<OleSession> ole_;
};

}  // namespace

int run_program(HINSTANCE instance, const ProgramParts& parts) {
  Program program(instance, parts);
  return program.run();
}

}  // namespace hemu
