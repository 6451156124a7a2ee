#pragma once
// Bytes in memory read as a file: a file mapped whole, whose images are lent to the extraction
// rather than copied.

#include <cstring>

#include "icons/ico_file.h"

namespace hemu {

// The memory must stay valid as long as the source.
class MemoryByteSource final : public ByteSource {
 public:
  MemoryByteSource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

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
    if (offset > size_ || count > size_ - offset)
      return nullptr;
    return data_ + offset;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};

}  // namespace hemu
