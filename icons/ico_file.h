#pragma once
// Icon images and the icon file (.ico) that holds them, read and written over small byte
// interfaces so that the rules run without the platform's file functions.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace hemu {

// One image of an icon: a bitmap (a BITMAPINFOHEADER with its pixels and mask) or a whole PNG
// file. The numbers describe the image as its own header does; a directory that listed the image
// elsewhere plays no part.
struct IconImage {
  std::vector<std::uint8_t> bytes;
  // Memory the set does not own, used instead of bytes when a source lent its own (a file or
  // module mapped for the extraction); it must outlive the set.
  const std::uint8_t* borrowed = nullptr;
  std::size_t borrowed_size = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;  // rows of the colour part only: the header counts the mask rows too
  std::uint16_t planes = 0;
  std::uint16_t bit_count = 0;
  bool png = false;

  const std::uint8_t* data() const { return borrowed ? borrowed : bytes.data(); }
  std::size_t size() const { return borrowed ? borrowed_size : bytes.size(); }
};

using IconImageSet = std::vector<IconImage>;

// The largest icon file a capture writes, and the most the preview reads back: 16 MiB, two
// hundred times the largest first icon group among the modules of a Windows installation. A
// directory or group may name one image any number of times, so a small source can ask for
// gigabytes; a source asking for more than this is treated as one without icons. Offsets in the
// file stay far below the format's 4 GiB limit.
inline constexpr std::uint64_t kLargestIconFile = 16 * 1024 * 1024;

// The size of the icon file that holds count images of image_bytes bytes in all: header,
// directory and images. Nothing when that passes kLargestIconFile, or count passes the format's
// 16-bit image count.
std::optional<std::uint64_t> icon_file_size(std::uint64_t count, std::uint64_t image_bytes);
// The same for the images of a set.
std::optional<std::uint64_t> icon_file_size(const IconImageSet& images);

// Takes the numbers from the bytes. A bitmap too short for one of its header fields reads that
// field as 0. A PNG image is described by its IHDR chunk (one plane, channels times bit depth
// bits); a PNG signature without a complete IHDR leaves every number 0.
IconImage make_icon_image(std::vector<std::uint8_t> bytes);
// The same for memory the image does not own.
IconImage borrow_icon_image(const std::uint8_t* data, std::size_t size);

// Random access to the bytes of a file.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::uint64_t size() = 0;
  virtual bool seek(std::uint64_t offset) = 0;
  // True only when all count bytes were read.
  virtual bool read_exact(std::uint8_t* buffer, std::size_t count) = 0;
  // The count bytes at offset in memory that stays valid as long as the source, or null when
  // the source has no such memory (or the bytes do not lie inside it): they are read instead.
  virtual const std::uint8_t* lend(std::uint64_t offset, std::size_t count) {
    (void)offset;
    (void)count;
    return nullptr;
  }
};

// Sequential output of a file being written.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // The number of bytes written; fewer than count means the writing failed.
  virtual std::size_t write(const std::uint8_t* data, std::size_t count) = 0;
};

// Every image of an icon file, in directory order. Of each directory entry only the image's
// byte count and offset are used. Nothing when the header is not that of an icon (reserved 0,
// type 1), when the directory or any image does not lie wholly inside the source, or when the
// images add up to more than an icon file may hold (icon_file_size): the sizes are checked
// against the source and the bound before anything is allocated for the images.
// Images the source can lend are borrowed rather than copied.
std::optional<IconImageSet> read_icon_file(ByteSource& source);

// Writes the images as an icon file: the header, a directory computed from the images alone and
// the images back to back, in set order. A bitmap's biSizeImage field (bytes 20 to 23) is written
// as 0, which is always valid for uncompressed bitmaps and drops a value the source may have got
// wrong; the held bytes are not changed. PNG images are written unchanged. A write that falls
// short ends the writing at once and gives false; what was written stays in the sink.
// A set too large for an icon file (icon_file_size) writes nothing and gives false.
bool write_icon_file(const IconImageSet& images, ByteSink& sink);

}  // namespace hemu
