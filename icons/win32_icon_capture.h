#pragma once
// The icon capture's platform steps on Win32: cache names from the system tick count beneath
// the Windows folder, drawn again while they name an existing file; extraction from the chosen
// file into a file made new; and reading the cache file back.

#include <cstdint>
#include <string>
#include <vector>

#include "icons/cache_name.h"
#include "icons/icon_capture.h"

namespace hemu {

class Win32TickSource final : public TickSource {
 public:
  std::uint32_t milliseconds() override;
};

class Win32IconCapture final : public IconCapture {
 public:
  bool file_exists(const std::string& path) override;
  std::string new_cache_path() override;
  Extraction extract(const std::string& source, const std::string& target) override;
  std::vector<std::uint8_t> read_bytes(const std::string& path) override;

 private:
  Win32TickSource ticks_;
  // The seed counter lives as long as the run: names made within one tick still differ.
  CacheNameGenerator names_{ticks_};
};

// The whole file, opened so that others may read but not write it meanwhile. Empty when the path
// is empty, the file cannot be opened or is larger than any icon file a capture writes
// (kLargestIconFile); what arrived when a read falls short.
std::vector<std::uint8_t> read_file_bytes(const std::string& path);

}  // namespace hemu
