#pragma once
// Byte sources and sinks over open Win32 files. The handles stay owned by the caller.

#include <windows.h>

#include "base/win32_handles.h"
#include "icons/ico_file.h"
#include "icons/memory_bytes.h"

namespace hemu {

class FileByteSource final : public ByteSource {
 public:
  explicit FileByteSource(HANDLE file) : file_(file) {}
  std::uint64_t size() override;
  bool seek(std::uint64_t offset) override;
  bool read_exact(std::uint8_t* buffer, std::size_t count) override;

 private:
  HANDLE file_;
};

// An open file mapped whole for reading, so that its bytes are lent rather than copied. A file
// that cannot be mapped (an empty one, among others) leaves the source invalid and empty.
class MappedFileSource final : public ByteSource {
 public:
  explicit MappedFileSource(HANDLE file);
  bool valid() const { return static_cast<bool>(view_); }

  std::uint64_t size() override { return bytes_.size(); }
  bool seek(std::uint64_t offset) override { return bytes_.seek(offset); }
  bool read_exact(std::uint8_t* buffer, std::size_t count) override {
    return bytes_.read_exact(buffer, count);
  }
  const std::uint8_t* lend(std::uint64_t offset, std::size_t count) override {
    return bytes_.lend(offset, count);
  }

 private:
  UniqueMapping mapping_;
  UniqueView view_;
  MemoryByteSource bytes_{nullptr, 0};
};

class FileByteSink final : public ByteSink {
 public:
  explicit FileByteSink(HANDLE file) : file_(file) {}
  std::size_t write(const std::uint8_t* data, std::size_t count) override;

 private:
  HANDLE file_;
};

}  // namespace hemu
