// The extraction's limits on Wine's file system: resources are checked against the module as it
// is mapped, whatever the file under its name holds by then; captures past the bound make no
// file at all; and a target whose name is taken, by a file or by a link to one, is never
// written.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "base/win32_handles.h"
#include "icon_fixtures.h"
#include "icons/win32_icon_extraction.h"
#include "icons/win32_mapped_module.h"
#include "scratch_files.h"

namespace hemu {
namespace {

using testkit::Bytes;
using testkit::exists;
using testkit::icon_fixture;
using testkit::read_bytes;
using testkit::write_bytes;

std::string scratch(const std::string& name) {
  const std::string folder = testkit::test_program_folder() + "limits\\";
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder + name;
}

std::size_t page_size() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwPageSize;
}

// The first `length` bytes of a file mapped for reading, as a module loaded as a data file lies:
// the handle is the view's address with its low bit set.
class PartlyMappedModule {
 public:
  PartlyMappedModule(const std::string& path, std::size_t length)
      : file_(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                          nullptr)),
        mapping_(file_ ? CreateFileMappingA(file_.get(), nullptr, PAGE_READONLY, 0, 0, nullptr)
                       : nullptr),
        view_(mapping_ ? MapViewOfFile(mapping_.get(), FILE_MAP_READ, 0, 0, length) : nullptr) {}
  bool ok() const { return static_cast<bool>(view_); }
  HMODULE module() const {
    return reinterpret_cast<HMODULE>(reinterpret_cast<std::uintptr_t>(view_.get()) | 1);
  }

 private:
  UniqueFile file_;
  UniqueMapping mapping_;
  UniqueView view_;
};

Bytes bytes_of(const IconImage& image) {
  return Bytes(image.data(), image.data() + image.size());
}

// The images of the module's first icon group, copied while it is loaded.
std::vector<Bytes> first_group_images(HMODULE module) {
  std::vector<Bytes> images;
  if (const std::optional<IconImageSet> group = first_icon_group(module)) {
    for (const IconImage& image : *group)
      images.push_back(bytes_of(image));
  }
  return images;
}

std::size_t find(const Bytes& bytes, const Bytes& what) {
  return static_cast<std::size_t>(
      std::search(bytes.begin(), bytes.end(), what.begin(), what.end()) - bytes.begin());
}

