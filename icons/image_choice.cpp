#include "icons/image_choice.h"

#include "icons/byte_order.h"
#include "icons/png_header.h"

namespace hemu {

namespace {

constexpr std::size_t kHeaderSize = 6;
constexpr std::size_t kEntrySize = 16;
// Width, height and the bits per pixel at offset 14 are the header fields the preview reads.
constexpr std::size_t kBitmapFieldsEnd = 16;

}  // namespace

std::optional<PreviewImage> choose_preview_image(const std::uint8_t* data, std::size_t size) {
  if (size < kHeaderSize || read_u16_le(data) != 0 || read_u16_le(data + 2) != 1)
    return std::nullopt;
  const std::size_t count = read_u16_le(data + 4);
  if (count == 0)
    return std::nullopt;

  const std::uint8_t* chosen = nullptr;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry_offset = kHeaderSize + i * kEntrySize;
    if (entry_offset > size || size - entry_offset < kEntrySize)
      return std::nullopt;
    chosen = data + entry_offset;
    const std::uint8_t width = chosen[0];
    const std::uint8_t colours = chosen[2];
    if (colours >= 16 && width == 32)
      break;
  }

  const std::uint32_t data_size = read_u32_le(chosen + 8);
  const std::uint32_t data_offset = read_u32_le(chosen + 12);
  if (data_offset > size || data_size > size - data_offset)
    return std::nullopt;
  PreviewImage image;
  image.offset = data_offset;
  image.size = data_size;
  const std::uint8_t* image_data = data + data_offset;
  if (starts_with_png_signature(image_data, image.size)) {
    const std::optional<PngHeader> header = read_png_header(image_data, image.size);
    if (!header)
      return std::nullopt;
    image.png = true;
    image.width = to_signed(header->width);
    image.height = to_signed(header->height);
    image.bit_count = header->bit_count;
    return image;
  }
  if (image.size < kBitmapFieldsEnd)
    return std::nullopt;
  image.width = read_i32_le(image_data + 4);
  image.height = read_i32_le(image_data + 8) / 2;
  image.bit_count = read_u16_le(image_data + 14);
  return image;
}

}  // namespace hemu
