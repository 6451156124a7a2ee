/*
 * Finds how far a mapped module's contents reach by following its DOS header to the PE header. It
 * then either reads SizeOfImage from the optional header or takes the furthest raw end over the
 * section table. Each read is first checked with fits against the available bytes.
 */
#include "icons/pe_extent.h"

#include "base/byte_order.h"

namespace hemu {

namespace {

constexpr std::size_t kNewHeaderPointer = 0x3C;
constexpr std::size_t kFileHeaderSize = 20;
constexpr std::size_t kSectionHeaderSize = 40;
// SizeOfImage sits at the same place in the optional headers of 32-bit and 64-bit modules.
constexpr std::size_t kSizeOfImageOffset = 56;

bool fits(std::uint64_t offset, std::uint64_t length, std::size_t available) {
  return offset <= available && length <= available - offset;
}

}  // namespace

std::optional<std::uint64_t> pe_contents_end(const std::uint8_t* module, std::size_t available,
                                             PeMapping mapping) {
  if (!fits(0, kNewHeaderPointer + 4, available) || read_u16_le(module) != 0x5A4D)  // "MZ"
    return std::nullopt;
  const std::uint64_t pe = read_u32_le(module + kNewHeaderPointer);
  if (!fits(pe, 4 + kFileHeaderSize, available) || read_u32_le(module + pe) != 0x00004550)
    return std::nullopt;
  const std::uint8_t* file_header = module + pe + 4;
  const std::uint32_t sections = read_u16_le(file_header + 2);
  const std::uint32_t optional_size = read_u16_le(file_header + 16);
  const std::uint64_t optional = pe + 4 + kFileHeaderSize;

  if (mapping == PeMapping::image) {
    // The optional header's own declared size must cover SizeOfImage, not only the mapped bytes.
    if (optional_size < kSizeOfImageOffset + 4 ||
        !fits(optional, kSizeOfImageOffset + 4, available))
      return std::nullopt;
    return read_u32_le(module + optional + kSizeOfImageOffset);
  }

  const std::uint64_t table = optional + optional_size;
  // Counted in 64 bits so that 65535 sections of 40 bytes cannot wrap; with no sections the end is
  // 0.
  if (!fits(table, std::uint64_t{sections} * kSectionHeaderSize, available))
    return std::nullopt;
  std::uint64_t end = 0;
  for (std::uint32_t i = 0; i < sections; ++i) {
    const std::uint8_t* section = module + table + i * kSectionHeaderSize;
    // PointerToRawData plus SizeOfRawData, summed in 64 bits: a section at 0x400 holding 0x200
    // bytes ends at 0x600.
    const std::uint64_t raw_end =
        std::uint64_t{read_u32_le(section + 20)} + read_u32_le(section + 16);
    if (raw_end > end)
      end = raw_end;
  }
  return end;
}

}  // namespace hemu
