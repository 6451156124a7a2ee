#include "assoc/win32_restore_folder.h"

#include <algorithm>

#include "base/gbk.h"
#include "base/win32_handles.h"

namespace hemu {

namespace {

// More presses than this in one second are refused rather than searched for a free name.
constexpr unsigned kMostSequences = 999;
constexpr std::size_t kWriteChunk = 1u << 20;

bool is_folder(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool write_whole(HANDLE file, std::string_view text) {
  while (!text.empty()) {
    const auto chunk = static_cast<DWORD>(std::min(text.size(), kWriteChunk));
    DWORD written = 0;
    if (!WriteFile(file, text.data(), chunk, &written, nullptr) || written == 0 || written > chunk)
      return false;
    text.remove_prefix(written);
  }
  return FlushFileBuffers(file) != 0;
}

// A file this call made and could not fill goes again, through its own handle: a half restore
// file would put back half a press.
void discard(HANDLE file) {
  FILE_DISPOSITION_INFO disposition{TRUE};
  SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
}

}  // namespace

bool make_folder_path(const std::string& folder) {
  if (folder.empty())
    return false;
  for (std::size_t i = 0; i <= folder.size();) {
    if (i == folder.size() || folder[i] == '\\') {
      const std::string prefix = folder.substr(0, i);
      // A drive ("C:") or the empty start of a path from the root is there already.
      const bool is_drive = prefix.size() == 2 && prefix[1] == ':';
      if (!prefix.empty() && !is_drive && !is_folder(prefix)) {
        if (!CreateDirectoryA(prefix.c_str(), nullptr) && !is_folder(prefix))
          return false;
      }
      ++i;
    } else {
      i += gbk_character_size(folder, i);
    }
  }
  return is_folder(folder);
}

std::optional<std::string> save_restore_text(const std::string& folder, std::string_view text,
                                             const LocalTime& time) {
  if (!make_folder_path(folder))
    return std::nullopt;
  for (unsigned sequence = 1; sequence <= kMostSequences; ++sequence) {
    const std::string path = folder + "\\" + restore_file_name(time, sequence);
    UniqueFile file(CreateFileA(path.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
      const DWORD error = GetLastError();
      // A name in use, by a file or anything else, is passed over; any other failure would
      // only repeat with the next name.
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ||
          GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES)
        continue;
      return std::nullopt;
    }
    if (!write_whole(file.get(), text)) {
      discard(file.get());
      return std::nullopt;
    }
    return path;
  }
  return std::nullopt;
}

}  // namespace hemu
