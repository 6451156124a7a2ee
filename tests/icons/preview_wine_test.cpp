// The preview's picture, made by the system's icon functions and painted into a bitmap.
#include "icons/win32_preview_picture.h"

#include <gtest/gtest.h>

#include "base/win32_handles.h"
#include "icon_bytes.h"
#include "screen_pixels.h"

namespace hemu {
namespace {

using testkit::Bytes;

// An icon image of one opaque colour: a 32-bit bitmap, or a 4-bit one whose palette's entry 1
// is the colour, with an all-clear mask.
Bytes solid_image(int side, int bits, COLORREF colour) {
  // A 40-byte header with the height doubled for the colour and mask rows, followed by the colour
  // data and then the mask.
  Bytes image;
  testkit::put_u32(image, 0, 40);
  testkit::put_u32(image, 4, side);
  testkit::put_u32(image, 8, 2 * side);
  testkit::put_u16(image, 12, 1);
  testkit::put_u16(image, 14, static_cast<std::uint16_t>(bits));
  const std::uint8_t b = GetBValue(colour), g = GetGValue(colour), r = GetRValue(colour);
  if (bits == 4) {
    // Sixteen 4-byte palette entries follow the header; entry 1 starts at byte 44 and is stored
    // blue, green, red.
    image.resize(40 + 16 * 4);
    image[44] = b, image[45] = g, image[46] = r;
    // Each 0x11 byte holds two pixels, so a row takes side / 2 bytes, which is 16 for a 32-pixel
    // side.
    image.resize(image.size() + side * (side / 2), 0x11);  // every pixel palette entry 1
  } else {
    image.resize(40);
    // Each 32-bit pixel is stored as blue, green, red and an alpha of 0xFF.
    for (int i = 0; i < side * side; ++i)
      image.insert(image.end(), {b, g, r, 0xFF});
  }
  // Mask rows hold one bit per pixel, padded to whole 4-byte units: sides of 16 and 32 take 4
  // bytes a row, 48 takes 8 and 128 takes 16.
  image.resize(image.size() + side * ((side + 31) / 32 * 4), 0);  // mask: all drawn
  return image;
}

Bytes icon_of(const std::vector<std::pair<Bytes, std::uint8_t>>& images_and_colour_counts) {
  std::vector<testkit::Entry> entries;
  std::vector<Bytes> images;
  std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images_and_colour_counts.size());
  for (const auto& [image, colours] : images_and_colour_counts) {
    testkit::Entry entry{};
    // The entry's sides come from the header width cut to a byte, and the colour count is passed
    // in, 16 for the 4-bit image.
    entry.width = static_cast<std::uint8_t>(testkit::get_u32(image, 4));
    entry.height = entry.width;
    entry.colours = colours;
    entry.planes = 1;
    entry.bit_count = testkit::get_u16(image, 14);
    entry.size = static_cast<std::uint32_t>(image.size());
    entry.offset = offset;
    offset += entry.size;
    entries.push_back(entry);
    images.push_back(image);
  }
  return testkit::icon_file(entries, images);
}

// Paints the picture into a 64 x 64 bitmap and reads pixels back.
class PaintedBox {
 public:
  // The box is painted with a brush of kBackground, so pixels the picture leaves alone read back
  // as kBackground.
  explicit PaintedBox(const std::optional<PreviewPicture>& picture) {
    testkit::Picture box(kPreviewSide, kPreviewSide);
    const UniqueBrush background(CreateSolidBrush(kBackground));
    const RECT client{0, 0, kPreviewSide, kPreviewSide};
    paint_preview(box.dc(), client, background.get(), picture);
    pixels_ = box.pixels();
  }
  COLORREF at(int x, int y) const {
    // Pixels are read row by row, each with red in bits 16 to 23 and blue in the low byte, and RGB
    // rebuilds them in COLORREF order.
    const DWORD p = pixels_.at(y * kPreviewSide + x);
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
  static constexpr COLORREF kBackground = RGB(0xF0, 0xF0, 0xF0);

 private:
  testkit::Pixels pixels_;
};

constexpr COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255),
                   kYellow = RGB(255, 255, 0);

TEST(PreviewPicture, LastImageWithoutASixteenColourThirtyTwo) {
  const Bytes icon = icon_of({{solid_image(16, 32, kRed), 0},
                              {solid_image(32, 32, kGreen), 0},
                              {solid_image(48, 32, kBlue), 0}});
  const std::optional<PreviewPicture> picture = make_preview_picture(icon);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 48);
  EXPECT_EQ(picture->height, 48);
  const PaintedBox box(picture);
  // The 48-pixel image is drawn at its own size from the top-left corner and is not stretched, so
  // column 48 is background.
  EXPECT_EQ(box.at(0, 0), kBlue);
  EXPECT_EQ(box.at(47, 47), kBlue);
  EXPECT_EQ(box.at(48, 10), PaintedBox::kBackground);
  EXPECT_EQ(box.at(63, 63), PaintedBox::kBackground);
}

TEST(PreviewPicture, SixteenColourThirtyTwoWinsWhereverItStands) {
  const Bytes icon = icon_of({{solid_image(16, 32, kRed), 0},
                              {solid_image(32, 4, kYellow), 16},
                              {solid_image(48, 32, kBlue), 0}});
  const std::optional<PreviewPicture> picture = make_preview_picture(icon);
  ASSERT_TRUE(picture);
  // Chosen even though the 48-pixel image comes after it.
  EXPECT_EQ(picture->width, 32);
  const PaintedBox box(picture);
  EXPECT_EQ(box.at(31, 31), kYellow);
  EXPECT_EQ(box.at(40, 40), PaintedBox::kBackground);
}

TEST(PreviewPicture, LargeBitmapIsCutAtTheEdges) {
  const std::optional<PreviewPicture> picture =
      make_preview_picture(icon_of({{solid_image(128, 32, kGreen), 0}}));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 128);
  const PaintedBox box(picture);
  // A 128-pixel image fills the whole 64-pixel box without being scaled.
  EXPECT_EQ(box.at(63, 63), kGreen);
}

TEST(PreviewPicture, NothingToShowGivesTheBackgroundOnly) {
  const Bytes good = icon_of({{solid_image(32, 32, kRed), 0}});
  // Empty bytes, bytes shorter than the 6-byte header, bytes one short of the 22-byte directory,
  // and bytes one short of the end of the image data.
  const Bytes cases[] = {{},
                         testkit::prefix(good, 5),
                         testkit::prefix(good, 21),
                         testkit::prefix(good, good.size() - 1)};
  for (const Bytes& bytes : cases) {
    const std::optional<PreviewPicture> picture = make_preview_picture(bytes);
    EXPECT_FALSE(picture) << bytes.size();
    // Even with no picture, painting still fills the box with the background.
    EXPECT_EQ(PaintedBox(picture).at(5, 5), PaintedBox::kBackground);
  }
}

}  // namespace
}  // namespace hemu
