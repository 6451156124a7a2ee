#pragma once
// Where a module loaded for its resources lies in memory, taken from the mapping itself and the
// module's headers as mapped, never from the file on disk: another program may replace the file
// under that name at any moment once it is mapped.

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace hemu {

struct MappedModule {
  const std::uint8_t* base = nullptr;
  std::size_t size = 0;  // the bytes from base that are mapped and that the sections hold
};

// For a module loaded as a data file (the handle's low bit set: the file mapped as it lies), as
// an image resource (the second bit) or a module the process has loaded: the readable pages of
// its mapping, counted from its base, and no further than its own headers say its contents
// reach. A size of 0 when the mapping or headers cannot be read.
MappedModule mapped_module(HMODULE module);

// The readable committed pages from base on that belong to the mapping made at base (a view's
// base address, or a module's with its marker bits cleared); 0 when nothing is mapped there.
std::size_t readable_mapping(const void* base);

// Whether the size bytes at data lie wholly inside the module.
bool lies_within(const MappedModule& module, const void* data, std::size_t size);

}  // namespace hemu
