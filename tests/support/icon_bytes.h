#pragma once
// Hand-built bytes of icon images and icon files, laid out field by field so that the tests do
// not depend on the code they check.

#include <cstdint>
#include <string>
#include <vector>

namespace hemu::testkit {

using Bytes = std::vector<std::uint8_t>;

inline void put_u16(Bytes& bytes, std::size_t at, std::uint16_t value) {
  if (bytes.size() < at + 2)
    bytes.resize(at + 2);
  bytes[at] = static_cast<std::uint8_t>(value);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

inline void put_u32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  if (bytes.size() < at + 4)
    bytes.resize(at + 4);
  for (int i = 0; i < 4; ++i)
    bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

inline void put_bytes(Bytes& bytes, std::size_t at, const Bytes& data) {
  if (bytes.size() < at + data.size())
    bytes.resize(at + data.size());
  std::copy(data.begin(), data.end(), bytes.begin() + at);
}

inline std::uint16_t get_u16(const Bytes& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes.at(at) | bytes.at(at + 1) << 8);
}

inline std::uint32_t get_u32(const Bytes& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(get_u16(bytes, at)) |
         static_cast<std::uint32_t>(get_u16(bytes, at + 2)) << 16;
}

struct BitmapFields {
  std::int32_t width = 32;
  std::int32_t height = 64;  // as the header stores it: colour and mask rows together
  std::uint16_t planes = 1;
  std::uint16_t bit_count = 32;
  std::uint32_t size_image = 0;
};

// A bitmap image of total_size bytes (at least 40): the header fields given, the rest a pattern
// that starts from seed, so that images can be told apart.
inline Bytes bitmap_image(const BitmapFields& fields, std::size_t total_size, std::uint8_t seed) {
  Bytes bytes(total_size);
  for (std::size_t i = 0; i < total_size; ++i)
    bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
  put_u32(bytes, 0, 40);
  put_u32(bytes, 4, static_cast<std::uint32_t>(fields.width));
  put_u32(bytes, 8, static_cast<std::uint32_t>(fields.height));
  put_u16(bytes, 12, fields.planes);
  put_u16(bytes, 14, fields.bit_count);
  put_u32(bytes, 16, 0);
  put_u32(bytes, 20, fields.size_image);
  return bytes;
}

// The start of a PNG file: signature and IHDR chunk (length, type, width, height, depth,
// colour type, compression, filter, interlace, CRC), then extra bytes standing for the rest.
inline Bytes png_image(std::uint32_t width, std::uint32_t height, std::uint8_t depth,
                       std::uint8_t colour_type, std::size_t extra = 12) {
  Bytes bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  for (int shift = 24; shift >= 0; shift -= 8)
    bytes.push_back(static_cast<std::uint8_t>(width >> shift));
  for (int shift = 24; shift >= 0; shift -= 8)
    bytes.push_back(static_cast<std::uint8_t>(height >> shift));
  bytes.insert(bytes.end(), {depth, colour_type, 0, 0, 0, 0xDE, 0xAD, 0xBE, 0xEF});
  for (std::size_t i = 0; i < extra; ++i)
    bytes.push_back(static_cast<std::uint8_t>(i));
  return bytes;
}

inline Bytes prefix(const Bytes& bytes, std::size_t count) {
  return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count));
}

// One directory entry of an icon file, as the file stores it.
struct Entry {
  std::uint8_t width = 0;
  std::uint8_t height = 0;
  std::uint8_t colours = 0;
  std::uint8_t reserved = 0;
  std::uint16_t planes = 0;
  std::uint16_t bit_count = 0;
  std::uint32_t size = 0;
  std::uint32_t offset = 0;
};

inline void put_entry(Bytes& bytes, std::size_t at, const Entry& entry) {
  if (bytes.size() < at + 16)
    bytes.resize(at + 16);
  bytes[at] = entry.width;
  bytes[at + 1] = entry.height;
  bytes[at + 2] = entry.colours;
  bytes[at + 3] = entry.reserved;
  put_u16(bytes, at + 4, entry.planes);
  put_u16(bytes, at + 6, entry.bit_count);
  put_u32(bytes, at + 8, entry.size);
  put_u32(bytes, at + 12, entry.offset);
}

inline Entry get_entry(const Bytes& bytes, std::size_t at) {
  return Entry{bytes.at(at),           bytes.at(at + 1),       bytes.at(at + 2),
               bytes.at(at + 3),       get_u16(bytes, at + 4), get_u16(bytes, at + 6),
               get_u32(bytes, at + 8), get_u32(bytes, at + 12)};
}

inline bool operator==(const Entry& a, const Entry& b) {
  return a.width == b.width && a.height == b.height && a.colours == b.colours &&
         a.reserved == b.reserved && a.planes == b.planes && a.bit_count == b.bit_count &&
         a.size == b.size && a.offset == b.offset;
}

inline std::ostream& operator<<(std::ostream& out, const Entry& e) {
  return out << "{w " << int{e.width} << " h " << int{e.height} << " colours " << int{e.colours}
             << " reserved " << int{e.reserved} << " planes " << e.planes << " bits " << e.bit_count
             << " size " << e.size << " offset " << e.offset << "}";
}

// An icon file with the header 0, 1, count, the given entries and each image placed at the
// offset of its entry; the entries' other fields are left as given.
inline Bytes icon_file(const std::vector<Entry>& entries, const std::vector<Bytes>& images) {
  Bytes bytes;
  put_u16(bytes, 0, 0);
  put_u16(bytes, 2, 1);
  put_u16(bytes, 4, static_cast<std::uint16_t>(entries.size()));
  for (std::size_t i = 0; i < entries.size(); ++i)
    put_entry(bytes, 6 + 16 * i, entries[i]);
  for (std::size_t i = 0; i < images.size(); ++i)
    put_bytes(bytes, entries[i].offset, images[i]);
  return bytes;
}

// The same image with its biSizeImage field (bytes 20 to 23) zeroed.
inline Bytes without_size_image(Bytes image) {
  if (image.size() >= 24)
    put_u32(image, 20, 0);
  return image;
}

}  // namespace hemu::testkit
