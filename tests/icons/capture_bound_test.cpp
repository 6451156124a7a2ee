// The bound on a capture: an icon directory may name one image any number of times, so a small
// file can ask for gigabytes. No icon file larger than kLargestIconFile is read or written.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "icon_bytes.h"
#include "icons/ico_file.h"
#include "icons/memory_bytes.h"
#include "in_memory_files.h"

namespace hemu {
namespace {

using testkit::Bytes;
using testkit::Entry;

// The cases below put the bound at 16 MiB: a file of exactly 16 * kMiB bytes is allowed, and one
// byte more is not.
constexpr std::uint64_t kMiB = 1024 * 1024;

// icon_file_size takes the entry count and the total of all image bytes, not the size of one
// image, and gives 6 + 16 * count + image_bytes, or nullopt past the bound. For {65535, 16 * kMiB
// - 6 - 16 * 65535} that is 1048566 + 15728650 = 16 * kMiB exactly. {65536, 0} is refused although
// it is only about 1 MiB, because the header holds the count in 16 bits.
TEST(CaptureBound, IconFileSizeCountsHeaderDirectoryAndImagesUpToTheBound) {
  // The largest value checks that sums which would wrap 64 bits are refused rather than coming out
  // small.
  const std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
  const struct {
    std::uint64_t count, image_bytes;
    std::optional<std::uint64_t> size;
  } cases[] = {
      {0, 0, 6},
      {1, 40, 6 + 16 + 40},
      {1, 16 * kMiB - 22, 16 * kMiB},
      {1, 16 * kMiB - 21, std::nullopt},
      {2, 16 * kMiB - 22, std::nullopt},
      {65535, 0, 6 + 16 * 65535},
      {65535, 16 * kMiB - 6 - 16 * 65535, 16 * kMiB},
      {65536, 0, std::nullopt},
      {1, most, std::nullopt},
      {most, 0, std::nullopt},
      {most, most, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(icon_file_size(c.count, c.image_bytes), c.size) << c.count << " " << c.image_bytes;
}

// An icon file whose entries all name the one image stored after the directory.
Bytes naming_one_image(std::size_t count, const Bytes& image) {
  // The one image starts right after the 6-byte header and the 16-byte entries; for 65535 entries
  // that is offset 1048566, which still fits 32 bits.
  const auto offset = static_cast<std::uint32_t>(6 + 16 * count);
  const std::vector<Entry> entries(
      count, Entry{32, 32, 0, 0, 1, 32, static_cast<std::uint32_t>(image.size()), offset});
  return testkit::icon_file(entries, {image});
}

// Counts what is read beyond the header and the directory.
class CountingSource final : public ByteSource {
 public:
  CountingSource(const Bytes& bytes, std::size_t free_bytes, bool lends)
      : bytes_(bytes.data(), bytes.size()), free_bytes_(free_bytes), lends_(lends) {}
  std::uint64_t size() override { return bytes_.size(); }
  bool seek(std::uint64_t offset) override { return bytes_.seek(offset); }
  bool read_exact(std::uint8_t* buffer, std::size_t count) override {
    read_ += count;
    return bytes_.read_exact(buffer, count);
  }
  const std::uint8_t* lend(std::uint64_t offset, std::size_t count) override {
    // Returning null makes this a source that never lends, so the loop over lends covers both a
    // copying reader and a lending one.
    if (!lends_)
      return nullptr;
    lent_ += count;
    return bytes_.lend(offset, count);
  }
  std::size_t taken_beyond_directory() const {
    // Counts bytes read past the header and directory, plus every byte lent. For 30000 entries
    // free_bytes is 480006, so reading only the header and directory gives 0. The comparison keeps
    // the unsigned subtraction from wrapping when less than that was read.
    return (read_ > free_bytes_ ? read_ - free_bytes_ : 0) + lent_;
  }

 private:
  MemoryByteSource bytes_;
  std::size_t free_bytes_;
  bool lends_;
  std::size_t read_ = 0;
  std::size_t lent_ = 0;
};

TEST(CaptureBound, AFileNamingOneImageTooOftenIsRefusedBeforeAnyImageIsTaken) {
  // A 4264-byte bitmap; 30000 entries naming it ask for 127920000 image bytes.
  const Bytes image = testkit::bitmap_image({32, 64, 1, 32, 0}, 4264, 3);
  const struct {
    const char* name;
    std::size_t count;
    Bytes image;
  } cases[] = {
      {"30,000 times a 32-pixel image: 128 MB", 30000, image},
      {"65,535 times 65,600 bytes: offsets past 4 GiB", 65535,
       testkit::bitmap_image({128, 256, 1, 32, 0}, 65600, 4)},
      {"just past the bound", (16 * kMiB - 6) / (16 + 4264) + 1, image},
  };
  // For "just past the bound" the count is 16777210 / 4280 + 1 = 3920, and 6 + 3920 * 4280 =
  // 16777606, which is 390 bytes past the bound. In the second case, 65535 * 65600 = 4299096000
  // passes 2^32.
  for (const auto& c : cases) {
    const Bytes file = naming_one_image(c.count, c.image);
    for (bool lends : {false, true}) {
      // Only the header and the directory, 6 + 16 * count bytes, may be read without being
      // counted.
      CountingSource source(file, 6 + 16 * c.count, lends);
      EXPECT_FALSE(read_icon_file(source)) << c.name << (lends ? ", lent" : ", copied");
      // Zero means the reader refused from the directory alone, before reading or lending any
      // image byte.
      EXPECT_EQ(source.taken_beyond_directory(), 0u) << c.name;
    }
  }
}

TEST(CaptureBound, ASetThatFillsTheBoundExactlyIsReadAndWritten) {
  // 16777210 / 4280 = 3919 entries. With 3918 of them naming the 4264-byte image, the last image
  // needs 16777216 - 6 - 62704 - 16706352 = 8154 bytes to end the written file at 16 MiB.
  const std::size_t count = (16 * kMiB - 6) / (16 + 4264);
  const std::size_t last = 16 * kMiB - 6 - 16 * count - 4264 * (count - 1);
  Bytes file = naming_one_image(count, testkit::bitmap_image({32, 64, 1, 32, 0}, 4264, 3));
  // The last entry names an image of its own, sized to end the file at the bound.
  const std::size_t last_offset = file.size();
  file.resize(file.size() + last, 0x5A);
  // The appended image starts at the old end of the file; its first four filler bytes become 40,
  // the size a bitmap header begins with.
  testkit::put_u32(file, last_offset, 40);
  // Entry count - 1 lies at 6 + 16 * (count - 1); pointing it at the appended bytes leaves 3918
  // entries on the shared image.
  testkit::put_entry(file, 6 + 16 * (count - 1),
                     Entry{32, 32, 0, 0, 1, 32, static_cast<std::uint32_t>(last),
                           static_cast<std::uint32_t>(last_offset)});
  MemoryByteSource source(file.data(), file.size());
  const std::optional<IconImageSet> images = read_icon_file(source);
  ASSERT_TRUE(images);
  // The set's size counts the header, the entries and every image, repeats included.
  EXPECT_EQ(icon_file_size(*images), 16 * kMiB);
  testkit::MemoryByteSink sink;
  EXPECT_TRUE(write_icon_file(*images, sink));
  EXPECT_EQ(sink.bytes().size(), 16 * kMiB);

  // One byte more and nothing is written at all.
  IconImageSet more = *images;
  // One more byte in the last image puts the set at 16 MiB + 1.
  more.back().borrowed_size += 1;
  testkit::MemoryByteSink refused;
  EXPECT_FALSE(write_icon_file(more, refused));
  // Empty output shows the writer weighs the whole set before its first write.
  EXPECT_TRUE(refused.bytes().empty());
}

TEST(CaptureBound, TheWriterRefusesSetsPastTheBoundWithoutWritingAByte) {
  const Bytes image = testkit::bitmap_image({128, 256, 1, 32, 0}, 65600, 4);
  const struct {
    const char* name;
    std::size_t count;
  } cases[] = {{"17 MB", 260}, {"offsets past 4 GiB", 65535}};
  // 260 * 65600 = 17056000 image bytes is past 16 MiB; 65535 entries would put later offsets past
  // 2^32.
  for (const auto& c : cases) {
    // Every element borrows the same 65600-byte buffer.
    const IconImageSet images(c.count, borrow_icon_image(image.data(), image.size()));
    testkit::MemoryByteSink sink;
    EXPECT_FALSE(write_icon_file(images, sink)) << c.name;
    EXPECT_TRUE(sink.bytes().empty()) << c.name;
  }
}

}  // namespace
}  // namespace hemu
