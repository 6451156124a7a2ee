#pragma once
// Icon files built, read and checked without touching disk.

#include <cstdint>
#include <vector>

#include "icons/ico_file.h"
#include "icons/memory_bytes.h"

namespace hemu::testkit {

class MemoryByteSink final : public ByteSink {
 public:
  std::size_t write(const std::uint8_t* data, std::size_t count) override {
    bytes_.insert(bytes_.end(), data, data + count);
    return count;
  }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Bytes in memory that lend nothing, as a file that could not be mapped: every image read from
// them is copied. Beside a MemoryByteSource over the same bytes it shows that both ways of
// taking an image read alike.
class CopiedByteSource final : public ByteSource {
 public:
  CopiedByteSource(const std::uint8_t* data, std::size_t size) : bytes_(data, size) {}
  explicit CopiedByteSource(const std::vector<std::uint8_t>& bytes)
      : CopiedByteSource(bytes.data(), bytes.size()) {}

  std::uint64_t size() override { return bytes_.size(); }
  bool seek(std::uint64_t offset) override { return bytes_.seek(offset); }
  bool read_exact(std::uint8_t* buffer, std::size_t count) override {
    return bytes_.read_exact(buffer, count);
  }

 private:
  MemoryByteSource bytes_;
};

}  // namespace hemu::testkit
