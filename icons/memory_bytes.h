#pragma once
// Byte sources and sinks in memory: icon files built, read and checked without touching disk.

#include <algorithm>
#include <cstring>
#include <vector>

#include "icons/ico_file.h"

namespace hemu {

class MemoryByteSource final : public ByteSource {
 public:
  MemoryByteSource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  explicit MemoryByteSource(const std::vector<std::uint8_t>& bytes)
      : MemoryByteSource(bytes.data(), bytes.size()) {}

  std::uint64_t size() override { return size_; }
  bool seek(std::uint64_t offset) override {
    if (offset > size_)
      return false;
    position_ = static_cast<std::size_t>(offset);
    return true;
  }
  bool read_exact(std::uint8_t* buffer, std::size_t count) override {
    if (count > size_ - position_)
      return false;
    if (count > 0)
      std::memcpy(buffer, data_ + position_, count);
    position_ += count;
    return true;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};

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

}  // namespace hemu
