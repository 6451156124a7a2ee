/*
 * Tests the icon file reader and writer. make_icon_image takes an image's numbers from its own
 * bitmap header or PNG IHDR. write_icon_file turns a set into header, directory and images laid
 * back to back, clearing biSizeImage in bitmaps, and it stops at the first short write.
 * read_icon_file is run on a copying source and on a lending source, and the two must agree. The
 * global operator new is replaced so the damaged-file test can check the largest allocation made
 * while a read is watched.
 */
#include "icons/ico_file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "icon_bytes.h"
#include "in_memory_files.h"

// The largest single allocation while a watch is on: reading damaged files must never ask for
// memory that the file's own size could not account for.
namespace {
// Set only around the reads of one test; largest_allocation then holds the biggest size operator
// new was asked for.
std::atomic<bool> watching{false};
std::atomic<std::size_t> largest_allocation{0};
}  // namespace

// GCC cannot see that these replace the global pair together.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
// Replaces global operator new for the whole test program so allocation sizes can be watched. A
// request of 0 asks malloc for one byte so it still gets a block, and a failed allocation throws
// as the standard form does.
void* operator new(std::size_t size) {
  if (watching && size > largest_allocation)
    largest_allocation = size;
  if (void* memory = std::malloc(size ? size : 1))
    return memory;
  throw std::bad_alloc();
}
// Both delete forms go to free, matching the malloc above; the sized form ignores its size.
void operator delete(void* memory) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
  std::free(memory);
}

