#pragma once
// The platform steps of an icon capture, as a small interface so that the browse commands run
// and are tested without the platform.

#include <cstdint>
#include <string>
#include <vector>

namespace hemu {

class IconCapture {
 public:
  virtual ~IconCapture() = default;
  // A path for a new icon cache file, beneath the Windows folder as it is at this call.
  virtual std::string new_cache_path() = 0;
  // Writes the icon of source as an icon file at target; nothing is reported.
  virtual void extract(const std::string& source, const std::string& target) = 0;
  // The whole file; empty when it cannot be read.
  virtual std::vector<std::uint8_t> read_bytes(const std::string& path) = 0;
};

}  // namespace hemu
