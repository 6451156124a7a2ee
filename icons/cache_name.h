#pragma once
// Random names for the icon cache files. Each extracting browse writes its icon into a new file
// of the cache folder, named from the tick count so that names rarely repeat between runs.

#include <cstdint>
#include <functional>
#include <string>

namespace hemu {

// Milliseconds since system start; wraps modulo 2^32 like the platform's counter.
class TickSource {
 public:
  virtual ~TickSource() = default;
  virtual std::uint32_t milliseconds() = 0;
};

// The program-wide name state. The program holds one for its whole run; the counter starts at 0.
class CacheNameGenerator {
 public:
  explicit CacheNameGenerator(TickSource& ticks) : ticks_(ticks) {}

  // "Cache", ten numbers from 0 to 10 written back to back, ".ico". Reads the tick source ten
  // times and advances the seed counter at each read.
  std::string make_name();

 private:
  TickSource& ticks_;
  std::uint32_t seed_counter_ = 0;
};

// Whether a file, folder or link of that path exists.
using PathExists = std::function<bool(const std::string& path)>;

// How many names one new cache path may draw. The rule reaches only some tens of thousands of
// names in practice (the ten numbers of a name mostly repeat one another, and ticks 64 apart
// mostly give the same name), and names drawn again within one tick run through fewer still: a
// cache folder that holds thousands of earlier captures makes a new one draw dozens of names,
// and its name space fills up at several thousand. A draw costs microseconds, so a thousand
// cost a blink; then the capture gives up as one that wrote nothing.
inline constexpr int kCacheNameDraws = 1000;

// The path of a new cache file: the cache folder ("Temp\" beneath the Windows folder, which
// comes with its trailing backslash, or is empty, leaving a path relative to the current
// directory) and the first drawn name that names nothing in the cache folder nor in the icon
// store. A name in use there belongs to an earlier capture, to another association's stored
// icon, or to whoever planted it. Every draw advances the counter as make_name does. The empty
// text when kCacheNameDraws names in a row were all taken.
std::string new_icon_cache_path(const std::string& windows_folder, CacheNameGenerator& names,
                                const PathExists& exists);

}  // namespace hemu