namespace hemu {
namespace {

using testkit::Bytes;
using testkit::Entry;
using testkit::get_entry;
using testkit::get_u16;
using testkit::get_u32;

// Fails the test if the writer refuses the set, and returns whatever reached the sink either way.
Bytes written_bytes(const IconImageSet& images) {
  testkit::MemoryByteSink sink;
  EXPECT_TRUE(write_icon_file(images, sink));
  return sink.bytes();
}

// Reads both ways a source can give its images, copied and lent, which must read the same.
std::optional<IconImageSet> read_bytes(const Bytes& bytes) {
  // Both reads take the same bytes; only the way the source gives its images differs.
  testkit::CopiedByteSource source(bytes);
  std::optional<IconImageSet> copied = read_icon_file(source);
  MemoryByteSource lending(bytes.data(), bytes.size());
  const std::optional<IconImageSet> borrowed = read_icon_file(lending);
  EXPECT_EQ(copied.has_value(), borrowed.has_value());
  if (copied && borrowed) {
    // The written output is compared rather than the sets, since copied images hold their bytes in
    // bytes and lent ones do not.
    EXPECT_EQ(written_bytes(*copied), written_bytes(*borrowed));
    // A lent image leaves bytes empty and points inside the given buffer, its end included.
    for (const IconImage& image : *borrowed)
      EXPECT_TRUE(image.bytes.empty() && image.borrowed >= bytes.data() &&
                  image.borrowed + image.size() <= bytes.data() + bytes.size());
  }
  // The copied set is returned because the tests compare image.bytes, which only copied images
  // fill.
  return copied;
}

// Bitmap heights are halved with C++ division, so 7 gives 3 and -7 gives -3. A field is read only
// when all its bytes are there: width needs bytes 4 to 7, height 8 to 11, planes 12 and 13, and
// bit count 14 and 15. So 11 bytes give the width alone, and 15 give all but the bit count. For
// PNG the bit count is depth times channels (RGBA 4, RGB 3, grey and alpha 2, grey or palette 1,
// other types 0). No PNG number is taken unless the IHDR reaches its colour type, so 25 bytes give
// all zeros.
TEST(IconImage, TakesItsNumbersFromItsOwnHeader) {
  struct Case {
    const char* name;
    Bytes bytes;
    std::int32_t width, height;
    std::uint16_t planes, bit_count;
    bool png;
  };
  const Case cases[] = {
      {"32 by 32", testkit::bitmap_image({32, 64, 1, 32, 0}, 40, 0), 32, 32, 1, 32, false},
      {"256 by 256", testkit::bitmap_image({256, 512, 1, 32, 0}, 40, 0), 256, 256, 1, 32, false},
      {"odd height truncates", testkit::bitmap_image({3, 7, 1, 4, 0}, 40, 0), 3, 3, 1, 4, false},
      {"negative height truncates toward zero", testkit::bitmap_image({-5, -7, 2, 1, 0}, 40, 0), -5,
       -3, 2, 1, false},
      {"empty", {}, 0, 0, 0, 0, false},
      {"seven bytes", Bytes(7, 0xFF), 0, 0, 0, 0, false},
      {"only the width", {0, 0, 0, 0, 16, 0, 0, 0, 0xFF, 0xFF, 0xFF}, 16, 0, 0, 0, false},
      {"width and height", {0, 0, 0, 0, 16, 0, 0, 0, 32, 0, 0, 0, 1}, 16, 16, 0, 0, false},
      {"no bit count", {0, 0, 0, 0, 16, 0, 0, 0, 32, 0, 0, 0, 1, 0, 8}, 16, 16, 1, 0, false},
      {"PNG RGBA", testkit::png_image(256, 256, 8, 6), 256, 256, 1, 32, true},
      {"PNG RGB", testkit::png_image(48, 40, 8, 2), 48, 40, 1, 24, true},
      {"PNG grey and alpha", testkit::png_image(16, 16, 8, 4), 16, 16, 1, 16, true},
      {"PNG grey", testkit::png_image(16, 16, 2, 0), 16, 16, 1, 2, true},
      {"PNG palette", testkit::png_image(16, 16, 4, 3), 16, 16, 1, 4, true},
      {"PNG deep RGBA", testkit::png_image(16, 16, 16, 6), 16, 16, 1, 64, true},
      {"PNG unknown colour type", testkit::png_image(16, 16, 8, 5), 16, 16, 1, 0, true},
      {"PNG signature alone", testkit::prefix(testkit::png_image(1, 1, 8, 6), 8), 0, 0, 0, 0, true},
      {"PNG cut inside IHDR", testkit::prefix(testkit::png_image(1, 1, 8, 6), 25), 0, 0, 0, 0,
       true},
  };
  for (const Case& c : cases) {
    const IconImage image = make_icon_image(c.bytes);
    // The bytes are kept exactly as given, whatever the header yields.
    EXPECT_EQ(image.bytes, c.bytes) << c.name;
    EXPECT_EQ(image.width, c.width) << c.name;
    EXPECT_EQ(image.height, c.height) << c.name;
    EXPECT_EQ(image.planes, c.planes) << c.name;
    EXPECT_EQ(image.bit_count, c.bit_count) << c.name;
    EXPECT_EQ(image.png, c.png) << c.name;
  }
}

TEST(IconFileWriter, NoImagesGiveTheBareHeader) {
  // Reserved 0, type 1 and count 0, each a little-endian 16-bit number.
  EXPECT_EQ(written_bytes({}), (Bytes{0, 0, 1, 0, 0, 0}));
}

TEST(IconFileWriter, WritesTheLayoutByteForByte) {
  // A 4-bit image with a stale biSizeImage and four pixel bytes, then a 24-byte 1-bit image.
  const Bytes first = {40, 0, 0, 0, 16, 0,    0,    0,    32,   0, 0,    0,    1,    0,   4,
                       0,  0, 0, 0, 0,  0x44, 0x33, 0x22, 0x11, 0, 0,    0,    0,    0,   0,
                       0,  0, 0, 0, 0,  0,    0,    0,    0,    0, 0xA1, 0xA2, 0xA3, 0xA4};
  const Bytes second = {40, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 9, 9, 9, 9};
  const IconImageSet images = {make_icon_image(first), make_icon_image(second)};
  // The first entry is 16 by 16 from a header height of 32, with 16 colours for 4 bits and size 44
  // at offset 38 = 6 + 2 * 16. The second has width 256 and height 512 / 2, each written as 0,
  // with 2 colours and size 24 at 38 + 44 = 82. Both images follow with bytes 20 to 23 zeroed.
  const Bytes expected = {
      0,  0,  1,  0, 2,  0,                                  // header
      16, 16, 16, 0, 1,  0, 4, 0, 44, 0, 0, 0, 38, 0, 0, 0,  // 16 by 16, 16 colours
      0,  0,  2,  0, 1,  0, 1, 0, 24, 0, 0, 0, 82, 0, 0, 0,  // 256 by 256 as 0, 2 colours
      40, 0,  0,  0, 16, 0, 0, 0, 32, 0, 0, 0, 1,  0, 4, 0, 0, 0,    0,    0,    0,    0,  0,
      0,  0,  0,  0, 0,  0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0, 0xA1, 0xA2, 0xA3, 0xA4, 40, 0,
      0,  0,  0,  1, 0,  0, 0, 2, 0,  0, 1, 0, 1,  0, 0, 0, 0, 0,    0,    0,    0,    0};
  EXPECT_EQ(written_bytes(images), expected);
  // Writing leaves the held images as they were.
  EXPECT_EQ(images[0].bytes, first);
  EXPECT_EQ(images[1].bytes, second);
}

// The colour count is 1 << (planes * bits) below 8 bits and 0 from 8 up: 2 * 2 gives 16, 7 gives
// 128 and 0 gives 1. Width and height keep their low 8 bits: 300 gives 44, 1000 / 2 = 500 gives
// 244, and 256 gives 0. A PNG takes its IHDR numbers unhalved, with 1 plane, and its size is its
// whole length, here 133. The ten-byte image has a width of 20 and nothing more, so its colour
// count is 1 << 0.
TEST(IconFileWriter, ComputesEachEntryFromItsImage) {
  struct Case {
    const char* name;
    Bytes image;
    Entry entry;  // offset 22: the one image follows the header and its entry
  };
  const Case cases[] = {
      {"1 bit: 2 colours",
       testkit::bitmap_image({32, 64, 1, 1, 0}, 40, 0),
       {32, 32, 2, 0, 1, 1, 40, 22}},
      {"4 bits: 16 colours",
       testkit::bitmap_image({32, 64, 1, 4, 0}, 40, 0),
       {32, 32, 16, 0, 1, 4, 40, 22}},
      {"8 bits: 0", testkit::bitmap_image({32, 64, 1, 8, 0}, 40, 0), {32, 32, 0, 0, 1, 8, 40, 22}},
      {"32 bits: 0",
       testkit::bitmap_image({48, 96, 1, 32, 0}, 40, 0),
       {48, 48, 0, 0, 1, 32, 40, 22}},
      {"planes count too: 2 by 2 bits",
       testkit::bitmap_image({16, 32, 2, 2, 0}, 40, 0),
       {16, 16, 16, 0, 2, 2, 40, 22}},
      {"7 bits: 128",
       testkit::bitmap_image({16, 32, 1, 7, 0}, 40, 0),
       {16, 16, 128, 0, 1, 7, 40, 22}},
      {"no bits: 1", testkit::bitmap_image({16, 32, 0, 0, 0}, 40, 0), {16, 16, 1, 0, 0, 0, 40, 22}},
      {"256 by 512 header: 0 and 0",
       testkit::bitmap_image({256, 512, 1, 32, 0}, 40, 0),
       {0, 0, 0, 0, 1, 32, 40, 22}},
      {"low 8 bits only",
       testkit::bitmap_image({300, 1000, 1, 32, 0}, 40, 0),
       {44, 244, 0, 0, 1, 32, 40, 22}},
      {"PNG 256: from IHDR, 1 plane",
       testkit::png_image(256, 256, 8, 6, 100),
       {0, 0, 0, 0, 1, 32, 133, 22}},
      {"PNG palette of 4 bits", testkit::png_image(16, 24, 4, 3, 0), {16, 24, 16, 0, 1, 4, 33, 22}},
      {"short image: numbers it cannot hold are 0",
       Bytes{1, 2, 3, 4, 20, 0, 0, 0, 40, 0},
       {20, 0, 1, 0, 0, 0, 10, 22}},
  };
  for (const Case& c : cases) {
    const Bytes bytes = written_bytes({make_icon_image(c.image)});
    // One image means a 6-byte header and one 16-byte entry, so the image is at offset 22.
    ASSERT_EQ(bytes.size(), 22 + c.image.size()) << c.name;
    EXPECT_EQ(get_entry(bytes, 6), c.entry) << c.name;
  }
}

// Bytes 20 to 23 (biSizeImage) are zeroed only in bitmaps at least 24 bytes long; PNG images and
// shorter ones pass through unchanged. The bitmap carries 0xDEADBEEF there, so any value left
// behind shows.
TEST(IconFileWriter, ClearsOnlyTheBitmapSizeField) {
  struct Case {
    const char* name;
    Bytes image;
    Bytes written;
  };
  const Bytes bitmap = testkit::bitmap_image({32, 64, 1, 32, 0xDEADBEEF}, 300, 5);
  const Bytes png = testkit::png_image(256, 256, 8, 6, 50);
  const Bytes short_image = {40, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 1, 0, 7, 7, 7, 7, 8, 8, 8};
  const Case cases[] = {
      {"bitmap", bitmap, testkit::without_size_image(bitmap)},
      {"bitmap of exactly 24 bytes", Bytes(bitmap.begin(), bitmap.begin() + 24),
       testkit::without_size_image(Bytes(bitmap.begin(), bitmap.begin() + 24))},
      // Bytes 20 to 23 of a PNG are the IHDR height: clearing them would break the image.
      {"PNG", png, png},
      {"23 bytes: nothing to clear", short_image, short_image},
      {"empty", {}, {}},
  };
  for (const Case& c : cases) {
    const Bytes bytes = written_bytes({make_icon_image(c.image)});
    EXPECT_EQ(Bytes(bytes.begin() + 22, bytes.end()), c.written) << c.name;
  }
}

// Only each entry's size and offset are used to find images, and every other entry field is
// recomputed on writing. Images come out in directory order, written back to back from 38 = 6 + 2
// * 16, with the large one at 38 + 120 = 158.
TEST(IconFileReader, ReadsImagesInDirectoryOrderWhereverTheyLie) {
  const Bytes small = testkit::bitmap_image({16, 32, 1, 4, 0x55}, 120, 1);
  const Bytes large = testkit::bitmap_image({32, 64, 1, 32, 0x1234}, 200, 2);
  // The directory fields other than size and offset are nonsense: they must play no part.
  const Entry junk_first{99, 3, 200, 7, 9, 9, 0, 0};
  const Entry junk_second{1, 255, 2, 0, 0, 64, 0, 0};
  struct Case {
    const char* name;
    std::uint32_t small_offset, large_offset;
  };
  const Case cases[] = {
      {"stored in reverse", 38 + 200, 38},
      {"with gaps around them", 38 + 500, 38 + 17},
      {"in order after a gap", 100, 400},
  };
  for (const Case& c : cases) {
    Entry first = junk_first;
    first.size = 120;
    first.offset = c.small_offset;
    Entry second = junk_second;
    second.size = 200;
    second.offset = c.large_offset;
    const std::optional<IconImageSet> images =
        read_bytes(testkit::icon_file({first, second}, {small, large}));
    ASSERT_TRUE(images) << c.name;
    ASSERT_EQ(images->size(), 2u) << c.name;
    EXPECT_EQ((*images)[0].bytes, small) << c.name;
    EXPECT_EQ((*images)[1].bytes, large) << c.name;

    const Bytes bytes = written_bytes(*images);
    ASSERT_EQ(bytes.size(), 38u + 120 + 200) << c.name;
    EXPECT_EQ(get_entry(bytes, 6), (Entry{16, 16, 16, 0, 1, 4, 120, 38})) << c.name;
    EXPECT_EQ(get_entry(bytes, 22), (Entry{32, 32, 0, 0, 1, 32, 200, 38 + 120})) << c.name;
    EXPECT_EQ(Bytes(bytes.begin() + 38, bytes.begin() + 158), testkit::without_size_image(small));
    EXPECT_EQ(Bytes(bytes.begin() + 158, bytes.end()), testkit::without_size_image(large));
  }
}

// The image ends at 38 + 60 = 98, the file's size. The second entry's empty image sits at offset
// 98 itself, so an offset equal to the file size is accepted when the size is 0.
TEST(IconFileReader, AcceptsImagesThatEndExactlyAtTheEnd) {
  const Bytes image = testkit::bitmap_image({16, 32, 1, 32, 0}, 60, 3);
  const Bytes file =
      testkit::icon_file({{0, 0, 0, 0, 0, 0, 60, 38}, {0, 0, 0, 0, 0, 0, 0, 98}}, {image, {}});
  ASSERT_EQ(file.size(), 98u);
  const std::optional<IconImageSet> images = read_bytes(file);
  ASSERT_TRUE(images);
  ASSERT_EQ(images->size(), 2u);
  EXPECT_EQ((*images)[0].bytes, image);
  EXPECT_TRUE((*images)[1].bytes.empty());
}

TEST(IconFileReader, RefusesDamagedFilesWithoutLargeAllocations) {
  const Bytes image = testkit::bitmap_image({16, 32, 1, 32, 0}, 60, 3);
  // The good file is 6 + 16 + 60 = 82 bytes.
  const Bytes good = testkit::icon_file({{0, 0, 0, 0, 0, 0, 60, 22}}, {image});
  ASSERT_TRUE(read_bytes(good));
  // Overwrites one little-endian field of the good file: 32 bits when wide, 16 otherwise.
  auto with = [&good](std::size_t at, std::uint32_t value, bool wide) {
    Bytes bytes = good;
    if (wide)
      testkit::put_u32(bytes, at, value);
    else
      testkit::put_u16(bytes, at, static_cast<std::uint16_t>(value));
    return bytes;
  };
  struct Case {
    const char* name;
    Bytes bytes;
  };
  // Against 82 bytes, size 61 ends at 83 and offset 83 starts past the end. An empty image at 23
  // in a 22-byte file is still refused, and 0xFFFFFFF0 plus 60 wraps 32 bits.
  const Case cases[] = {
      {"empty", {}},
      {"one byte", {0}},
      {"header cut in the count", {0, 0, 1, 0, 0}},
      {"reserved 1", with(0, 1, false)},
      {"cursor", with(2, 2, false)},
      {"type 0", with(2, 0, false)},
      {"directory cut short", Bytes(good.begin(), good.begin() + 21)},
      {"count past the end", with(4, 2, false)},
      {"count of 65535", with(4, 0xFFFF, false)},
      {"image cut short", Bytes(good.begin(), good.end() - 1)},
      {"size past the end", with(6 + 8, 61, true)},
      {"offset past the end", with(6 + 12, 83, true)},
      {"empty image past the end", testkit::icon_file({{0, 0, 0, 0, 0, 0, 0, 23}}, {})},
      {"offset and size wrap around", with(6 + 12, 0xFFFFFFF0u, true)},
      {"size of gigabytes", with(6 + 8, 0xF0000000u, true)},
      {"largest size", with(6 + 8, 0xFFFFFFFFu, true)},
  };
  for (const Case& c : cases) {
    largest_allocation = 0;
    watching = true;
    const std::optional<IconImageSet> images = read_bytes(c.bytes);
    watching = false;
    EXPECT_FALSE(images) << c.name;
    // The limit is 2 * 82 + 64 = 228 bytes, so no allocation may be sized from a count or size
    // field the file cannot back.
    EXPECT_LE(largest_allocation, 2 * good.size() + 64) << c.name;
  }
}

TEST(IconFileReader, ReadsTheLargestCountOfImages) {
  // Every entry may name the same bytes; all 65535 images are read and written back to back.
  const Bytes image = testkit::bitmap_image({16, 32, 1, 4, 0}, 40, 9);
  // The directory alone is 6 + 16 * 65535 = 1048566 bytes; writing adds 65535 * 40 = 2621400 for
  // 3669966 bytes in all, under the bound.
  const std::uint32_t image_offset = 6 + 16 * 65535;
  std::vector<Entry> entries(65535, Entry{0, 0, 0, 0, 0, 0, 40, image_offset});
  const std::optional<IconImageSet> images = read_bytes(testkit::icon_file(entries, {image}));
  ASSERT_TRUE(images);
  ASSERT_EQ(images->size(), 65535u);
  const Bytes bytes = written_bytes(*images);
  ASSERT_EQ(bytes.size(), std::size_t{image_offset} + 65535 * 40);
  EXPECT_EQ(get_u16(bytes, 4), 65535);
  EXPECT_EQ(get_entry(bytes, 6 + 16 * 65534),
            (Entry{16, 16, 16, 0, 1, 4, 40, image_offset + 65534 * 40}));
  // The image's biSizeImage is 0, so clearing it leaves the last 40 written bytes equal to the
  // image.
  EXPECT_EQ(Bytes(bytes.end() - 40, bytes.end()), image);
}

// Accepts a fixed number of bytes in all, then falls short; notes any write after that.
class FillingSink final : public ByteSink {
 public:
  explicit FillingSink(std::size_t room) : room_(room) {}
  // Takes what fits. Once a write falls short, any later call, even one of 0 bytes, is recorded.
  std::size_t write(const std::uint8_t* data, std::size_t count) override {
    if (fell_short_)
      wrote_after_falling_short_ = true;
    const std::size_t taken = std::min(count, room_);
    bytes_.insert(bytes_.end(), data, data + taken);
    room_ -= taken;
    // A write that fills the room exactly is not short; only the next one with bytes to write is.
    fell_short_ = taken < count;
    return taken;
  }
  Bytes bytes_;
  bool wrote_after_falling_short_ = false;

