#pragma once
// Random names for the icon cache files. Each extracting browse writes its icon into a new file
// of the cache folder, named from the tick count so that names rarely repeat between runs.

#include <cstdint>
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

  std::uint32_t seed_counter() const { return seed_counter_; }

 private:
  TickSource& ticks_;
  std::uint32_t seed_counter_ = 0;
};

// The cache folder is "Temp\" beneath the Windows folder, which comes with its trailing
// backslash (or is empty, leaving a path relative to the current directory).
std::string new_icon_cache_path(const std::string& windows_folder, CacheNameGenerator& names);

}  // namespace hemu
