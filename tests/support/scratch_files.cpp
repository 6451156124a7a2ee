/*
 * File system helpers for tests: folders found from the Windows directory and from the test
 * program, whole-file reads and writes, and ANSI to UTF-16 conversion. The guard classes record
 * what they found or did when constructed and undo only that in their destructors: files and
 * folders they made, icon cache files that appeared during their life, a file moved aside, and a
 * file held open with no sharing. The cache guard compares folder listings taken at construction
 * with later ones to decide which files are new.
 */
#include "scratch_files.h"

#include <fstream>
#include <iterator>

namespace hemu::testkit {

namespace {

std::string parent_of(const std::string& path) {
  // The trailing backslash is kept; a path with no backslash gives an empty string, because npos +
  // 1 is 0.
  return path.substr(0, path.find_last_of('\\') + 1);
}

bool is_folder(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Deletes the folder with everything in it, names outside the code page too.
void delete_folder(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  // Example: for C:\a the search is C:\a\*; each subfolder is emptied recursively before the
  // folder itself is removed.
  const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName, path = folder + L"\\" + name;
      if (name == L"." || name == L"..")
        continue;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        delete_folder(path);
      } else {
        // The attributes are reset to normal first, because DeleteFileW refuses a read-only file.
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  // The removal fails without a report when something inside could not be deleted.
  RemoveDirectoryW(folder.c_str());
}

}  // namespace

std::string windows_folder() {
  char buffer[MAX_PATH] = "";
  const UINT length = GetWindowsDirectoryA(buffer, MAX_PATH);
  // A result of MAX_PATH or more means the buffer was too small; the folder then falls back to
  // empty and ends up as a lone backslash.
  std::string folder(buffer, length < MAX_PATH ? length : 0);
  if (folder.empty() || folder.back() != '\\')
    folder += '\\';
  return folder;
}

std::string cache_folder() {
  return windows_folder() + "Temp\\";
}

std::string store_folder() {
  return windows_folder() + "QVFileRel\\";
}

std::string test_program_folder() {
  char path[MAX_PATH] = "";
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  // A path cut short at MAX_PATH gives an empty string, and parent_of then returns an empty
  // folder.
  return parent_of(std::string(path, length < MAX_PATH ? length : 0));
}

// Example: /tmp/x becomes Z:\tmp\x, while a relative path only has its slashes turned.
std::string windows_path(const std::string& host_path) {
  std::string path = host_path;
  for (char& c : path)
    if (c == '/')
      c = '\\';
  // Wine maps the host's root directory to drive Z:.
  return path.size() > 0 && path[0] == '\\' ? "Z:" + path : path;
}

std::wstring wide(const std::string& ansi) {
  // A length of -1 makes the count include the NUL, which is cut off after the second call: "ab"
  // counts 3 and returns 2 units.
  const int length = MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, nullptr, 0);
  if (length <= 0)
    return std::wstring();
  std::wstring text(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, text.data(), length);
  text.resize(static_cast<std::size_t>(length - 1));
  return text;
}

Bytes read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened reads as empty, just like an empty file.
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool write_bytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // False when the file could not be created or the write failed.
  return static_cast<bool>(out);
}

std::string read_file(const std::string& path) {
  const Bytes bytes = read_bytes(path);
  return std::string(bytes.begin(), bytes.end());
}

bool write_file(const std::string& path, const std::string& bytes) {
  return write_bytes(path, Bytes(bytes.begin(), bytes.end()));
}

