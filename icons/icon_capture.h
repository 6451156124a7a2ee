#pragma once
// The platform steps of an icon capture, as a small interface so that the browse commands run
// and are tested without the platform.

#include <cstdint>
#include <string>
#include <vector>

namespace hemu {

// What an extraction did about its target.
enum class Extraction {
  written,     // the icon file was made (cut short if a write failed part-way)
  nothing,     // the source gave no icon, or the target could not be made: nothing was written
  name_taken,  // something of the target's name already existed: it was not touched
};

class IconCapture {
 public:
  virtual ~IconCapture() = default;
  // Whether a file of that path can be found.
  virtual bool file_exists(const std::string& path) = 0;
  // A path for a new icon cache file, beneath the Windows folder as it is at this call, whose
  // name nothing in the cache folder or the icon store holds; empty when no such name was drawn.
  virtual std::string new_cache_path() = 0;
  // Writes the icon of source as an icon file at target, which it makes only if nothing of that
  // name exists.
  virtual Extraction extract(const std::string& source, const std::string& target) = 0;
  // The whole file; empty when it cannot be read, or is larger than any icon file a capture
  // writes.
  virtual std::vector<std::uint8_t> read_bytes(const std::string& path) = 0;
};

}  // namespace hemu
