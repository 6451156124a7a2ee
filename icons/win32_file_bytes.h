#pragma once
// Byte sources and sinks over open Win32 files. The handles stay owned by the caller.

#include <windows.h>

#include "icons/ico_file.h"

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

class FileByteSink final : public ByteSink {
 public:
  explicit FileByteSink(HANDLE file) : file_(file) {}
  std::size_t write(const std::uint8_t* data, std::size_t count) override;

 private:
  HANDLE file_;
};

}  // namespace hemu
