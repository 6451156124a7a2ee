// Any bytes as the start of a mapped module: the headers are read only inside the bytes given,
// and a data file's contents end where the section table says.

#include <cstdlib>
#include <vector>

#include "icons/pe_extent.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A copy of exactly size bytes, so that AddressSanitizer catches any read past the end.
  const std::vector<std::uint8_t> bytes(data, data + size);
  for (hemu::PeMapping mapping : {hemu::PeMapping::data_file, hemu::PeMapping::image}) {
    const std::optional<std::uint64_t> end = hemu::pe_contents_end(bytes.data(), size, mapping);
    // Two 32-bit numbers at most: never past 8 GiB.
    if (end && *end > 0x1FFFFFFFEull)
      std::abort();
  }
  return 0;
}