TEST(MappedModule, ResourcesPastASmallerMappingAreRefused) {
  // The 256-pixel PNG image of png.dll is a quarter megabyte; the group that names it follows.
  const std::string module = icon_fixture("png.dll");
  const Bytes bytes = read_bytes(module);
  const std::size_t png = find(bytes, {0x89, 'P', 'N', 'G'});
  ASSERT_LT(png + 3 * page_size(), bytes.size()) << "no large PNG image in the fixture";
  std::vector<Bytes> whole;
  {
    const UniqueModule loaded(LoadLibraryExA(module.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    whole = first_group_images(loaded.get());
  }
  ASSERT_FALSE(whole.empty());

  const struct {
    const char* name;
    std::size_t length;
    bool read;
  } cases[] = {
      {"all of it", bytes.size(), true},
      {"ending inside the PNG image", (png / page_size() + 2) * page_size(), false},
      {"ending a page before the file",
       (bytes.size() - 1) / page_size() * page_size() - page_size(), false},
  };
  for (const auto& c : cases) {
    const PartlyMappedModule mapped(module, c.length);
    ASSERT_TRUE(mapped.ok()) << c.name;
    const MappedModule extent = mapped_module(mapped.module());
    EXPECT_LE(extent.size, (c.length + page_size() - 1) / page_size() * page_size()) << c.name;
    EXPECT_LE(extent.size, bytes.size()) << c.name;
    const std::optional<IconImageSet> images = first_icon_group(mapped.module());
    EXPECT_EQ(images.has_value(), c.read) << c.name;
    if (images) {
      ASSERT_EQ(images->size(), whole.size()) << c.name;
      for (std::size_t i = 0; i < images->size(); ++i)
        EXPECT_EQ(bytes_of((*images)[i]), whole[i]) << c.name << ", image " << i;
    }
  }
}

TEST(MappedModule, ReachesAsFarAsTheMappingAndTheHeadersBoth) {
  // A data file: the mapping covers the whole file, and the sections' raw data end before the
  // symbols the linker leaves after them.
  const std::string path = icon_fixture("groups.dll");
  const UniqueModule data(LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
  ASSERT_TRUE(data);
  const MappedModule as_data = mapped_module(data.get());
  const auto* file_nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(
      as_data.base + reinterpret_cast<const IMAGE_DOS_HEADER*>(as_data.base)->e_lfanew);
  const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(file_nt);
  std::size_t raw_end = 0;
  for (WORD i = 0; i < file_nt->FileHeader.NumberOfSections; ++i, ++section)
    raw_end = std::max<std::size_t>(raw_end, section->PointerToRawData + section->SizeOfRawData);
  EXPECT_EQ(as_data.size, raw_end);
  EXPECT_LE(as_data.size, read_bytes(path).size());
  EXPECT_TRUE(lies_within(as_data, as_data.base, as_data.size));
  EXPECT_FALSE(lies_within(as_data, as_data.base, as_data.size + 1));
  EXPECT_FALSE(lies_within(as_data, as_data.base + as_data.size, 1));
  EXPECT_TRUE(lies_within(as_data, as_data.base + as_data.size, 0));
  EXPECT_FALSE(lies_within(as_data, as_data.base - 1, 1));

  // A module loaded to run: mapped as an image, SizeOfImage long.
  const HMODULE kernel = GetModuleHandleA("kernel32.dll");
  ASSERT_NE(kernel, nullptr);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(kernel);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(
      reinterpret_cast<const std::uint8_t*>(kernel) + dos->e_lfanew);
  EXPECT_EQ(mapped_module(kernel).size, nt->OptionalHeader.SizeOfImage);
}

// Makes an icon file whose `count` entries all name one image of `image_size` bytes.
Bytes naming_one_image(std::size_t count, std::size_t image_size) {
  Bytes file(6 + 16 * count + image_size, 0);
  file[2] = 1;
  file[4] = static_cast<std::uint8_t>(count);
  file[5] = static_cast<std::uint8_t>(count >> 8);
  const auto offset = static_cast<std::uint32_t>(6 + 16 * count);
  for (std::size_t i = 0; i < count; ++i) {
    std::uint8_t* entry = file.data() + 6 + 16 * i;
    for (int b = 0; b < 4; ++b) {
      entry[8 + b] = static_cast<std::uint8_t>(image_size >> (8 * b));
      entry[12 + b] = static_cast<std::uint8_t>(offset >> (8 * b));
    }
  }
  file[offset] = 40;
  file[offset + 4] = 32;
  file[offset + 8] = 64;
  file[offset + 12] = 1;
  file[offset + 14] = 32;
  return file;
}

TEST(CaptureBoundOnDisk, SourcesAskingForTooMuchMakeNoFile) {
  testkit::ScratchFiles files;
  const struct {
    const char* name;
    std::string source;
    Bytes bytes;  // written to source first, unless empty
  } cases[] = {
      {"a group naming one 64-pixel icon 2,000 times", icon_fixture("repeated.dll"), {}},
      {"a directory naming one image 30,000 times", files.add(scratch("repeated.ico")),
       naming_one_image(30000, 4264)},
      {"offsets past 4 GiB", files.add(scratch("past_4gib.ico")), naming_one_image(65535, 65600)},
  };
  const std::string target = files.add(scratch("from_repeated.ico"));
  for (const auto& c : cases) {
    if (!c.bytes.empty()) {
      ASSERT_TRUE(write_bytes(c.source, c.bytes)) << c.name;
    }
    DeleteFileA(target.c_str());
    EXPECT_EQ(extract_icon(c.source, target), Extraction::nothing) << c.name;
    EXPECT_FALSE(exists(target)) << c.name << ": a file was made";
  }

  // The writer weighs a set before it makes the file.
  const Bytes image(65600, 7);
  const IconImageSet too_many(300, borrow_icon_image(image.data(), image.size()));
  const std::string too_many_target = files.add(scratch("too_many.ico"));
  DeleteFileA(too_many_target.c_str());
  EXPECT_EQ(write_new_icon_file(too_many_target, too_many), Extraction::nothing);
  EXPECT_FALSE(exists(too_many_target));
}

TEST(TakenTarget, IsNeverWrittenThroughALink) {
  testkit::ScratchFiles files;
  const std::string victim = files.add(scratch("victim.txt"));
  const std::string target = files.add(scratch("CacheTaken.ico"));
  DeleteFileA(target.c_str());
  ASSERT_TRUE(write_bytes(victim, {'v', 'i', 'c', 't', 'i', 'm'}));
  ASSERT_TRUE(CreateHardLinkA(target.c_str(), victim.c_str(), nullptr));
  EXPECT_EQ(extract_icon(icon_fixture("groups.dll"), target), Extraction::name_taken);
  EXPECT_EQ(read_bytes(victim), (Bytes{'v', 'i', 'c', 't', 'i', 'm'}));
  EXPECT_EQ(write_new_icon_file(target, {}), Extraction::name_taken);
  EXPECT_EQ(read_bytes(victim), (Bytes{'v', 'i', 'c', 't', 'i', 'm'}));
}

}  // namespace
}  // namespace hemu
