#pragma once
// The few facts about a PNG-compressed icon image that the icon file directory needs. Icon files
// of newer systems store their large images as whole PNG files instead of bitmaps.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace hemu {

constexpr std::size_t kPngSignatureSize = 8;

// Whether the bytes begin with the 8-byte PNG signature.
bool starts_with_png_signature(const std::uint8_t* bytes, std::size_t size);

struct PngHeader {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // Bits per pixel of the decoded image: channels times bit depth (RGBA at depth 8 gives 32);
  // 0 for a colour type the format does not define.
  std::uint16_t bit_count = 0;
};

// The image header chunk that must follow the signature; nothing when the bytes do not begin
// with the signature and a complete IHDR chunk header and body.
std::optional<PngHeader> read_png_header(const std::uint8_t* bytes, std::size_t size);

}  // namespace hemu
