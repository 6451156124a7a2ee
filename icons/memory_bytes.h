#pragma once
// Byte sources and sinks in memory: icon files built, read and checked without touching disk.

#include <algorithm>
#include <cstring>
#include <vector>

#include "icons/ico_file.h"

namespace hemu {

// Lending its memory is optional, so that both ways of taking an image can be checked.
class MemoryByteSource final : public ByteSource {
 public:
  MemoryByteSource(const std::uint8_t* data, std::size_t size, bool lends = false)
      : data_(data), size_(size), lends_(lends) {}
  explicit MemoryByteSource(const std::vector<std::uint8_t>& bytes, bool lends = false)
      : MemoryByteSource(bytes.data(), bytes.size(), lends) {}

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
  const std::uint8_t* lend(std::uint64_t offset, std::size_t count) override {
    if (!lends_ || offset > size_ || count > size_ - offset)
      return nullptr;
    return data_ + offset;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  bool lends_;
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