 private:
  std::size_t room_;
  bool fell_short_ = false;
};

TEST(IconFileWriter, StopsAtTheFirstShortWrite) {
  const IconImageSet images = {make_icon_image(testkit::bitmap_image({16, 32, 1, 4, 77}, 70, 1)),
                               make_icon_image(testkit::png_image(256, 256, 8, 6, 30)),
                               make_icon_image(testkit::bitmap_image({32, 64, 1, 32, 77}, 90, 2))};
  const Bytes full = written_bytes(images);
  // Every room short of the full size, 0 included, must fail with exactly room bytes written and
  // no call after the short one.
  for (std::size_t room = 0; room < full.size(); ++room) {
    FillingSink sink(room);
    EXPECT_FALSE(write_icon_file(images, sink)) << room;
    EXPECT_EQ(sink.bytes_, Bytes(full.begin(), full.begin() + room)) << room;
    EXPECT_FALSE(sink.wrote_after_falling_short_) << room;
  }
  // Exactly enough room is not short, so the whole file is written.
  FillingSink roomy(full.size());
  EXPECT_TRUE(write_icon_file(images, roomy));
  EXPECT_EQ(roomy.bytes_, full);
}

TEST(IconFileWriter, WritesHeaderNumbersAndEntriesOneByOne) {
  // The file on disk grows in these steps, so a failing disk cuts it at one of their ends.
  class RecordingSink final : public ByteSink {
   public:
    std::size_t write(const std::uint8_t*, std::size_t count) override {
      sizes.push_back(count);
      return count;
    }
    std::vector<std::size_t> sizes;
  };
  RecordingSink sink;
  EXPECT_TRUE(write_icon_file({make_icon_image(testkit::png_image(1, 1, 8, 6)),
                               make_icon_image(testkit::png_image(2, 2, 8, 6))},
                              sink));
  ASSERT_GE(sink.sizes.size(), 5u);
  // Reserved, type and count go out as three 2-byte writes, then each 16-byte entry on its own,
  // before any image.
  EXPECT_EQ(std::vector<std::size_t>(sink.sizes.begin(), sink.sizes.begin() + 5),
            (std::vector<std::size_t>{2, 2, 2, 16, 16}));
}

}  // namespace
}  // namespace hemu
