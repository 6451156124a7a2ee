// How far a mapped module's contents reach by its own headers, read field by field from bytes
// that may be cut short anywhere.
#include "icons/pe_extent.h"

#include <gtest/gtest.h>

#include "icon_bytes.h"

namespace hemu {
namespace {

using testkit::Bytes;
using testkit::put_u16;
using testkit::put_u32;

struct Section {
  std::uint32_t virtual_size, virtual_address, raw_size, raw_pointer;
};

constexpr std::size_t kPe = 0x80;
constexpr std::size_t kOptional = kPe + 24;
constexpr std::uint16_t kOptionalSize = 224;  // a PE32 optional header with 16 directories

// The headers of a PE32 module: DOS header pointing at the PE header, file header, optional
// header with SizeOfImage, and the section table.
Bytes headers(const std::vector<Section>& sections, std::uint32_t image_size) {
  Bytes bytes(kOptional + kOptionalSize + 40 * sections.size(), 0);
  put_u16(bytes, 0, 0x5A4D);
  put_u32(bytes, 0x3C, kPe);
  put_u32(bytes, kPe, 0x00004550);
  put_u16(bytes, kPe + 4, 0x14C);
  put_u16(bytes, kPe + 6, static_cast<std::uint16_t>(sections.size()));
  put_u16(bytes, kPe + 20, kOptionalSize);
  put_u16(bytes, kOptional, 0x10B);
  put_u32(bytes, kOptional + 56, image_size);
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const std::size_t at = kOptional + kOptionalSize + 40 * i;
    put_u32(bytes, at + 8, sections[i].virtual_size);
    put_u32(bytes, at + 12, sections[i].virtual_address);
    put_u32(bytes, at + 16, sections[i].raw_size);
    put_u32(bytes, at + 20, sections[i].raw_pointer);
  }
  return bytes;
}

std::optional<std::uint64_t> end_of(const Bytes& bytes, PeMapping mapping) {
  return pe_contents_end(bytes.data(), bytes.size(), mapping);
}

TEST(PeExtent, ADataFileEndsWithItsLastSectionsRawDataAnImageWithItsSize) {
  const Bytes module = headers(
      {{0x1200, 0x1000, 0x1400, 0x400}, {0x300, 0x3000, 0x200, 0x1800}, {0x5000, 0x4000, 0x0, 0x0}},
      0x9000);
  EXPECT_EQ(end_of(module, PeMapping::data_file), 0x1A00u);
  EXPECT_EQ(end_of(module, PeMapping::image), 0x9000u);
  // Section order does not matter, and numbers near 2^32 do not wrap.
  const Bytes far = headers({{0, 0, 0xFFFFFFFFu, 0xFFFFFFF0u}, {0, 0, 0x10, 0x20}}, 0xFFFFFFFFu);
  EXPECT_EQ(end_of(far, PeMapping::data_file), 0x1FFFFFFEFull);
  EXPECT_EQ(end_of(far, PeMapping::image), 0xFFFFFFFFu);
  EXPECT_EQ(end_of(headers({}, 0x1000), PeMapping::data_file), 0u);
}

TEST(PeExtent, HeadersCutShortOrWrongGiveNothing) {
  const Bytes good = headers({{0x100, 0x1000, 0x200, 0x400}}, 0x2000);
  ASSERT_TRUE(end_of(good, PeMapping::data_file));
  // Every cut before the end of the section table loses a field that is needed.
  for (std::size_t length = 0; length < good.size(); ++length) {
    const Bytes cut = testkit::prefix(good, length);
    EXPECT_FALSE(end_of(cut, PeMapping::data_file)) << length;
    if (length < kOptional + 60)
      EXPECT_FALSE(end_of(cut, PeMapping::image)) << length;
    else
      EXPECT_EQ(end_of(cut, PeMapping::image), 0x2000u) << length;
  }
  auto with_u32 = [&good](std::size_t at, std::uint32_t value) {
    Bytes bytes = good;
    put_u32(bytes, at, value);
    return bytes;
  };
  auto with_u16 = [&good](std::size_t at, std::uint16_t value) {
    Bytes bytes = good;
    put_u16(bytes, at, value);
    return bytes;
  };
  const struct {
    const char* name;
    Bytes bytes;
  } wrong[] = {
      {"no MZ", with_u16(0, 0x4D5A)},
      {"no PE signature", with_u32(kPe, 0x00004551)},
      {"PE header past the end", with_u32(0x3C, 0xFFFFFFF0u)},
      {"sections past the end", with_u16(kPe + 6, 0xFFFF)},
      {"optional header running past the end", with_u16(kPe + 20, 0xFFFF)},
  };
  for (const auto& c : wrong)
    EXPECT_FALSE(end_of(c.bytes, PeMapping::data_file)) << c.name;
  EXPECT_FALSE(end_of(with_u16(kPe + 20, 56), PeMapping::image)) << "no room for SizeOfImage";
}

}  // namespace
}  // namespace hemu
