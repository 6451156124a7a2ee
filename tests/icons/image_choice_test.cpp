/*
 * Checks which image of an icon file choose_preview_image picks and what it reports about that
 * image. icon_with lays out a directory followed by the images back to back. bitmap builds one
 * bitmap image together with the width and colour count its entry carries. Each test compares the
 * returned offset, size, sides, bit count and PNG flag with the layout it built. Bytes that are
 * short, wrong or overflowing must give an empty result.
 */
#include "icons/image_choice.h"

#include <gtest/gtest.h>

#include "icon_bytes.h"

namespace hemu {
namespace {

using testkit::Bytes;
using testkit::Entry;

// One image and the values its directory entry carries; icon_with writes 32 as every entry's bit
// count, whatever the data hold.
struct Image {
  std::uint8_t entry_width;
  std::uint8_t entry_colours;
  Bytes data;
};

// An icon file holding the images back to back after the directory.
Bytes icon_with(const std::vector<Image>& images) {
  std::vector<Entry> entries;
  std::vector<Bytes> data;
  // Data begin after the 6-byte header and one 16-byte entry per image, so three images start at 6
  // + 48 = 54.
  auto offset = static_cast<std::uint32_t>(6 + 16 * images.size());
  for (const Image& image : images) {
    const auto size = static_cast<std::uint32_t>(image.data.size());
    entries.push_back(
        {image.entry_width, image.entry_width, image.entry_colours, 0, 1, 32, size, offset});
    data.push_back(image.data);
    offset += size;
  }
  return testkit::icon_file(entries, data);
}

// A side of 256 wraps to 0 in the byte-wide entry width, which is how the icon format writes 256;
// the header height is twice the side, counting colour and mask rows.
Image bitmap(std::int32_t size, std::uint16_t bits) {
  // Only depths below 8 give a colour count, 1 << bits: 4 bits give 16 and 5 give 32, while 8 bits
  // and more give 0.
  const std::uint8_t colours = bits < 8 ? static_cast<std::uint8_t>(1 << bits) : 0;
  return {
      static_cast<std::uint8_t>(size), colours,
      testkit::bitmap_image({size, 2 * size, 1, bits, 0}, 40 + static_cast<std::size_t>(size), 1)};
}

struct Expected {
  std::int32_t width, height;
  std::uint16_t bit_count;
  bool png;
};

// A 32-pixel image of 4 bits and 16 entry colours wins wherever it stands, and the first of two
// such images wins; 5 or 8 bits or another width do not qualify, and without a qualifying image
// the last one is taken.
TEST(PreviewImage, ChoosesThe32Pixel16ColourImageElseTheLast) {
  struct Case {
    const char* name;
    std::vector<Image> images;
    std::size_t chosen;
    Expected expected;
  };
  // A 256-pixel PNG carries width 0 and colour count 0 in its entry.
  const Image png256 = {0, 0, testkit::png_image(256, 256, 8, 6, 40)};
  const Case cases[] = {
      {"16, 32, 48 of 32 bits: the last",
       {bitmap(16, 32), bitmap(32, 32), bitmap(48, 32)},
       2,
       {48, 48, 32, false}},
      {"4-bit 32 first",
       {bitmap(32, 4), bitmap(16, 32), bitmap(32, 32), bitmap(48, 32)},
       0,
       {32, 32, 4, false}},
      {"4-bit 32 in the middle",
       {bitmap(16, 32), bitmap(32, 32), bitmap(32, 4), bitmap(48, 32)},
       2,
       {32, 32, 4, false}},
      {"4-bit 32 last",
       {bitmap(16, 32), bitmap(32, 32), bitmap(48, 32), bitmap(32, 4)},
       3,
       {32, 32, 4, false}},
      {"the first of two qualifying",
       {bitmap(16, 4), bitmap(32, 4), bitmap(32, 5)},
       1,
       {32, 32, 4, false}},
      {"4-bit at another width is not chosen",
       {bitmap(16, 4), bitmap(48, 4), bitmap(24, 32)},
       2,
       {24, 24, 32, false}},
      {"8-bit 32 is not chosen", {bitmap(32, 8), bitmap(16, 32)}, 1, {16, 16, 32, false}},
      {"8-bit 32 when last", {bitmap(16, 32), bitmap(32, 8)}, 1, {32, 32, 8, false}},
      {"256 bitmap last", {bitmap(16, 32), bitmap(256, 32)}, 1, {256, 256, 32, false}},
      {"256 PNG last", {bitmap(48, 32), png256}, 1, {256, 256, 32, true}},
      {"only image", {bitmap(20, 1)}, 0, {20, 20, 1, false}},
  };
  for (const Case& c : cases) {
    const Bytes file = icon_with(c.images);
    const std::optional<PreviewImage> image = choose_preview_image(file.data(), file.size());
    ASSERT_TRUE(image) << c.name;
    // The chosen data start after the directory and after the data of every image before it, in
    // the order icon_with laid them out.
    std::size_t offset = 6 + 16 * c.images.size();
    for (std::size_t i = 0; i < c.chosen; ++i)
      offset += c.images[i].data.size();
    EXPECT_EQ(image->offset, offset) << c.name;
    EXPECT_EQ(image->size, c.images[c.chosen].data.size()) << c.name;
    EXPECT_EQ(image->width, c.expected.width) << c.name;
    EXPECT_EQ(image->height, c.expected.height) << c.name;
    EXPECT_EQ(image->bit_count, c.expected.bit_count) << c.name;
    EXPECT_EQ(image->png, c.expected.png) << c.name;
  }
}

TEST(PreviewImage, HeightIsHalfTheHeaderRoundedTowardZero) {
  const struct {
    std::int32_t header_height, height;
  } cases[] = {{64, 32}, {65, 32}, {3, 1}, {513, 256}};
  for (const auto& c : cases) {
    const Bytes file =
        icon_with({{16, 0, testkit::bitmap_image({16, c.header_height, 1, 32, 0}, 40, 0)}});
    const std::optional<PreviewImage> image = choose_preview_image(file.data(), file.size());
    ASSERT_TRUE(image) << c.header_height;
    EXPECT_EQ(image->height, c.height) << c.header_height;
  }
}

TEST(PreviewImage, GivesNothingForDataThatCannotBeHad) {
  const Bytes good = icon_with({bitmap(16, 32), bitmap(48, 32)});
  ASSERT_TRUE(choose_preview_image(good.data(), good.size()));
  // Where the second image's data begin: after the header, two 16-byte entries and the first
  // image's data; that second image is the one chosen.
  const std::size_t last_data = 6 + 32 + bitmap(16, 32).data.size();
  auto with_u32 = [&good](std::size_t at, std::uint32_t value) {
    Bytes bytes = good;
    testkit::put_u32(bytes, at, value);
    return bytes;
  };
  auto with_u16 = [&good](std::size_t at, std::uint16_t value) {
    Bytes bytes = good;
    testkit::put_u16(bytes, at, value);
    return bytes;
  };
  const Bytes short_bitmap = icon_with({{16, 0, Bytes(15, 0)}});
  const Bytes png_without_ihdr =
      icon_with({{0, 0, testkit::prefix(testkit::png_image(1, 1, 8, 6), 25)}});
  struct Case {
    const char* name;
    Bytes bytes;
  };
  // The second entry starts at byte 22, with its size field at +8 and its offset at +12. A cut at
  // 37 bytes stops one byte short of the 38-byte directory. An offset of 0xFFFFFFFF overflows 32
  // bits once the size is added. Cut at 25 bytes, a PNG ends before its IHDR data, which run from
  // byte 16 to byte 28.
  const Case cases[] = {
      {"empty", {}},
      {"five bytes", {0, 0, 1, 0, 1}},
      {"no images", {0, 0, 1, 0, 0, 0}},
      {"reserved not 0", with_u16(0, 1)},
      {"cursor", with_u16(2, 2)},
      {"cut after the header", Bytes(good.begin(), good.begin() + 6)},
      {"last entry cut short", Bytes(good.begin(), good.begin() + 37)},
      {"count past the entries", with_u16(4, 3)},
      {"chosen data run past the end", Bytes(good.begin(), good.end() - 1)},
      {"chosen offset past the end",
       with_u32(22 + 12, static_cast<std::uint32_t>(good.size() + 1))},
      {"offset and size wrap around", with_u32(22 + 12, 0xFFFFFFFFu)},
      {"size of gigabytes", with_u32(22 + 8, 0x80000000u)},
      {"bitmap data of 15 bytes", short_bitmap},
      {"PNG data cut inside IHDR", png_without_ihdr},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(choose_preview_image(c.bytes.data(), c.bytes.size())) << c.name;
  }
  // The same size check holds for the data themselves, not only for what follows them.
  EXPECT_TRUE(choose_preview_image(good.data(), good.size()));
  EXPECT_EQ(choose_preview_image(good.data(), good.size())->offset, last_data);
}

TEST(PreviewImage, StopsReadingAtTheChosenEntry) {
  // Entries after the chosen one are never read, so a file cut short after it still shows.
  Bytes file = icon_with({bitmap(32, 4), bitmap(48, 32)});
  // A count of 60000 would need 6 + 960000 bytes of directory; the first entry qualifies, so it is
  // the only entry read.
  testkit::put_u16(file, 4, 60000);
  const std::optional<PreviewImage> image = choose_preview_image(file.data(), file.size());
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 32);
  EXPECT_EQ(image->bit_count, 4);
}

}  // namespace
}  // namespace hemu
