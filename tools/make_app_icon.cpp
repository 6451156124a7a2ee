// Draws the program's icon and writes it as an .ico file with 64, 48 and 32 pixel images of 32
// bits per pixel: a document sheet with a folded corner and a blue badge whose arrow points
// away from it, for "this kind of file opens with that program".
//   make_app_icon output.ico
// Standard C++ only, so the build can run it on the host even when it cross-compiles.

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

// One icon image: a BITMAPINFOHEADER of twice the height, BGRA rows bottom up, then the AND
// mask (set where the pixel is fully transparent) in rows padded to 32 bits.
std::vector<std::uint8_t> icon_image(const Canvas& canvas) {
  const int size = canvas.size();
  const int mask_row = ((size + 31) / 32) * 4;
  std::vector<std::uint8_t> out;
  put32(out, 40);
  put32(out, size);
  put32(out, size * 2);
  put16(out, 1);
  put16(out, 32);
  put32(out, 0);
  put32(out, size * size * 4 + mask_row * size);
  for (int i = 0; i < 4; ++i)
    put32(out, 0);
  auto byte = [](double v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
  };
  for (int y = size - 1; y >= 0; --y) {
    for (int x = 0; x < size; ++x) {
      const Colour& c = canvas.at(x, y);
      out.push_back(byte(c.b));
      out.push_back(byte(c.g));
      out.push_back(byte(c.r));
      out.push_back(byte(c.a));
    }
  }
  for (int y = size - 1; y >= 0; --y) {
    std::vector<std::uint8_t> row(mask_row, 0);
    for (int x = 0; x < size; ++x)
      if (byte(canvas.at(x, y).a) == 0)
        row[x / 8] |= 0x80 >> (x % 8);
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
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
