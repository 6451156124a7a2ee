/*
 * Measures a loaded module's readable memory and the extent its PE headers claim, and keeps the
 * smaller as the bound that lies_within checks resource pointers against.
 */
#include "icons/win32_mapped_module.h"

#include "icons/pe_extent.h"

namespace hemu {

namespace {

constexpr DWORD kReadable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                            PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;

}  // namespace

// A module mapped as an image is one mapping of several regions, one for each run of equal
// protection.
std::size_t readable_mapping(const void* base) {
  const auto* start = static_cast<const std::uint8_t*>(base);
  std::size_t size = 0;
  MEMORY_BASIC_INFORMATION region{};
  // Stops at the first region that belongs to another allocation, is not committed, is not
  // readable or is a guard page, so only a contiguous readable run from base counts.
  while (VirtualQuery(start + size, &region, sizeof(region)) == sizeof(region) &&
         region.AllocationBase == base && region.State == MEM_COMMIT &&
         (region.Protect & kReadable) && !(region.Protect & PAGE_GUARD)) {
    size += region.RegionSize;
  }
  return size;
}

MappedModule mapped_module(HMODULE module) {
  const auto handle = reinterpret_cast<std::uintptr_t>(module);
  MappedModule mapped;
  // The low two bits of the handle are flags, not address; the lowest one set is read as a
  // data-file layout.
  mapped.base = reinterpret_cast<const std::uint8_t*>(handle & ~std::uintptr_t{3});
  const std::size_t mapping = readable_mapping(mapped.base);
  const PeMapping layout = (handle & 1) ? PeMapping::data_file : PeMapping::image;
  const std::optional<std::uint64_t> contents = pe_contents_end(mapped.base, mapping, layout);
  if (!contents)
    return mapped;
  mapped.size = *contents < mapping ? static_cast<std::size_t>(*contents) : mapping;
  return mapped;
}

bool lies_within(const MappedModule& module, const void* data, std::size_t size) {
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  const auto base = reinterpret_cast<std::uintptr_t>(module.base);
  // Subtracting before comparing keeps a pointer near the top of the address space from wrapping
  // the sum.
  return start >= base && start - base <= module.size && size <= module.size - (start - base);
}

}  // namespace hemu
