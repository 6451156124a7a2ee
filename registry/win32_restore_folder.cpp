#include "registry/win32_restore_folder.h"

#include <windows.h>

#include <algorithm>

#include "base/win32_handles.h"
#include "base/win32_text_codec.h"

namespace hemu {

namespace {

// More presses than this in one second are refused rather than searched for a free name.
constexpr unsigned kMostSequences = 999;
constexpr std::size_t kWriteChunk = 1u << 20;

bool is_folder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Where the folders that may need making begin: after a drive ("C:\"), after the server and
// share of a network path ("\\server\share\"), after the "\\?\" of a long path, or at once.
std::size_t first_made_part(const std::wstring& folder) {
  std::size_t start = 0;
  if (folder.compare(0, 4, L"\\\\?\\") == 0) {
    start = 4;
    if (folder.compare(start, 4, L"UNC\\") == 0) {
      start += 4;
      for (int part = 0; part < 2 && start < folder.size(); ++part) {
        const std::size_t backslash = folder.find(L'\\', start);
        start = backslash == std::wstring::npos ? folder.size() : backslash + 1;
      }
      return start;
    }
  } else if (folder.compare(0, 2, L"\\\\") == 0) {
    start = 2;
    for (int part = 0; part < 2 && start < folder.size(); ++part) {
      const std::size_t backslash = folder.find(L'\\', start);
      start = backslash == std::wstring::npos ? folder.size() : backslash + 1;
    }
    return start;
  }
  if (folder.size() >= start + 2 && folder[start + 1] == L':')
    start += 2;
  while (start < folder.size() && folder[start] == L'\\')
    ++start;
  return start;
}

// The bytes handed to the system whole. They are not forced to the disk (FlushFileBuffers waits
// about a millisecond for it, a tenth of a press of a thousand extensions): the registry keeps
// the press's own changes in memory for a while just the same, and a file the system holds
// outlives the program whatever becomes of it.
bool write_whole(HANDLE file, const std::vector<std::uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const auto chunk = static_cast<DWORD>(std::min(bytes.size() - done, kWriteChunk));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0 ||
        written > chunk)
      return false;
    done += written;
  }
  return true;
}

// A file this call made and could not fill goes again, through its own handle: a half restore
// file would put back half a press.
void discard(HANDLE file) {
  FILE_DISPOSITION_INFO disposition{TRUE};
  SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
}

}  // namespace

bool make_folder_path(const std::wstring& folder) {
  if (folder.empty())
    return false;
  // Made by an earlier press, as a rule: one look.
  if (is_folder(folder))
    return true;
  for (std::size_t i = first_made_part(folder); i <= folder.size(); ++i) {
    if (i < folder.size() && folder[i] != L'\\')
      continue;
    const std::wstring prefix = folder.substr(0, i);
    if (prefix.empty() || prefix.back() == L'\\' || is_folder(prefix))
      continue;
    if (!CreateDirectoryW(prefix.c_str(), nullptr) && !is_folder(prefix))
      return false;
  }
  return is_folder(folder);
}

std::optional<std::wstring> save_restore_file(const std::wstring& folder,
                                              const std::vector<std::uint8_t>& bytes,
                                              const LocalTime& time) {
  if (!make_folder_path(folder))
    return std::nullopt;
  const std::wstring base = folder.back() == L'\\' ? folder : folder + L'\\';
  for (unsigned sequence = 1; sequence <= kMostSequences; ++sequence) {
    const std::wstring path = base + to_wstring(restore_file_name(time, sequence));
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
      const DWORD error = GetLastError();
      // A name in use, by a file, a folder, a link or anything else, is passed over; any other
      // failure would only repeat with the next name.
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ||
          GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES)
        continue;
      return std::nullopt;
    }
    if (!write_whole(file.get(), bytes)) {
      discard(file.get());
      return std::nullopt;
    }
    return path;
  }
  return std::nullopt;
}

}  // namespace hemu
