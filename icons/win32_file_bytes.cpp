#include "icons/win32_file_bytes.h"

#include <algorithm>

#include "icons/win32_mapped_module.h"

namespace hemu {

namespace {

// ReadFile and WriteFile count in DWORDs.
constexpr std::size_t kLargestTransfer = 0x40000000;

}  // namespace

std::uint64_t FileByteSource::size() {
  LARGE_INTEGER size;
  // A size that cannot be had reads as 0, so that no entry of the file passes the bounds checks.
  if (!GetFileSizeEx(file_, &size) || size.QuadPart < 0)
    return 0;
  return static_cast<std::uint64_t>(size.QuadPart);
}

bool FileByteSource::seek(std::uint64_t offset) {
  LARGE_INTEGER distance;
  distance.QuadPart = static_cast<LONGLONG>(offset);
  return SetFilePointerEx(file_, distance, nullptr, FILE_BEGIN) != 0;
}

bool FileByteSource::read_exact(std::uint8_t* buffer, std::size_t count) {
  while (count > 0) {
    const auto wanted = static_cast<DWORD>(std::min(count, kLargestTransfer));
    DWORD read = 0;
    if (!ReadFile(file_, buffer, wanted, &read, nullptr) || read == 0)
      return false;
    buffer += read;
    count -= read;
  }
  return true;
}

MappedFileSource::MappedFileSource(HANDLE file) {
  LARGE_INTEGER size;
  // What the address space cannot hold is not mapped; such a file is no icon to read anyway.
  if (!GetFileSizeEx(file, &size) || size.QuadPart <= 0 || size.QuadPart > 0x7FFFFFFF)
    return;
  mapping_.reset(CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr));
  if (!mapping_)
    return;
  view_.reset(MapViewOfFile(mapping_.get(), FILE_MAP_READ, 0, 0, 0));
  if (!view_)
    return;
  // The view is what can be read: the file may have been cut between asking its size and
  // mapping it.
  const auto mapped =
      std::min(static_cast<std::size_t>(size.QuadPart), readable_mapping(view_.get()));
  bytes_ = MemoryByteSource(static_cast<const std::uint8_t*>(view_.get()), mapped);
}

std::size_t FileByteSink::write(const std::uint8_t* data, std::size_t count) {
  std::size_t written = 0;
  while (written < count) {
    const auto wanted = static_cast<DWORD>(std::min(count - written, kLargestTransfer));
    DWORD done = 0;
    if (!WriteFile(file_, data + written, wanted, &done, nullptr) || done == 0)
      break;
    written += done;
  }
  return written;
}

}  // namespace hemu
