#pragma once
// The fixed parts of the icon file format (.ico), read in one place for every reader: the file
// header, the directory entries, and what an image's own header says about it.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace hemu {

constexpr std::size_t kIcoHeaderSize = 6;
constexpr std::size_t kIcoEntrySize = 16;

// The image count of a 6-byte icon file header; nothing when the header is not an icon's
// (reserved 0, type 1).
std::optional<std::size_t> read_ico_header(const std::uint8_t* header);

// One 16-byte directory entry. Width and height 0 stand for 256.
struct IcoEntry {
  std::uint8_t width = 0;
  std::uint8_t height = 0;
  std::uint8_t colours = 0;
  std::uint32_t byte_count = 0;
  std::uint32_t offset = 0;
};
IcoEntry read_ico_entry(const std::uint8_t* entry);

// What an image's own header says: a bitmap's BITMAPINFOHEADER (whose height counts the mask
// rows too, so the colour part is half of it) or a PNG file's IHDR chunk (one plane, channels
// times bit depth bits).
struct ImageFacts {
  std::int32_t width = 0;
  std::int32_t height = 0;  // rows of the colour part only
  std::uint16_t planes = 0;
  std::uint16_t bit_count = 0;
  bool png = false;
  // Every field could be read: a PNG with a whole IHDR, or a bitmap of at least 16 bytes. A
  // shorter bitmap reads the fields it holds and leaves the rest 0; a PNG signature without a
  // whole IHDR leaves every number 0.
  bool complete = false;
};
ImageFacts read_image_facts(const std::uint8_t* data, std::size_t size);

}  // namespace hemu
