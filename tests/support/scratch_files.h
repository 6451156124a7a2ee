#pragma once
// The folders the program writes, files read and written whole, and guards that put the file
// system back the way they found it on every way out of a test.

#include <windows.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace hemu::testkit {

using Bytes = std::vector<std::uint8_t>;

// "C:\windows\" as the program sees it, looked up here without the program's code.
std::string windows_folder();
// Where a browse writes its Cache*.ico files: the Windows folder's Temp.
std::string cache_folder();
// Where an association keeps its copy of the icon: the Windows folder's QVFileRel.
std::string store_folder();
// The folder of the running test program.
std::string test_program_folder();

// A Windows path for a file the build names with a host path.
std::string windows_path(const std::string& host_path);
// A text of the ANSI code page in UTF-16.
std::wstring wide(const std::string& ansi);

// The file's bytes; none when it cannot be read.
Bytes read_bytes(const std::string& path);
// Makes or replaces the file with the bytes.
bool write_bytes(const std::string& path, const Bytes& bytes);
// The same for bytes held as a text.
std::string read_file(const std::string& path);
bool write_file(const std::string& path, const std::string& bytes);
bool exists(const std::string& path);
// File names (not paths) in the folder (with its trailing backslash) matching the pattern, such
// as "Cache*.ico"; folders are left out.
std::set<std::string> file_names(const std::string& folder, const std::string& pattern);

// Files made by the test; deleted when the list goes.
class ScratchFiles {
 public:
  ScratchFiles() = default;
  ScratchFiles(const ScratchFiles&) = delete;
  ScratchFiles& operator=(const ScratchFiles&) = delete;
  ~ScratchFiles();
  // Returns the path, for use in place.
  std::string add(const std::string& path);
  // Makes an empty file under its wide name, which may hold characters outside the code page;
  // returns the path, or nothing when the file could not be made.
  std::wstring make_empty(const std::wstring& path);

 private:
  std::vector<std::string> paths_;
  std::vector<std::wstring> wide_paths_;
};

// A folder path of the test's own (without its trailing backslash): whatever the test made
// there goes, with everything in it and under any names, when the guard goes.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& path) : path_(path) {}
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder();
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The icon cache files that appear in the life of the guard. They go at its end, with the
// stored copies of the same names that were not there at its start.
class NewCacheFiles {
 public:
  NewCacheFiles();
  NewCacheFiles(const NewCacheFiles&) = delete;
  NewCacheFiles& operator=(const NewCacheFiles&) = delete;
  ~NewCacheFiles();
  std::set<std::string> names() const;

 private:
  std::set<std::string> cache_before_;
  std::set<std::string> store_before_;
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

// A new file held open with no sharing, as another program writing it would; deleted on
// release.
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

}  // namespace hemu::testkit
