// Icon directories whose entries name images of any size, up to 4 GiB each, any number of
// times: reading refuses every set past the bound before it takes an image, and writing refuses
// it before it writes a byte. What is accepted reads and writes whole and stays within the bound.
//
// The input is a small file's header and directory; the file's declared size and its contents
// past the input are made up (zeros), so that a few bytes can describe gigabytes.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/byte_order.h"
#include "icons/ico_file.h"
#include "icons/ico_format.h"

namespace {

void require(bool condition) {
  if (!condition)
    std::abort();
}

// A file of `size` bytes whose start is the input and whose rest is zeros. Reading counts what
// it hands out; nothing is ever lent.
class LargeFile final : public hemu::ByteSource {
 public:
  LargeFile(const std::uint8_t* start, std::size_t start_size, std::uint64_t size)
      : start_(start), start_size_(start_size), size_(size) {}
  std::uint64_t size() override { return size_; }
  bool seek(std::uint64_t offset) override {
    if (offset > size_)
      return false;
    position_ = offset;
    return true;
  }
  bool read_exact(std::uint8_t* buffer, std::size_t count) override {
    if (count > size_ - position_)
      return false;
    if (count == 0)
      return true;
    const std::size_t from_input =
        position_ < start_size_ ? std::min<std::size_t>(count, start_size_ - position_) : 0;
    if (from_input > 0)
      std::memcpy(buffer, start_ + position_, from_input);
    std::memset(buffer + from_input, 0, count - from_input);
    position_ += count;
    read_ += count;
    return true;
  }
  std::uint64_t read() const { return read_; }

 private:
  const std::uint8_t* start_;
  std::size_t start_size_;
  std::uint64_t size_;
  std::uint64_t position_ = 0;
  std::uint64_t read_ = 0;
};

// Counts what is written without keeping it.
class CountingSink final : public hemu::ByteSink {
 public:
  std::size_t write(const std::uint8_t*, std::size_t count) override {
    written += count;
    return count;
  }
  std::uint64_t written = 0;
};

// Backing for borrowed images: every image the writer may touch lies inside it, since no set
// past the bound is written at all.
const std::vector<std::uint8_t>& backing() {
  static const std::vector<std::uint8_t> bytes(hemu::kLargestIconFile, 0x5A);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4 + hemu::kIcoHeaderSize)
    return 0;
  // The first four bytes scale the file's declared size: up to 4 GiB.
  const std::uint64_t declared = std::max<std::uint64_t>(hemu::read_u32_le(data), size - 4);
  const std::uint8_t* file = data + 4;
  const std::size_t file_size = size - 4;

  // Reading: refused past the bound before any image is read; within it, every image read once.
  LargeFile source(file, file_size, declared);
  const std::optional<hemu::IconImageSet> images = hemu::read_icon_file(source);
  const std::size_t count = hemu::read_u16_le(file + 4);
  // Each entry's byte count as the file holds it: zeros past the input.
  auto byte_count = [&](std::size_t entry) {
    std::uint8_t field[4] = {};
    for (std::size_t i = 0; i < 4; ++i) {
      const std::size_t at = hemu::kIcoHeaderSize + entry * hemu::kIcoEntrySize + 8 + i;
      field[i] = at < file_size ? file[at] : 0;
    }
    return hemu::read_u32_le(field);
  };
  std::uint64_t named = 0;
  for (std::size_t i = 0; i < count; ++i)
    named += byte_count(i);
  const bool within_bound = static_cast<bool>(hemu::icon_file_size(count, named));
  if (!within_bound) {
    require(!images);
    require(source.read() <= hemu::kIcoHeaderSize + hemu::kIcoEntrySize * count);
  }
  if (images) {
    require(images->size() == count);
    const std::optional<std::uint64_t> file_bytes = hemu::icon_file_size(*images);
    require(file_bytes && *file_bytes <= hemu::kLargestIconFile);
    require(source.read() == hemu::kIcoHeaderSize + hemu::kIcoEntrySize * count + named);
  }

  // Writing: the same directory's sizes as borrowed images, which may claim up to 4 GiB each.
  hemu::IconImageSet borrowed;
  for (std::size_t i = 0; i < count; ++i) {
    hemu::IconImage image;
    image.borrowed = backing().data();
    image.borrowed_size = byte_count(i);
    borrowed.push_back(image);
  }
  CountingSink sink;
  const bool written = hemu::write_icon_file(borrowed, sink);
  const std::optional<std::uint64_t> expected = hemu::icon_file_size(borrowed.size(), named);
  require(written == expected.has_value());
  require(sink.written == (written ? *expected : 0));
  return 0;
}
