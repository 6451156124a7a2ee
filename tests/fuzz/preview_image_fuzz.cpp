// Any bytes as the preview's picture: the chosen image always lies inside the bytes and
// describes what is there.

#include <cstdlib>
#include <vector>

#include "icons/image_choice.h"
#include "icons/png_header.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A copy of exactly size bytes, so that AddressSanitizer catches any read past the end.
  std::vector<std::uint8_t> bytes(data, data + size);
  const std::optional<hemu::PreviewImage> image =
      hemu::choose_preview_image(bytes.data(), bytes.size());
  if (!image)
    return 0;
  if (image->offset > size || image->size > size - image->offset)
    std::abort();
  const std::uint8_t* start = bytes.data() + image->offset;
  if (image->png != hemu::starts_with_png_signature(start, image->size))
    std::abort();
  if (!image->png && image->size < 16)
    std::abort();
  return 0;
}
