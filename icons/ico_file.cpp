/*
 * Reads and writes icon files over the byte interfaces. read_icon_file checks the header with
 * read_ico_header and fits the directory inside the source. It weighs the summed entry sizes with
 * icon_file_size before allocating anything, then borrows each image the source lends or reads a
 * copy. Each image is described by read_image_facts through describe. write_icon_file rebuilds the
 * directory from those facts, writes the header, then entries with running offsets, then the
 * images in the same order, zeroing each bitmap's biSizeImage.
 */
#include "icons/ico_file.h"

#include <limits>
#include <new>
#include <utility>

#include "base/byte_order.h"
#include "icons/ico_format.h"

namespace hemu {

namespace {

// The bitmap header's biSizeImage field occupies bytes 20 to 23.
constexpr std::size_t kSizeImageOffset = 20;
constexpr std::size_t kSizeImageEnd = 24;

// A zero count succeeds without calling the sink; any shorter write counts as failure.
bool write_all(ByteSink& sink, const std::uint8_t* data, std::size_t count) {
  return count == 0 || sink.write(data, count) == count;
}

bool write_u16(ByteSink& sink, std::uint16_t value) {
  std::uint8_t bytes[2];
  write_u16_le(bytes, value);
  return write_all(sink, bytes, sizeof bytes);
}

// Planes times bits: 1 plane of 4 bits gives 16 colours; 8 bits or more give 0.
std::uint8_t colour_count(const IconImage& image) {
  const unsigned bits_per_pixel = unsigned{image.planes} * image.bit_count;
  return bits_per_pixel < 8 ? static_cast<std::uint8_t>(1u << bits_per_pixel) : 0;
}

bool write_image(ByteSink& sink, const IconImage& image) {
  const std::uint8_t* bytes = image.data();
  const std::size_t size = image.size();
  // An image too short to hold the field has nothing to clear and goes out as it is, like a PNG:
  // dropping it would leave the directory describing fewer images than the source holds.
  if (image.png || size < kSizeImageEnd)
    return write_all(sink, bytes, size);
  // Only the first 24 bytes are copied, so the held image stays unchanged while its field goes out
  // as 0.
  std::uint8_t head[kSizeImageEnd];
  std::copy(bytes, bytes + kSizeImageOffset, head);
  write_u32_le(head + kSizeImageOffset, 0);
  return write_all(sink, head, sizeof head) &&
         write_all(sink, bytes + kSizeImageEnd, size - kSizeImageEnd);
}

// Takes the numbers from the image's own header.
void describe(IconImage& image) {
  const ImageFacts facts = read_image_facts(image.data(), image.size());
  image.width = facts.width;
  image.height = facts.height;
  image.planes = facts.planes;
  image.bit_count = facts.bit_count;
  image.png = facts.png;
}

}  // namespace

// Example: 2 images of 1000 bytes give 6 + 2 × 16 = 38 directory bytes, 1038 in all. The limit
// test subtracts rather than adds so it cannot wrap.
std::optional<std::uint64_t> icon_file_size(std::uint64_t count, std::uint64_t image_bytes) {
  if (count > std::numeric_limits<std::uint16_t>::max())
    return std::nullopt;
  const std::uint64_t directory_end = kIcoHeaderSize + kIcoEntrySize * count;
  if (image_bytes > kLargestIconFile || directory_end > kLargestIconFile - image_bytes)
    return std::nullopt;
  return directory_end + image_bytes;
}

IconImage make_icon_image(std::vector<std::uint8_t> bytes) {
  IconImage image;
  image.bytes = std::move(bytes);
  describe(image);
  return image;
}

IconImage borrow_icon_image(const std::uint8_t* data, std::size_t size) {
  IconImage image;
  image.borrowed = data;
  image.borrowed_size = size;
  describe(image);
  return image;
}

std::optional<IconImageSet> read_icon_file(ByteSource& source) {
  const std::uint64_t size = source.size();
  std::uint8_t header[kIcoHeaderSize];
  if (!source.read_exact(header, sizeof header))
    return std::nullopt;
  const std::optional<std::size_t> count = read_ico_header(header);
  if (!count)
    return std::nullopt;
  // The count is a 16-bit field, so the directory is at most 65535 × 16 bytes; size is checked
  // against the header first so the subtraction cannot wrap.
  const std::size_t directory_size = *count * kIcoEntrySize;
  if (size < kIcoHeaderSize || directory_size > size - kIcoHeaderSize)
    return std::nullopt;
  try {
    std::vector<std::uint8_t> directory(directory_size);
    if (!source.read_exact(directory.data(), directory.size()))
      return std::nullopt;
    // Entries may all name the same large image: the whole capture is weighed before any of it
    // is taken.
    std::uint64_t image_bytes = 0;
    // Up to 65535 byte counts of 32 bits each cannot overflow the 64-bit sum.
    for (std::size_t i = 0; i < *count; ++i)
      image_bytes += read_ico_entry(directory.data() + i * kIcoEntrySize).byte_count;
    if (!icon_file_size(*count, image_bytes))
      return std::nullopt;
    IconImageSet images;
    images.reserve(*count);
    for (std::size_t i = 0; i < *count; ++i) {
      const IcoEntry entry = read_ico_entry(directory.data() + i * kIcoEntrySize);
      // A damaged entry must not make us allocate what the file could never hold.
      if (entry.byte_count > size || entry.offset > size - entry.byte_count)
        return std::nullopt;
      // A lent pointer is kept in the image, so the set depends on the source staying alive.
      if (const std::uint8_t* lent = source.lend(entry.offset, entry.byte_count)) {
        images.push_back(borrow_icon_image(lent, entry.byte_count));
        continue;
      }
      std::vector<std::uint8_t> bytes(entry.byte_count);
      if (!source.seek(entry.offset) || !source.read_exact(bytes.data(), bytes.size()))
        return std::nullopt;
      images.push_back(make_icon_image(std::move(bytes)));
    }
    return images;
  } catch (const std::bad_alloc&) {
    // Like any other failure, running out of memory reads as no icon.
    return std::nullopt;
  }
}

std::optional<std::uint64_t> icon_file_size(const IconImageSet& images) {
  std::uint64_t image_bytes = 0;
  for (const IconImage& image : images)
    image_bytes += image.size();
  return icon_file_size(images.size(), image_bytes);
}

bool write_icon_file(const IconImageSet& images, ByteSink& sink) {
  if (!icon_file_size(images))
    return false;
  // Images start right after the directory: 3 images give 6 + 48 = 54, the first entry's offset.
  const std::uint64_t data_start = kIcoHeaderSize + kIcoEntrySize * images.size();

  if (!write_u16(sink, 0) || !write_u16(sink, 1) ||
      !write_u16(sink, static_cast<std::uint16_t>(images.size())))
    return false;
  // The total was bounded by kLargestIconFile above, so every running offset fits 32 bits.
  auto offset = static_cast<std::uint32_t>(data_start);
  for (const IconImage& image : images) {
    std::uint8_t entry[kIcoEntrySize] = {};
    // A width of 256 truncates to 0, which an entry reads as 256.
    entry[0] = static_cast<std::uint8_t>(image.width);
    entry[1] = static_cast<std::uint8_t>(image.height);
    entry[2] = colour_count(image);
    write_u16_le(entry + 4, image.planes);
    write_u16_le(entry + 6, image.bit_count);
    const auto byte_count = static_cast<std::uint32_t>(image.size());
    write_u32_le(entry + 8, byte_count);
    write_u32_le(entry + 12, offset);
    if (!write_all(sink, entry, sizeof entry))
      return false;
    offset += byte_count;
  }
  // Written in entry order, so each image lands at the offset its entry gave.
  for (const IconImage& image : images) {
    if (!write_image(sink, image))
      return false;
  }
  return true;
}

}  // namespace hemu
