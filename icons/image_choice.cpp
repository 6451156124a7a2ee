/*
 * Picks the image an icon file's preview box shows and the size it is drawn at. The directory is
 * read entry by entry, and the chosen entry's data are bounds-checked against the buffer. Its
 * image header then gives a width and height, which are range-checked before a PreviewImage is
 * returned.
 */
#include "icons/image_choice.h"

#include "icons/ico_format.h"

namespace hemu {

namespace {

bool within(std::int32_t value, std::int32_t largest) {
  return value >= 1 && value <= largest;
}

}  // namespace

std::optional<PreviewImage> choose_preview_image(const std::uint8_t* data, std::size_t size) {
  if (size < kIcoHeaderSize)
    return std::nullopt;
  const std::optional<std::size_t> count = read_ico_header(data);
  if (!count || *count == 0)
    return std::nullopt;

  IcoEntry chosen;
  for (std::size_t i = 0; i < *count; ++i) {
    const std::size_t entry_offset = kIcoHeaderSize + i * kIcoEntrySize;
    // Written as a subtraction so that an offset near size cannot wrap the sum; an entry cut short
    // before a match rejects the whole file.
    if (entry_offset > size || size - entry_offset < kIcoEntrySize)
      return std::nullopt;
    chosen = read_ico_entry(data + entry_offset);
    if (chosen.colours >= 16 && chosen.width == 32)
      break;
  }

  if (chosen.offset > size || chosen.byte_count > size - chosen.offset)
    return std::nullopt;
  const ImageFacts facts = read_image_facts(data + chosen.offset, chosen.byte_count);
  if (!facts.complete)
    return std::nullopt;
  const std::int32_t largest = facts.png ? kLargestPngSide : kLargestBitmapSide;
  if (!within(facts.width, largest) || !within(facts.height, largest))
    return std::nullopt;
  PreviewImage image;
  image.offset = chosen.offset;
  image.size = chosen.byte_count;
  image.width = facts.width;
  image.height = facts.height;
  image.bit_count = facts.bit_count;
  image.png = facts.png;
  return image;
}

DrawSize preview_draw_size(const PreviewImage& image, int side) {
  const std::int64_t width = image.width, height = image.height;
  if (!image.png || (width <= side && height <= side))
    return {image.width, image.height};
  // The longer side becomes the box's; the shorter one keeps the ratio.
  const std::int64_t longer = width > height ? width : height;
  auto scaled = [&](std::int64_t length) {
    // Rounds to the nearest pixel: a 512 by 256 PNG in a 32 box gives (512*32+256)/512 = 32 and
    // (256*32+256)/512 = 16.
    const std::int64_t fitted = (length * side + longer / 2) / longer;
    return static_cast<int>(fitted < 1 ? 1 : fitted);
  };
  return {scaled(width), scaled(height)};
}

}  // namespace hemu
