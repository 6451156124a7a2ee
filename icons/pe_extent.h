#pragma once
// How far a module's contents reach by its own headers, read from the module as it lies mapped
// in memory. The resource functions trust these headers to turn a resource's address into a
// pointer; the extraction checks every resource against the headers and the mapping both.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace hemu {

enum class PeMapping {
  data_file,  // the file's bytes as they lie on disk: sections at their raw data offsets
  image,      // laid out as the loader does: sections at their addresses, SizeOfImage in all
};

// The end, counted from the module's first byte, of what its sections hold: for a data file the
// largest PointerToRawData + SizeOfRawData of a section, for an image its SizeOfImage. Only the
// first `available` bytes are read; nothing when the DOS and PE headers, the optional header's
// size fields or the section table do not lie wholly inside them.
std::optional<std::uint64_t> pe_contents_end(const std::uint8_t* module, std::size_t available,
                                             PeMapping mapping);

}  // namespace hemu