bool exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::set<std::string> file_names(const std::string& folder, const std::string& pattern) {
  std::set<std::string> names;
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA((folder + pattern).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE)
    return names;
  do {
    // Folders are skipped, and the names come back as the ANSI find functions spell them.
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      names.insert(found.cFileName);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

ScratchFiles::~ScratchFiles() {
  // Files added by ANSI path and files made by wide path are each deleted through the matching
  // function; a file already gone is ignored.
  for (const std::string& path : paths_)
    DeleteFileA(path.c_str());
  for (const std::wstring& path : wide_paths_)
    DeleteFileW(path.c_str());
}

std::string ScratchFiles::add(const std::string& path) {
  paths_.push_back(path);
  return path;
}

std::wstring ScratchFiles::make_empty(const std::wstring& path) {
  // CREATE_ALWAYS empties an existing file; the path is recorded only when creation succeeded, and
  // an empty string signals failure.
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return std::wstring();
  CloseHandle(file);
  wide_paths_.push_back(path);
  return path;
}

ScratchFolder::~ScratchFolder() {
  // The ANSI path is converted to wide so the recursive delete also reaches names outside the code
  // page.
  delete_folder(wide(path_));
}

// The names present in both folders at construction are recorded; only files that appear later
// count as new.
NewCacheFiles::NewCacheFiles()
    : cache_before_(file_names(cache_folder(), "Cache*.ico")),
      store_before_(file_names(store_folder(), "Cache*.ico")) {}

NewCacheFiles::~NewCacheFiles() {
  // A new cache file is deleted from the cache folder, and from the store folder too unless a file
  // of that name was there at construction.
  for (const std::string& name : names()) {
    DeleteFileA((cache_folder() + name).c_str());
    if (!store_before_.count(name))
      DeleteFileA((store_folder() + name).c_str());
  }
}

std::set<std::string> NewCacheFiles::names() const {
  std::set<std::string> added;
  for (const std::string& name : file_names(cache_folder(), "Cache*.ico"))
    if (!cache_before_.count(name))
      added.insert(name);
  return added;
}

MovedAside::MovedAside(const std::string& path) : path_(path), aside_(path + ".hemu-test-aside") {
  // A run killed inside the guard left its aside copy behind: put it back first.
  if (!exists(path_) && exists(aside_))
    MoveFileA(aside_.c_str(), path_.c_str());
  if (!exists(path_))
    return;
  // Back under its own spelling: the file system may keep the case it was made with.
  WIN32_FIND_DATAA found;
  // FindFirstFileA on the exact path returns the stored spelling in cFileName, which replaces the
  // path's last part.
  const HANDLE search = FindFirstFileA(path_.c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    path_ = parent_of(path_) + found.cFileName;
    FindClose(search);
  }
  // The move is skipped when an aside copy already exists, and then moved_ and ok_ are both false,
  // so the destructor does nothing.
  moved_ = !exists(aside_) && MoveFileA(path_.c_str(), aside_.c_str());
  ok_ = moved_;
}

MovedAside::~MovedAside() {
  if (!moved_)
    return;
  // Whatever the test left at the path is removed, a folder only if it is empty, so that the
  // original can move back.
  if (is_folder(path_))
    RemoveDirectoryA(path_.c_str());
  else if (exists(path_))
    DeleteFileA(path_.c_str());
  MoveFileA(aside_.c_str(), path_.c_str());
}

FolderPresent::FolderPresent(const std::string& path) : path_(path) {
  if (is_folder(path_)) {
    ok_ = true;
    return;
  }
  // Only a folder this guard created is removed later; a folder that was already there is left
  // alone.
  made_ = ok_ = CreateDirectoryA(path_.c_str(), nullptr) != 0;
}

FolderPresent::~FolderPresent() {
  if (made_)
    RemoveDirectoryA(path_.c_str());
}

// CREATE_NEW fails on an existing file and leaves the handle invalid, so the destructor neither
// closes nor deletes that file; share mode 0 makes every other open of a created file fail while
// the guard lives.
LockedFile::LockedFile(const std::string& path)
    : path_(path),
      handle_(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                          FILE_ATTRIBUTE_NORMAL, nullptr)) {}

LockedFile::~LockedFile() {
  if (handle_ == INVALID_HANDLE_VALUE)
    return;
  CloseHandle(handle_);
  DeleteFileA(path_.c_str());
}

}  // namespace hemu::testkit
