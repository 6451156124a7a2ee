/*
 * Shared helpers for the fault tests: the program and folder paths, whole-file reads and writes,
 * listings of plain files, a driver for the real program's window, and guards whose destructors
 * undo what their constructors changed. Program waits at construction until its controls are read.
 * icon_browse and press click a button and then poll until the program has settled. The preview
 * checks copy the screen under the picture control and compare each pixel with the button-face
 * colour. MovedAside, FolderPresent and LockedFile restore or remove only what they changed
 * themselves.
 */
#include "fault_support.h"

#include <fstream>
#include <iterator>

namespace hemu::testkit {

namespace {

constexpr int kFileNameBox = 0x47C;
constexpr char kIconDialogTitle[] = "请选择图标路径:";

// Keeps the trailing backslash, so "C:\a\b.exe" gives "C:\a\". A path with no backslash gives an
// empty string, because npos + 1 wraps to 0.
std::string parent_of(const std::string& path) {
  return path.substr(0, path.find_last_of('\\') + 1);
}

bool is_folder(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

std::string program_file() {
  return HEMU_PROGRAM_FILE;
}

std::string bound_program_file() {
  return HEMU_BOUND_PROGRAM_FILE;
}

std::string windows_folder() {
  char buffer[MAX_PATH] = "";
  const UINT length = GetWindowsDirectoryA(buffer, MAX_PATH);
  // A failed call returns 0, and a buffer that is too small returns MAX_PATH or more. Either way
  // the folder starts empty and ends up as a lone "\".
  std::string folder(buffer, length < MAX_PATH ? length : 0);
  if (folder.empty() || folder.back() != '\\')
    folder += '\\';
  return folder;
}

std::string test_program_folder() {
  char path[MAX_PATH] = "";
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  return parent_of(std::string(path, length));
}

Bytes read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives empty bytes, as both iterators are then at the end.
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool write_bytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // True only if the file opened and every byte was written.
  return static_cast<bool>(out);
}

bool exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The pattern is appended as it stands, so the folder must end in a backslash. Folders are
// skipped, and no match gives an empty set.
std::set<std::string> file_names(const std::string& folder, const std::string& pattern) {
  std::set<std::string> names;
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA((folder + pattern).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE)
    return names;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      names.insert(found.cFileName);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

Program::Program(const std::string& file, const std::string& arguments)
    : program_(file, arguments) {
  if (!program_.started())
    return;
  testkit::wait_until([&] {
    // The controls are read again on each try, so ones the program creates late still count.
    children_ = program_.controls();
    return ready();
  });
}

bool Program::running() const {
  const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, program_.process_id());
  if (!process)
    return false;
  // With a zero wait, WAIT_TIMEOUT means the process handle is not yet signalled, so the process
  // is still alive.
  const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return running;
}

bool Program::answers(DWORD timeout_ms) const {
  DWORD_PTR result = 0;
  // SMTO_ABORTIFHUNG makes a hung window fail at once instead of using up the whole timeout.
  return running() && SendMessageTimeoutA(program_.window(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG,
                                          timeout_ms, &result) != 0;
}

bool Program::icon_browse(const std::string& path) {
  // Emptied first, so that the chosen path showing there proves this browse ran.
  set(编辑框_图标路径, "");
  // Posted rather than sent: a sent click would block here until the program's modal open-file
  // dialog closes.
  PostMessageA(child(按钮2), BM_CLICK, 0, 0);
  HWND dialog = nullptr, name_box = nullptr;
  if (!testkit::wait_until([&] {
        dialog = testkit::find_top_level_window(program_.process_id(), "#32770", kIconDialogTitle);
        name_box = dialog ? GetDlgItem(dialog, kFileNameBox) : nullptr;
        return name_box != nullptr;
      }))
    return false;
  program_.set_text(name_box, path);
  PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  // The dialog may close or only hide. Either one means the OK was taken.
  if (!testkit::wait_until([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }))
    return false;
  // The field is filled before the capture and the status set last; the program answers the
  // reads only between handlers, so both together mean the whole command has run. Reads are
  // only tried once the program answers at all: one that crashed may sit frozen under Wine's
  // debugger, and each read of it would wait out its own time limit.
  bool gone = false;
  // A process that has ended stops the wait at once, and the trailing !gone turns that into a
  // failure.
  return testkit::wait_until([&] {
           gone = !running();
           return gone || (answers(500) && text(编辑框_图标路径) == path && status() == kWaiting);
         }) &&
         !gone;
}

HWND Program::press(const std::string& settled) {
  PostMessageA(child(按钮3), BM_CLICK, 0, 0);
  HWND box = nullptr;
  // The box is returned if one shows, otherwise null once the status reaches `settled`. A wait
  // that times out also returns null.
  testkit::wait_until([&] {
    box = program_.message_box();
    return box != nullptr || status() == settled;
  });
  return box;
}

std::vector<COLORREF> Program::preview_pixels() const {
  RECT rect;
  GetWindowRect(child(图片框), &rect);
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  std::vector<COLORREF> pixels;
  if (width <= 0 || height <= 0)
    return pixels;
  BITMAPINFO info{};
  // The negative height gives a top-down bitmap, so pixel 0 is the top-left corner. Each 32-bit
  // pixel reads as 0x00RRGGBB.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
  // Makes sure the BitBlt has finished before the bitmap's bits are read.
  GdiFlush();
  const auto* raw = static_cast<const DWORD*>(bits);
  for (int i = 0; i < width * height; ++i)
    pixels.push_back(RGB(raw[i] >> 16 & 0xFF, raw[i] >> 8 & 0xFF, raw[i] & 0xFF));
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixels;
}

bool Program::preview_is_empty() const {
  const COLORREF background = GetSysColor(COLOR_BTNFACE);
  const std::vector<COLORREF> pixels = preview_pixels();
  for (COLORREF pixel : pixels)
    if (pixel != background)
      return false;
  // A control with no area yields no pixels, and that does not count as an empty preview.
  return !pixels.empty();
}

bool Program::preview_shows_something() const {
  const COLORREF background = GetSysColor(COLOR_BTNFACE);
  int drawn = 0;
  for (COLORREF pixel : preview_pixels())
    drawn += pixel != background;
  // The smallest icon anyone draws covers far more than this.
  return drawn > 16;
}

MovedAside::MovedAside(const std::string& path) : path_(path), aside_(path + ".hemu-faults-aside") {
  // A run killed inside the guard left its aside copy behind: put it back first.
  if (!exists(path_) && exists(aside_))
    MoveFileA(aside_.c_str(), path_.c_str());
  if (!exists(path_))
    return;
  // Back under its own spelling: the file system may keep the case it was made with.
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA(path_.c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    path_ = parent_of(path_) + found.cFileName;
    FindClose(search);
  }
  // An existing aside copy is never overwritten. In that case nothing moves, and ok_ stays false.
  moved_ = !exists(aside_) && MoveFileA(path_.c_str(), aside_.c_str());
  ok_ = moved_;
}

MovedAside::~MovedAside() {
  if (!moved_)
    return;
  // Whatever the test left at the path is removed first, so the original can move back.
  // RemoveDirectoryA only removes an empty folder.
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
  // made_ is set only when this guard creates the folder, so a folder that already existed is
  // kept.
  made_ = ok_ = CreateDirectoryA(path_.c_str(), nullptr) != 0;
}

FolderPresent::~FolderPresent() {
  if (made_)
    RemoveDirectoryA(path_.c_str());
}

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

ScratchFiles::~ScratchFiles() {
  // Every added path is deleted, whether or not anything was written to it.
  for (const std::string& path : paths_)
    DeleteFileA(path.c_str());
}

std::string ScratchFiles::add(const std::string& path) {
  paths_.push_back(path);
  return path;
}

}  // namespace hemu::testkit
