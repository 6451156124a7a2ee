// Any bytes as the preview's picture: the chosen image always lies inside the bytes, describes
// what is there, claims only sizes an icon can have, and is drawn inside the box with its shape
// kept.

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "icons/ico_format.h"
#include "icons/image_choice.h"
#include "icons/png_header.h"

namespace {

void require(bool condition) {
  if (!condition)
    std::abort();
}

constexpr int kBox = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A copy of exactly size bytes, so that AddressSanitizer catches any read past the end.
  std::vector<std::uint8_t> bytes(data, data + size);
  const std::optional<hemu::PreviewImage> image =
      hemu::choose_preview_image(bytes.data(), bytes.size());
  if (!image)
    return 0;
  require(image->offset <= size && image->size <= size - image->offset);
  const std::uint8_t* start = bytes.data() + image->offset;
  require(image->png == hemu::starts_with_png_signature(start, image->size));
  require(image->png || image->size >= 16);

  // The size rule: what the image's own header says, within the sides an icon may have.
  const hemu::ImageFacts facts = hemu::read_image_facts(start, image->size);
  require(facts.width == image->width && facts.height == image->height);
  const std::int32_t largest = image->png ? hemu::kLargestPngSide : hemu::kLargestBitmapSide;
  require(image->width >= 1 && image->width <= largest);
  require(image->height >= 1 && image->height <= largest);

  // The size it is drawn at: a bitmap's own; a PNG's own when it fits, else scaled into the box
  // with its longer side the box's and the shorter within a pixel of its share.
  const hemu::DrawSize drawn = hemu::preview_draw_size(*image, kBox);
  if (!image->png || (image->width <= kBox && image->height <= kBox)) {
    require(drawn.width == image->width && drawn.height == image->height);
    return 0;
  }
  require(drawn.width >= 1 && drawn.width <= kBox && drawn.height >= 1 && drawn.height <= kBox);
  const std::int64_t longer = std::max(image->width, image->height);
  require(std::max(drawn.width, drawn.height) == kBox);
  // |drawn * longer - side * box| <= longer: within one pixel of the exact length.
  require(std::llabs(std::int64_t{drawn.width} * longer - std::int64_t{image->width} * kBox) <=
          longer);
  require(std::llabs(std::int64_t{drawn.height} * longer - std::int64_t{image->height} * kBox) <=
          longer);
  return 0;
}
