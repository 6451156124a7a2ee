#pragma once
// Shared helpers of the fault tests: the program driven through its window and its browse
// dialog, the files of the Windows folder it writes, and guards that put the file system back
// the way they found it on every path out of a test.

#include <windows.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "program_driver.h"

namespace hemu::testkit {

using Bytes = std::vector<std::uint8_t>;

// The main window's children in creation order.
enum Child {
  编辑框_程序路径 = 1,
  按钮1 = 2,
  编辑框_后缀名 = 5,
  按钮2 = 7,
  编辑框_图标路径 = 8,
  图片框 = 10,
  编辑框_文件类型 = 12,
  编辑框_关联名 = 14,
  按钮3 = 15,
  状态条1 = 16,
  kChildCount = 17
};

constexpr char kCaption[] = "禾木文件关联修改器 v1.0";
constexpr char kCopyFailedBox[] = "保存关联图标失败！请检查程序是否拥有相关权限";
constexpr char kWaiting[] = "等待用户输入";

std::string program_file();
std::string bound_program_file();

// "C:\windows\" as the program sees it.
std::string windows_folder();
// The folder of the running test program, with its trailing backslash.
std::string test_program_folder();

Bytes read_bytes(const std::string& path);
bool write_bytes(const std::string& path, const Bytes& bytes);
bool exists(const std::string& path);
// File names (not paths) of the folder matching the pattern, such as "Cache*.ico".
std::set<std::string> file_names(const std::string& folder, const std::string& pattern);

// A started program whose window has all its controls.
class Program {
 public:
  explicit Program(const std::string& file, const std::string& arguments = "");

  bool ready() const { return children_.size() == static_cast<std::size_t>(kChildCount); }
  testkit::DrivenProgram& driver() { return program_; }
  HWND child(Child which) const { return children_.at(which); }
  std::string status() const { return program_.status_text(child(状态条1), 1); }
  void set(Child field, const std::string& text) const { program_.set_text(child(field), text); }
  std::string text(Child field) const { return program_.text(child(field)); }

  bool running() const;
  // Alive and answering messages: neither crashed nor stuck in a handler.
  bool answers(DWORD timeout_ms = 5000) const;

  // Picks the file through the icon browse's open-file dialog. True when the dialog showed,
  // took the file, and the command came back to the message loop.
  bool icon_browse(const std::string& path);

  // Presses the associate button; returns its message box when one shows (null otherwise, once
  // the status reads `settled`).
  HWND press(const std::string& settled);

  // The preview box's pixels on the screen, all of its background colour or not.
  bool preview_is_empty() const;
  bool preview_shows_something() const;

 private:
  std::vector<COLORREF> preview_pixels() const;

  testkit::DrivenProgram program_;
  std::vector<HWND> children_;
};

// Moves a file or folder aside for the life of the guard and then back under its own name,
// first removing whatever took its place meanwhile (an empty folder or a file). Nothing is
// moved when the path did not exist.
class MovedAside {
 public:
  explicit MovedAside(const std::string& path);
  MovedAside(const MovedAside&) = delete;
  MovedAside& operator=(const MovedAside&) = delete;
  ~MovedAside();

  bool ok() const { return ok_; }
  const std::string& aside() const { return aside_; }

 private:
  std::string path_;
  std::string aside_;
  bool moved_ = false;
  bool ok_ = true;
};

// A folder that exists for the life of the guard; removed afterwards when the guard made it.
class FolderPresent {
 public:
  explicit FolderPresent(const std::string& path);
  FolderPresent(const FolderPresent&) = delete;
  FolderPresent& operator=(const FolderPresent&) = delete;
  ~FolderPresent();
  bool ok() const { return ok_; }

 private:
  std::string path_;
  bool made_ = false;
  bool ok_ = false;
};

// A file held open with no sharing, as another program writing it would; deleted on release.
class LockedFile {
 public:
  explicit LockedFile(const std::string& path);
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;
  ~LockedFile();
  bool ok() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  std::string path_;
  HANDLE handle_;
};

// Files made by the test; deleted when the list goes.
class ScratchFiles {
 public:
  ScratchFiles() = default;
  ScratchFiles(const ScratchFiles&) = delete;
  ScratchFiles& operator=(const ScratchFiles&) = delete;
  ~ScratchFiles();
  std::string add(const std::string& path);

 private:
  std::vector<std::string> paths_;
};

}  // namespace hemu::testkit
