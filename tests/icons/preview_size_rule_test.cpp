// The sizes the preview accepts and the size it draws at: no image whose header claims a size no
// icon has reaches the system's icon functions, and a large PNG is scaled into the box whole.
#include <gtest/gtest.h>

#include <climits>

#include "icon_bytes.h"
#include "icons/image_choice.h"

namespace hemu {
namespace {

using testkit::Bytes;
using testkit::Entry;

// One 32 x 32 entry at offset 22, just past a one-entry directory; the image's own header decides
// the sides, not this entry.
Bytes icon_of(const Bytes& image) {
  return testkit::icon_file(
      {Entry{32, 32, 0, 0, 1, 32, static_cast<std::uint32_t>(image.size()), 22}}, {image});
}

std::optional<PreviewImage> chosen(const Bytes& image) {
  const Bytes file = icon_of(image);
  return choose_preview_image(file.data(), file.size());
}

// A 32-bit bitmap header with 40 bytes of data, whose header height counts both colour and mask
// rows.
Bytes bitmap(std::int32_t width, std::int32_t header_height) {
  return testkit::bitmap_image({width, header_height, 1, 32, 0}, 40, 0);
}

// Widths must lie in 1 to 256 and so must the halved header height: a header height of 1 halves to
// 0 and 514 halves to 257, both refused, while 2, 3, 512 and 513 halve into range and 400 gives
// 200.
TEST(PreviewSizeRule, BitmapSidesOutsideOneTo256GiveNothing) {
  for (std::int32_t width : {INT_MIN, -256, -1, 0, 257, 0x10000, INT_MAX})
    EXPECT_FALSE(chosen(bitmap(width, 64))) << "width " << width;
  // The header counts colour and mask rows: the image's own height is half of it.
  for (std::int32_t header : {INT_MIN, -512, -1, 0, 1, 514, 0x10000, INT_MAX})
    EXPECT_FALSE(chosen(bitmap(32, header))) << "header height " << header;
  const struct {
    std::int32_t width, header_height, height;
  } inside[] = {{1, 2, 1}, {1, 3, 1}, {256, 512, 256}, {256, 513, 256}, {7, 400, 200}};
  for (const auto& c : inside) {
    const std::optional<PreviewImage> image = chosen(bitmap(c.width, c.header_height));
    ASSERT_TRUE(image) << c.width << " x " << c.header_height;
    EXPECT_EQ(image->width, c.width);
    EXPECT_EQ(image->height, c.height);
  }
}

// Each side read from the PNG header must lie in 1 to 1024; 0x7FFFFFFF and 0xFFFFFFFF are refused
// just as 1025 is.
TEST(PreviewSizeRule, PngSidesOutsideOneTo1024GiveNothing) {
  const struct {
    std::uint32_t width, height;
    bool shown;
  } cases[] = {
      {1, 1, true},
      {1024, 1024, true},
      {1024, 1, true},
      {0, 64, false},
      {64, 0, false},
      {1025, 64, false},
      {64, 1025, false},
      {0x80000000u, 64, false},
      {64, 0xFFFFFFFFu, false},
      {0x7FFFFFFFu, 1, false},
  };
  for (const auto& c : cases) {
    const std::optional<PreviewImage> image = chosen(testkit::png_image(c.width, c.height, 8, 6));
    EXPECT_EQ(image.has_value(), c.shown) << c.width << " x " << c.height;
  }
}

// A PNG with a side larger than the box is scaled so that its longer side equals the box, and the
// other side is rounded to the nearest pixel but kept at least 1. So 100 x 30 gives 19.2, drawn as
// 19; 1000 x 999 gives 63.936, drawn as 64; 1024 x 1 gives 0.0625, kept as 1. A PNG that fits, and
// any bitmap, keep their own size.
TEST(PreviewSizeRule, ALargePngIsScaledToFitKeepingItsShape) {
  const struct {
    std::int32_t width, height;
    bool png;
    int drawn_width, drawn_height;
  } cases[] = {
      {256, 256, true, 64, 64},  {128, 32, true, 64, 16},     {32, 128, true, 16, 64},
      {100, 30, true, 64, 19},   {1024, 1, true, 64, 1},      {1, 1024, true, 1, 64},
      {65, 64, true, 64, 63},    {64, 64, true, 64, 64},      {48, 20, true, 48, 20},
      {1000, 999, true, 64, 64}, {256, 256, false, 256, 256}, {128, 32, false, 128, 32},
  };
  for (const auto& c : cases) {
    PreviewImage image;
    image.width = c.width;
    image.height = c.height;
    image.png = c.png;
    const DrawSize drawn = preview_draw_size(image, 64);
    EXPECT_EQ(drawn.width, c.drawn_width) << c.width << " x " << c.height << (c.png ? " PNG" : "");
    EXPECT_EQ(drawn.height, c.drawn_height) << c.width << " x " << c.height;
  }
}

TEST(PreviewSizeRule, EveryAcceptedPngFitsTheBoxWithItsRatioKept) {
  // Steps of 37 and 41 sample the accepted range, reaching 1000 wide and 985 high.
  for (std::int32_t width = 1; width <= 1024; width += 37) {
    for (std::int32_t height = 1; height <= 1024; height += 41) {
      PreviewImage image;
      image.width = width;
      image.height = height;
      image.png = true;
      const DrawSize drawn = preview_draw_size(image, 64);
      ASSERT_GE(drawn.width, 1);
      ASSERT_GE(drawn.height, 1);
      ASSERT_LE(drawn.width, 64);
      ASSERT_LE(drawn.height, 64);
      // Only images larger than the box are scaled, so only they must reach 64 on their longer
      // side.
      if (width > 64 || height > 64) {
        ASSERT_EQ(std::max(drawn.width, drawn.height), 64) << width << " x " << height;
        // Each side within a pixel of the exact scaled length.
        const double scale = 64.0 / std::max(width, height);
        ASSERT_LE(std::abs(drawn.width - width * scale), 1.0) << width << " x " << height;
        ASSERT_LE(std::abs(drawn.height - height * scale), 1.0) << width << " x " << height;
      }
    }
  }
}

}  // namespace
}  // namespace hemu
