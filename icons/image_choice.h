#pragma once
// Which image of an icon file the preview box shows, and where its data lie.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace hemu {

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
// or the chosen data are cut short, or when the chosen data are neither a PNG with a complete
// IHDR nor long enough for the bitmap header fields used. Nothing beyond size is ever read.
std::optional<PreviewImage> choose_preview_image(const std::uint8_t* data, std::size_t size);

}  // namespace hemu
