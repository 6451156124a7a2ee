// Draws the program's icon and writes it as an .ico file with 64, 48 and 32 pixel images of 32
// bits per pixel: a document sheet with a folded corner and a blue badge whose arrow points
// away from it, for "this kind of file opens with that program".
//   make_app_icon output.ico
// Standard C++ only, so the build can run it on the host even when it cross-compiles.
// Each image is stored as a PNG file, which Windows (from Vista on) reads in icon resources as
// it reads bitmaps: the three images take a tenth of the bytes their bitmaps would, and the
// program file carries them.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

struct Point {
  double x, y;
};

struct Colour {
  double r, g, b, a;  // straight alpha, 0..1
};

Colour rgb(int value, double alpha = 1.0) {
  return {((value >> 16) & 255) / 255.0, ((value >> 8) & 255) / 255.0, (value & 255) / 255.0,
          alpha};
}

bool inside_polygon(const std::vector<Point>& polygon, Point p) {
  bool inside = false;
  for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const Point& a = polygon[i];
    const Point& b = polygon[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
      inside = !inside;
  }
  return inside;
}

double distance_to_segment(Point p, Point a, Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double t =
      std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Negative inside, positive outside, in pixels.
double polygon_distance(const std::vector<Point>& polygon, Point p) {
  double nearest = 1e9;
  for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++)
    nearest = std::min(nearest, distance_to_segment(p, polygon[j], polygon[i]));
  return inside_polygon(polygon, p) ? -nearest : nearest;
}

class Canvas {
 public:
  explicit Canvas(int size) : size_(size), pixels_(static_cast<std::size_t>(size * size)) {}

  // Paints colour over every pixel in proportion to the share of its 8 x 8 samples for which
  // covers(sample) holds: the anti-aliasing of every shape.
  template <typename Covers>
  void fill(Covers covers, Colour colour) {
    constexpr int kSamples = 8;
    for (int y = 0; y < size_; ++y) {
      for (int x = 0; x < size_; ++x) {
        int hits = 0;
        for (int sy = 0; sy < kSamples; ++sy)
          for (int sx = 0; sx < kSamples; ++sx)
            hits += covers(Point{x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples});
        if (hits)
          blend(pixels_[y * size_ + x], colour, colour.a * hits / (kSamples * kSamples));
      }
    }
  }

  int size() const { return size_; }
  const Colour& at(int x, int y) const { return pixels_[y * size_ + x]; }

 private:
  static void blend(Colour& under, const Colour& over, double alpha) {
    const double out = alpha + under.a * (1 - alpha);
    if (out <= 0)
      return;
    under.r = (over.r * alpha + under.r * under.a * (1 - alpha)) / out;
    under.g = (over.g * alpha + under.g * under.a * (1 - alpha)) / out;
    under.b = (over.b * alpha + under.b * under.a * (1 - alpha)) / out;
    under.a = out;
  }

  int size_;
  std::vector<Colour> pixels_{};
};

