/*
 * Decodes the fixed little-endian fields of the icon format: the file header, a directory entry,
 * and an image's own header, telling a PNG from a bitmap by its signature.
 */
#include "icons/ico_format.h"

#include "base/byte_order.h"
#include "icons/png_header.h"

namespace hemu {

namespace {

// Width, height, planes and the bits per pixel at offset 14 are the bitmap header fields used.
constexpr std::size_t kBitmapFieldsEnd = 16;

}  // namespace

// A count of 0 passes; callers then get an empty directory.
std::optional<std::size_t> read_ico_header(const std::uint8_t* header) {
  if (read_u16_le(header) != 0 || read_u16_le(header + 2) != 1)
    return std::nullopt;
  return read_u16_le(header + 4);
}

IcoEntry read_ico_entry(const std::uint8_t* entry) {
  IcoEntry read;
  read.width = entry[0];
  read.height = entry[1];
  read.colours = entry[2];
  // Bytes 3 to 7 (reserved, planes, bit count) are skipped: an image's numbers come from its own
  // header.
  read.byte_count = read_u32_le(entry + 8);
  read.offset = read_u32_le(entry + 12);
  return read;
}

ImageFacts read_image_facts(const std::uint8_t* data, std::size_t size) {
  ImageFacts facts;
  if (starts_with_png_signature(data, size)) {
    facts.png = true;
    if (const std::optional<PngHeader> header = read_png_header(data, size)) {
      facts.width = to_signed(header->width);
      facts.height = to_signed(header->height);
      facts.planes = 1;
      facts.bit_count = header->bit_count;
      facts.complete = true;
    }
    return facts;
  }
  if (size >= 8)
    facts.width = read_i32_le(data + 4);
  // Each field is read only when the bytes cover it: a 13-byte bitmap gets width and height, not
  // planes. A stored height of 64 gives 32 colour rows.
  if (size >= 12)
    facts.height = read_i32_le(data + 8) / 2;
  if (size >= 14)
    facts.planes = read_u16_le(data + 12);
  if (size >= kBitmapFieldsEnd)
    facts.bit_count = read_u16_le(data + 14);
  facts.complete = size >= kBitmapFieldsEnd;
  return facts;
}

}  // namespace hemu
