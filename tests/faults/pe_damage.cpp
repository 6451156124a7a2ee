/*
 * Reads a PE32 module's resource layout from its raw bytes and makes damaged copies of it. The
 * readers return 0 past the end of the bytes and the writer drops bytes past the end, so a cut
 * module is walked without throwing. read_resource_layout follows the headers, the section table
 * and the three-level resource tree down to file offsets. The with_ functions then overwrite those
 * offsets in a copy that each takes by value.
 */
#include "pe_damage.h"

#include <map>

namespace hemu::testkit {

namespace {

constexpr std::uint32_t kIconType = 3;
constexpr std::uint32_t kGroupIconType = 14;
constexpr std::uint32_t kSubdirectory = 0x80000000u;

// Little-endian; a read that would run past the end yields 0, so the fields of a cut module read
// as zero where its bytes stop.
std::uint32_t u16(const Bytes& b, std::size_t at) {
  return at + 2 <= b.size() ? static_cast<std::uint32_t>(b[at] | b[at + 1] << 8) : 0;
}

std::uint32_t u32(const Bytes& b, std::size_t at) {
  return at + 4 <= b.size() ? u16(b, at) | u16(b, at + 2) << 16 : 0;
}

// Writes only the bytes that fall inside the buffer: a value put at size minus 2 keeps just its
// low two bytes.
void put_u32(Bytes& b, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4 && at + i < b.size(); ++i)
    b[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

struct DirectoryEntry {
  std::uint32_t name;
  std::uint32_t target;  // offset from the resource root, with the subdirectory bit
};

std::vector<DirectoryEntry> entries_of(const Bytes& b, std::size_t directory) {
  std::vector<DirectoryEntry> entries;
  // A directory header is 16 bytes, with the named and numbered entry counts at 12 and 14; the
  // 8-byte entries of both kinds follow together.
  const std::uint32_t count = u16(b, directory + 12) + u16(b, directory + 14);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t at = directory + 16 + 8 * i;
    if (at + 8 > b.size())
      break;
    entries.push_back({u32(b, at), u32(b, at + 4)});
  }
  return entries;
}

// The data entries of one resource type in directory order, each with its name or number.
std::vector<std::pair<std::uint32_t, std::size_t>> data_entries(const Bytes& b,
                                                                std::size_t resources,
                                                                std::uint32_t type) {
  std::vector<std::pair<std::uint32_t, std::size_t>> found;
  // Only numbered type entries can equal `type`, because named ones carry the high bit. Every
  // target is relative to the resource root, so a language target without the subdirectory bit is
  // a data entry at the root plus that target.
  for (const DirectoryEntry& type_entry : entries_of(b, resources)) {
    if (type_entry.name != type || !(type_entry.target & kSubdirectory))
      continue;
    for (const DirectoryEntry& name :
         entries_of(b, resources + (type_entry.target & ~kSubdirectory)))
      if (name.target & kSubdirectory)
        for (const DirectoryEntry& language :
             entries_of(b, resources + (name.target & ~kSubdirectory)))
          if (!(language.target & kSubdirectory))
            found.emplace_back(name.name, resources + language.target);
  }
  return found;
}

}  // namespace

std::optional<ResourceLayout> read_resource_layout(const Bytes& b) {
  if (u16(b, 0) != 0x5A4D)
    return std::nullopt;
  const std::size_t pe = u32(b, 0x3C);
  if (u32(b, pe) != 0x00004550)
    return std::nullopt;
  const std::size_t file_header = pe + 4, optional = pe + 24;
  if (u16(b, optional) != 0x10B)  // PE32
    return std::nullopt;
  ResourceLayout layout;
  layout.headers_end = u32(b, optional + 60);
  layout.image_size = u32(b, optional + 56);
  // Data directories start 96 bytes into a PE32 optional header and take 8 bytes each; index 2 is
  // the resource table.
  layout.directory_entry = optional + 96 + 2 * 8;
  layout.resources_rva = u32(b, layout.directory_entry);

  // The section table follows the optional header, whose size comes from the file header rather
  // than being assumed.
  const std::size_t sections = optional + u16(b, file_header + 16);
  auto to_offset = [&](std::uint32_t rva) -> std::optional<std::size_t> {
    for (std::uint32_t i = 0; i < u16(b, file_header + 2); ++i) {
      const std::size_t at = sections + 40 * i;
      const std::uint32_t address = u32(b, at + 12), raw_size = u32(b, at + 16);
      // The raw size bounds the match. For example, a section at address 0x3000 with raw data at
      // 0x1800 maps RVA 0x3010 to file offset 0x1810.
      if (rva >= address && rva < address + raw_size)
        return u32(b, at + 20) + (rva - address);
    }
    return std::nullopt;
  };
  const auto resources = to_offset(layout.resources_rva);
  if (!resources)
    return std::nullopt;
  layout.resources = *resources;

  std::map<std::uint32_t, std::size_t> icon_by_id;
  for (const auto& [id, entry] : data_entries(b, layout.resources, kIconType)) {
    layout.icon_entries.push_back(entry);
    // emplace keeps the first data entry when an icon id appears twice.
    icon_by_id.emplace(id, entry);
  }
  const auto groups = data_entries(b, layout.resources, kGroupIconType);
  for (const auto& group : groups)
    layout.group_entries.push_back(group.second);
  // The icon entries are already gathered here, yet a module without any group is refused anyway.
  if (groups.empty())
    return std::nullopt;
  const auto group_data = to_offset(u32(b, groups.front().second));
  if (!group_data)
    return std::nullopt;
  // Group data is a 6-byte header followed by 14-byte entries whose icon id sits at offset 12, so
  // 6 + 12 reads the first entry's id.
  const auto first_icon = icon_by_id.find(u16(b, *group_data + 6 + 12));
  if (first_icon == icon_by_id.end())
    return std::nullopt;
  const auto icon_data = to_offset(u32(b, first_icon->second));
  if (!icon_data)
    return std::nullopt;
  layout.first_icon_data = *icon_data;
  return layout;
}

Bytes cut(const Bytes& bytes, std::size_t length) {
  return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(
                                                  length < bytes.size() ? length : bytes.size()));
}

Bytes with_data_address(Bytes module, const std::vector<std::size_t>& entries, std::uint32_t rva) {
  for (std::size_t entry : entries)
    put_u32(module, entry, rva);
  return module;
}

Bytes with_data_grown(Bytes module, const std::vector<std::size_t>& entries, std::uint32_t extra) {
  for (std::size_t entry : entries)
    put_u32(module, entry + 4, u32(module, entry + 4) + extra);
  return module;
}

Bytes with_resource_directory_at(Bytes module, const ResourceLayout& layout, std::uint32_t rva) {
  put_u32(module, layout.directory_entry, rva);
  return module;
}

}  // namespace hemu::testkit