// The drawing works on a 16-unit grid, so that at 32, 48 and 64 pixels (2, 3 and 4 pixels a
// unit) the straight edges fall on pixel borders and stay sharp; only the badge is round.
Canvas draw(int size) {
  Canvas canvas(size);
  const double unit = size / 16.0;
  const double pixel = 1.0;
  auto at = [unit](double x, double y) { return Point{x * unit, y * unit}; };

  const std::vector<Point> sheet = {at(2, 1), at(8.5, 1), at(12, 4.5), at(12, 15), at(2, 15)};
  std::vector<Point> shadow;
  for (const Point& p : sheet)
    shadow.push_back({p.x + pixel, p.y + pixel});
  canvas.fill([&](Point p) { return polygon_distance(shadow, p) <= 0; }, rgb(0x000000, 0.22));
  canvas.fill([&](Point p) { return polygon_distance(sheet, p) <= 0; }, rgb(0x4A5A6E));
  canvas.fill([&](Point p) { return polygon_distance(sheet, p) <= -pixel; }, rgb(0xFFFFFF));

  const std::vector<Point> fold = {at(8.5, 1), at(8.5, 4.5), at(12, 4.5)};
  canvas.fill([&](Point p) { return polygon_distance(fold, p) <= 0; }, rgb(0x4A5A6E));
  canvas.fill([&](Point p) { return polygon_distance(fold, p) <= -pixel; }, rgb(0xD6DEE8));

  // Lines of text, a whole number of pixels thick at every size.
  const double line = std::max(1.0, std::round(unit / 2));
  const double line_ends[][2] = {{4, 10}, {4, 9}, {4, 7}};
  for (int i = 0; i < 3; ++i) {
    const double top = std::round((6 + 2 * i) * unit);
    const double left = line_ends[i][0] * unit, right = line_ends[i][1] * unit;
    canvas.fill(
        [&](Point p) { return p.x >= left && p.x < right && p.y >= top && p.y < top + line; },
        rgb(0x8E9BAB));
  }

  // The badge: a white rim that sets it off the sheet, then a blue disc lit from the top.
  const Point centre = at(11.4, 11.4);
  const double radius = 4.3 * unit;
  auto within = [&](double r) {
    return [&, r](Point p) { return std::hypot(p.x - centre.x, p.y - centre.y) <= r; };
  };
  canvas.fill(within(radius + pixel), rgb(0xFFFFFF));
  canvas.fill(within(radius), rgb(0x1259B8));
  canvas.fill(within(radius - pixel), rgb(0x1E7BE0));
  canvas.fill([&](Point p) { return within(radius - pixel)(p) && p.y < centre.y - 0.2 * radius; },
              rgb(0xFFFFFF, 0.12));

  // The arrow: a shaft and a head, pointing right.
  const double half_shaft = std::max(1.0, std::round(0.55 * unit));
  const std::vector<Point> arrow = {{centre.x - 2.6 * unit, centre.y - half_shaft},
                                    {centre.x + 0.2 * unit, centre.y - half_shaft},
                                    {centre.x + 0.2 * unit, centre.y - 2.0 * unit},
                                    {centre.x + 2.8 * unit, centre.y},
                                    {centre.x + 0.2 * unit, centre.y + 2.0 * unit},
                                    {centre.x + 0.2 * unit, centre.y + half_shaft},
                                    {centre.x - 2.6 * unit, centre.y + half_shaft}};
  canvas.fill([&](Point p) { return polygon_distance(arrow, p) <= 0; }, rgb(0xFFFFFF));
  return canvas;
}

void put16(std::vector<std::uint8_t>& out, unsigned value) {
  out.push_back(value & 255);
  out.push_back((value >> 8) & 255);
}

void put32(std::vector<std::uint8_t>& out, unsigned value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

std::uint8_t channel(double value) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255));
}

void put32_big_endian(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

std::uint32_t adler32(const std::vector<std::uint8_t>& data) {
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t byte : data) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

// Writes bits least significant first, as deflate packs them.
class BitWriter {
 public:
  explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}
  void bits(std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
      if (used_ == 0)
        out_.push_back(0);
      out_.back() |= static_cast<std::uint8_t>(((value >> i) & 1u) << used_);
      used_ = (used_ + 1) % 8;
    }
  }
  // A Huffman code goes out most significant bit first.
  void code(std::uint32_t value, int length) {
    for (int i = length - 1; i >= 0; --i)
      bits((value >> i) & 1u, 1);
  }

 private:
  std::vector<std::uint8_t>& out_;
  int used_ = 0;
};

// The fixed Huffman code of a literal or length symbol (RFC 1951, 3.2.6).
void put_symbol(BitWriter& writer, int symbol) {
  if (symbol < 144)
    writer.code(0x30 + symbol, 8);
  else if (symbol < 256)
    writer.code(0x190 + symbol - 144, 9);
  else if (symbol < 280)
    writer.code(symbol - 256, 7);
  else
    writer.code(0xC0 + symbol - 280, 8);
}

