/*
 * Recognises the PNG signature and reads width, height and bits per pixel from the IHDR chunk that
 * follows it, in big-endian order, without reading past the given size.
 */
#include "icons/png_header.h"

#include <cstring>

#include "base/byte_order.h"

namespace hemu {

namespace {

constexpr std::uint8_t kSignature[kPngSignatureSize] = {0x89, 'P',  'N',  'G',
                                                        '\r', '\n', 0x1A, '\n'};
// Signature, chunk length, chunk type, then width, height, bit depth and colour type.
constexpr std::size_t kHeaderFieldsEnd = kPngSignatureSize + 4 + 4 + 4 + 4 + 1 + 1;

std::uint16_t channels_of(std::uint8_t colour_type) {
  switch (colour_type) {
    case 0:  // grey
    case 3:  // palette indices
      return 1;
    case 2:  // RGB
      return 3;
    case 4:  // grey and alpha
      return 2;
    case 6:  // RGBA
      return 4;
    default:
      return 0;
  }
}

}  // namespace

bool starts_with_png_signature(const std::uint8_t* bytes, std::size_t size) {
  return size >= kPngSignatureSize && std::memcmp(bytes, kSignature, kPngSignatureSize) == 0;
}

std::optional<PngHeader> read_png_header(const std::uint8_t* bytes, std::size_t size) {
  if (!starts_with_png_signature(bytes, size) || size < kHeaderFieldsEnd)
    return std::nullopt;
  // The chunk type follows the 8-byte signature and the 4-byte chunk length.
  if (std::memcmp(bytes + 12, "IHDR", 4) != 0)
    return std::nullopt;
  PngHeader header;
  header.width = read_u32_be(bytes + 16);
  header.height = read_u32_be(bytes + 20);
  const std::uint8_t depth = bytes[24];
  // An RGB image at depth 8 gives 3 * 8 = 24; a colour type outside the table gives 0 whatever the
  // depth.
  header.bit_count = static_cast<std::uint16_t>(channels_of(bytes[25]) * depth);
  return header;
}

}  // namespace hemu
