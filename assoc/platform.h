#pragma once
// The file system, shell and icon capture services the association engine needs, as small
// interfaces so the engine can be driven from tests.

#include <optional>
#include <string>

namespace hemu {

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // The Windows directory with one trailing backslash; the empty text when it cannot be had.
  virtual std::string windows_folder() = 0;
  // Creates the last level of path; the result is not looked at by the callers.
  virtual void create_directory(const std::string& path) = 0;
  // Copies, replacing a file already at target.
  virtual bool copy_file(const std::string& source, const std::string& target) = 0;
};

class ShellNotifier {
 public:
  virtual ~ShellNotifier() = default;
  // Tells the shell that file associations changed. False when the shell function cannot be
  // bound; nothing is sent then.
  virtual bool notify_associations_changed() = 0;
  // The library and function the notifier binds by name, for the error message.
  virtual std::string library_name() const = 0;
  virtual std::string function_name() const = 0;
};

// Where typed paths lead.
class PathLookup {
 public:
  virtual ~PathLookup() = default;
  // The full path of the file a typed path names: a bare name ("notepad.exe") is looked for
  // where the shell looks when it runs an open command (App Paths, the system folders, PATH),
  // never in the program's current folder first; a relative path is taken from the current
  // folder. Nothing when no file is there.
  virtual std::optional<std::string> locate(const std::string& typed) = 0;
  // Whether two full paths name the same file, compared as the file system compares names.
  virtual bool same_file(const std::string& a, const std::string& b) = 0;
};

// The icon capture of the browse buttons, for a press made before any browse captured an icon
// (the user typed the paths, as the help text tells them to).
class IconCaptureStep {
 public:
  virtual ~IconCaptureStep() = default;
  // Captures the icon of source into a new icon cache file exactly as a browse would: the
  // cached icon path names the new file afterwards, whether or not anything could be written,
  // and the preview shows what was.
  virtual void capture(const std::string& source) = 0;
};

}  // namespace hemu
