// Any bytes as an icon file: reading never fails unsafely, and what it reads writes back as a
// file that reads again as the same images, with only the bitmaps' biSizeImage cleared.

#include <algorithm>
#include <cstdlib>

#include "icons/image_choice.h"
#include "icons/memory_bytes.h"
#include "tests/support/in_memory_files.h"

namespace {

void require(bool condition) {
  if (!condition)
    std::abort();
}

std::vector<std::uint8_t> cleared(const hemu::IconImage& image) {
  std::vector<std::uint8_t> bytes = image.bytes;
  if (!image.png && bytes.size() >= 24)
    std::fill(bytes.begin() + 20, bytes.begin() + 24, 0);
  return bytes;
}

// Takes a fixed number of bytes in all, so that writing stops part-way.
class FillingSink final : public hemu::ByteSink {
 public:
  explicit FillingSink(std::size_t room) : room_(room) {}
  std::size_t write(const std::uint8_t* data, std::size_t count) override {
    require(!fell_short_);
    const std::size_t taken = std::min(count, room_);
    bytes_.insert(bytes_.end(), data, data + taken);
    room_ -= taken;
    fell_short_ = taken < count;
    return taken;
  }
  std::vector<std::uint8_t> bytes_;

 private:
  std::size_t room_;
  bool fell_short_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  hemu::testkit::CopiedByteSource source(data, size);
  const std::optional<hemu::IconImageSet> images = hemu::read_icon_file(source);
  if (!images)
    return 0;

  hemu::testkit::MemoryByteSink sink;
  require(hemu::write_icon_file(*images, sink));
  const std::vector<std::uint8_t>& written = sink.bytes();

  // Images lent by the source rather than copied read and write the same.
  hemu::MemoryByteSource lending(data, size);
  const std::optional<hemu::IconImageSet> borrowed = hemu::read_icon_file(lending);
  hemu::testkit::MemoryByteSink borrowed_sink;
  require(borrowed && hemu::write_icon_file(*borrowed, borrowed_sink) &&
          borrowed_sink.bytes() == written);
  hemu::choose_preview_image(written.data(), written.size());

  hemu::testkit::CopiedByteSource again(written);
  const std::optional<hemu::IconImageSet> reread = hemu::read_icon_file(again);
  require(reread && reread->size() == images->size());
  for (std::size_t i = 0; i < images->size(); ++i) {
    const hemu::IconImage& before = (*images)[i];
    const hemu::IconImage& after = (*reread)[i];
    require(after.bytes == cleared(before));
    require(after.width == before.width && after.height == before.height);
    require(after.planes == before.planes && after.bit_count == before.bit_count);
    require(after.png == before.png);
  }
  hemu::testkit::MemoryByteSink second;
  require(hemu::write_icon_file(*reread, second) && second.bytes() == written);

  // A sink that fills up part-way keeps exactly the start of the file.
  const std::size_t room = written.size() * (size > 0 ? data[0] : 0) / 256;
  FillingSink partial(room);
  require(hemu::write_icon_file(*images, partial) == (room >= written.size()));
  require(std::equal(partial.bytes_.begin(), partial.bytes_.end(), written.begin()));
  return 0;
}
