#pragma once
// Damaged copies of PE modules: cut short, or with resource pointers aimed outside the file.
// The layout is read from the bytes field by field, as the PE format lays it out, so that the
// damage lands where it is meant to whatever linker made the module.

#include <cstdint>
#include <optional>
#include <vector>

namespace hemu::testkit {

using Bytes = std::vector<std::uint8_t>;

struct ResourceLayout {
  std::size_t headers_end = 0;      // SizeOfHeaders
  std::size_t directory_entry = 0;  // file offset of the resource data directory entry
  std::size_t resources = 0;        // file offset of the resource section's root
  std::uint32_t resources_rva = 0;
  std::uint32_t image_size = 0;            // SizeOfImage
  std::vector<std::size_t> icon_entries;   // file offsets of the RT_ICON data entries
  std::vector<std::size_t> group_entries;  // file offsets of the RT_GROUP_ICON data entries
  std::size_t first_icon_data = 0;         // file offset of the first icon the first group names
};

// Nothing when the bytes are no PE32 module with icon groups.
std::optional<ResourceLayout> read_resource_layout(const Bytes& module);

Bytes cut(const Bytes& bytes, std::size_t length);

// Every data entry at the offsets gets its data address, or its size grown by `extra`.
Bytes with_data_address(Bytes module, const std::vector<std::size_t>& entries, std::uint32_t rva);
Bytes with_data_grown(Bytes module, const std::vector<std::size_t>& entries, std::uint32_t extra);

// The resource directory entry of the optional header points at `rva`.
Bytes with_resource_directory_at(Bytes module, const ResourceLayout& layout, std::uint32_t rva);

}  // namespace hemu::testkit
