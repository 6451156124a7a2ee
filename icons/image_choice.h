#pragma once
// Which image of an icon file the preview box shows, where its data lie, and the size it is
// drawn at.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace hemu {

// The sides an image may claim and still be shown: a bitmap as large as icons come, a PNG up to
// four times that (it is scaled down to the box anyway). Anything else, however the header came
// by it, is kept away from the system's icon functions, which divide by such numbers or try to
// allocate for them.
inline constexpr std::int32_t kLargestBitmapSide = 256;
inline constexpr std::int32_t kLargestPngSide = 1024;

struct PreviewImage {
  std::size_t offset = 0;  // of the image data, from the start of the file
  std::size_t size = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;  // rows of the colour part: half the bitmap header's height
  std::uint16_t bit_count = 0;
  bool png = false;  // the data are a PNG file; width and height come from its IHDR chunk
};

// The first image listed as 32 pixels wide with 16 or more colours, else the last image listed.
// Nothing when the bytes are not an icon file with at least one image, when an entry to be read
// or the chosen data are cut short, when the chosen data are neither a PNG with a complete IHDR
// nor long enough for the bitmap header fields used, or when the chosen image's width or height
// lies outside 1 to kLargestBitmapSide (a bitmap) or 1 to kLargestPngSide (a PNG). Nothing
// beyond size is ever read.
std::optional<PreviewImage> choose_preview_image(const std::uint8_t* data, std::size_t size);

struct DrawSize {
  int width = 0;
  int height = 0;
};

// The size the chosen image is drawn at in a square box of side pixels: a bitmap at its own
// size, cut at the box's edges; a PNG no larger than the box at its own size, and a larger one
// scaled down to fit the box whole, its aspect ratio kept (rounded to the nearest pixel, at
// least one pixel a side).
DrawSize preview_draw_size(const PreviewImage& image, int side);

}  // namespace hemu