void put_match(BitWriter& writer, int length, int distance) {
  static const int kLengthBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                    31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
  static const int kLengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                     2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
  static const int kDistanceBase[] = {
      1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
      193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
  int code = 28;
  while (kLengthBase[code] > length)
    --code;
  put_symbol(writer, 257 + code);
  writer.bits(length - kLengthBase[code], kLengthExtra[code]);
  int distance_code = 29;
  while (kDistanceBase[distance_code] > distance)
    --distance_code;
  writer.code(distance_code, 5);
  writer.bits(distance - kDistanceBase[distance_code],
              distance_code < 4 ? 0 : distance_code / 2 - 1);
}

// A zlib stream of one deflate block with the fixed codes: greedy matching over chains of earlier
// positions with the same next three bytes. The images are mostly runs and repeated rows, which
// this finds; a tuned code table would save a few hundred bytes more.
std::vector<std::uint8_t> zlib_compress(const std::vector<std::uint8_t>& data) {
  constexpr int kWindow = 32768, kMinMatch = 3, kMaxMatch = 258, kMaxChain = 256;
  std::vector<std::uint8_t> out = {0x78, 0xDA};
  BitWriter writer(out);
  writer.bits(1, 1);  // the last block
  writer.bits(1, 2);  // fixed codes
  const std::size_t size = data.size();
  constexpr int kHashBits = 15;
  auto key = [&](std::size_t at) {
    return ((data[at] << 10) ^ (data[at + 1] << 5) ^ data[at + 2]) & ((1 << kHashBits) - 1);
  };
  std::vector<int> head(1 << kHashBits, -1), previous(size, -1);
  auto remember = [&](std::size_t at) {
    if (at + kMinMatch <= size) {
      previous[at] = head[key(at)];
      head[key(at)] = static_cast<int>(at);
    }
  };
  std::size_t at = 0;
  while (at < size) {
    int best_length = 0, best_distance = 0;
    if (at + kMinMatch <= size) {
      int chain = kMaxChain;
      for (int candidate = head[key(at)];
           candidate >= 0 && static_cast<int>(at) - candidate <= kWindow && chain-- > 0;
           candidate = previous[candidate]) {
        int length = 0;
        while (length < kMaxMatch && at + length < size &&
               data[candidate + length] == data[at + length])
          ++length;
        if (length > best_length) {
          best_length = length;
          best_distance = static_cast<int>(at) - candidate;
        }
      }
    }
    if (best_length >= kMinMatch) {
      put_match(writer, best_length, best_distance);
      for (int i = 0; i < best_length; ++i)
        remember(at + i);
      at += best_length;
    } else {
      put_symbol(writer, data[at]);
      remember(at);
      ++at;
    }
  }
  put_symbol(writer, 256);
  put32_big_endian(out, adler32(data));
  return out;
}

void put_chunk(std::vector<std::uint8_t>& png, const char* type,
               const std::vector<std::uint8_t>& data) {
  put32_big_endian(png, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  put32_big_endian(png, crc32(png.data() + start, png.size() - start));
}

// One icon image as a PNG file: 8-bit RGBA with straight alpha, rows top down, each row without
// a filter, which compresses best for these flat-coloured drawings.
std::vector<std::uint8_t> icon_image(const Canvas& canvas) {
  const int size = canvas.size();
  std::vector<std::uint8_t> rows;
  for (int y = 0; y < size; ++y) {
    rows.push_back(0);
    for (int x = 0; x < size; ++x) {
      const Colour& c = canvas.at(x, y);
      for (double value : {c.r, c.g, c.b, c.a})
        rows.push_back(channel(value));
    }
  }
  std::vector<std::uint8_t> header;
  put32_big_endian(header, size);
  put32_big_endian(header, size);
  // 8 bits a channel, RGBA, deflate, the standard filters, not interlaced.
  header.insert(header.end(), {8, 6, 0, 0, 0});

  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  put_chunk(png, "IHDR", header);
  put_chunk(png, "IDAT", zlib_compress(rows));
  put_chunk(png, "IEND", {});
  return png;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_app_icon output.ico\n");
    return 2;
  }
  const int sizes[] = {64, 48, 32};
  std::vector<std::vector<std::uint8_t>> images;
  for (int size : sizes)
    images.push_back(icon_image(draw(size)));

  std::vector<std::uint8_t> file;
  put16(file, 0);
  put16(file, 1);
  put16(file, static_cast<unsigned>(images.size()));
  unsigned offset = 6 + 16 * static_cast<unsigned>(images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    file.push_back(static_cast<std::uint8_t>(sizes[i]));
    file.push_back(static_cast<std::uint8_t>(sizes[i]));
    file.push_back(0);
    file.push_back(0);
    put16(file, 1);
    put16(file, 32);
    put32(file, static_cast<unsigned>(images[i].size()));
    put32(file, offset);
    offset += static_cast<unsigned>(images[i].size());
  }
  for (const auto& image : images)
    file.insert(file.end(), image.begin(), image.end());

  std::FILE* output = std::fopen(argv[1], "wb");
  if (!output || std::fwrite(file.data(), 1, file.size(), output) != file.size() ||
      std::fclose(output) != 0) {
    std::fprintf(stderr, "make_app_icon: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
