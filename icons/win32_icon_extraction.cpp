#include "icons/win32_icon_extraction.h"

#include <windows.h>

#include <new>

#include "base/win32_handles.h"
#include "base/byte_order.h"
#include "icons/source_kind.h"
#include "icons/win32_file_bytes.h"

namespace hemu {

namespace {

constexpr std::size_t kGroupHeaderSize = 6;
constexpr std::size_t kGroupEntrySize = 14;
constexpr std::size_t kGroupEntryIdOffset = 12;

// A resource name as the enumeration reports it. A text name is copied, as the pointer the
// enumeration hands out is only valid during its callback.
struct ResourceName {
  bool found = false;
  bool failed = false;
  WORD id = 0;
  std::string text;
  bool numeric() const { return text.empty(); }
  LPCSTR get() const { return numeric() ? MAKEINTRESOURCEA(id) : text.c_str(); }
};

BOOL CALLBACK take_first_name(HMODULE, LPCSTR, LPSTR name, LONG_PTR param) {
  auto& first = *reinterpret_cast<ResourceName*>(param);
  first.found = true;
  if (IS_INTRESOURCE(name)) {
    first.id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
  } else {
    // No exception may cross the system's enumeration frames.
    try {
      first.text = name;
    } catch (const std::bad_alloc&) {
      first.failed = true;
    }
    // An empty text cannot name a resource, but keep it apart from a numeric name.
    if (first.text.empty())
      first.failed = true;
  }
  return FALSE;  // the first name is all we take
}

// The bytes of a resource, valid while the module stays loaded.
struct ResourceBytes {
  const std::uint8_t* data = nullptr;
  DWORD size = 0;
};

// A module loaded as data is its file mapped as it lies on disk, at the handle's address with
// the low marker bits cleared; a damaged resource directory may name bytes past the file's end,
// which are not mapped. (A module the process had already loaded comes back as itself, mapped
// whole as an image, and carries no marker bits.)
bool within_file(HMODULE module, std::uint64_t file_size, const void* data, DWORD size) {
  const auto handle = reinterpret_cast<std::uintptr_t>(module);
  if ((handle & 3) == 0)
    return true;
  const std::uintptr_t base = handle & ~static_cast<std::uintptr_t>(3);
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  return start >= base && start - base <= file_size && size <= file_size - (start - base);
}

std::optional<ResourceBytes> load_resource(HMODULE module, std::uint64_t file_size, LPCSTR name,
                                           LPCSTR type) {
  HRSRC found = FindResourceA(module, name, type);
  if (!found)
    return std::nullopt;
  HGLOBAL loaded = LoadResource(module, found);
  if (!loaded)
    return std::nullopt;
  const void* data = LockResource(loaded);
  const DWORD size = SizeofResource(module, found);
  if (!data || !within_file(module, file_size, data, size))
    return std::nullopt;
  return ResourceBytes{static_cast<const std::uint8_t*>(data), size};
}

}  // namespace

namespace {

// The first icon group of a module loaded as data. Borrowed images point into the module and
// must be used before it is released; otherwise each image is copied.
std::optional<IconImageSet> first_icon_group(HMODULE module, const std::string& path, bool borrow) {
  WIN32_FILE_ATTRIBUTE_DATA file{};
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &file))
    return std::nullopt;
  const std::uint64_t file_size =
      static_cast<std::uint64_t>(file.nFileSizeHigh) << 32 | file.nFileSizeLow;
  ResourceName group_name;
  EnumResourceNamesA(module, RT_GROUP_ICON, take_first_name,
                     reinterpret_cast<LONG_PTR>(&group_name));
  if (!group_name.found || group_name.failed)
    return std::nullopt;
  const std::optional<ResourceBytes> group =
      load_resource(module, file_size, group_name.get(), RT_GROUP_ICON);
  if (!group || group->size < kGroupHeaderSize)
    return std::nullopt;
  const std::size_t count = read_u16_le(group->data + 4);
  if (count > (group->size - kGroupHeaderSize) / kGroupEntrySize)
    return std::nullopt;
  try {
    IconImageSet images;
    images.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint8_t* entry = group->data + kGroupHeaderSize + i * kGroupEntrySize;
      const WORD id = read_u16_le(entry + kGroupEntryIdOffset);
      const std::optional<ResourceBytes> icon =
          load_resource(module, file_size, MAKEINTRESOURCEA(id), RT_ICON);
      if (!icon)
        return std::nullopt;
      images.push_back(
          borrow ? borrow_icon_image(icon->data, icon->size)
                 : make_icon_image(std::vector<std::uint8_t>(icon->data, icon->data + icon->size)));
    }
    return images;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

}  // namespace

std::optional<IconImageSet> read_module_icon_group(const std::string& path) {
  // As data only: none of the module's code runs, and a module of another machine type loads too.
  UniqueModule module(LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
  if (!module)
    return std::nullopt;
  return first_icon_group(module.get(), path, false);
}

std::optional<IconImageSet> read_icon_file(const std::string& path) {
  UniqueFile file(CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file)
    return std::nullopt;
  FileByteSource source(file.get());
  return read_icon_file(source);
}

namespace {

// Extraction without copying the images: they are written from the source's own memory, while
// the file or module is still mapped. The results are those of reading into owned images.
void extract_from_icon_file(const std::string& source, const std::string& target) {
  UniqueFile file(CreateFileA(source.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file)
    return;
  MappedFileSource mapped(file.get());
  FileByteSource unmapped(file.get());
  ByteSource& bytes = mapped.valid() ? static_cast<ByteSource&>(mapped) : unmapped;
  if (const std::optional<IconImageSet> images = read_icon_file(bytes))
    write_icon_file(target, *images);
}

void extract_from_module(const std::string& source, const std::string& target) {
  UniqueModule module(LoadLibraryExA(source.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
  if (!module)
    return;
  if (const std::optional<IconImageSet> images = first_icon_group(module.get(), source, true))
    write_icon_file(target, *images);
}

}  // namespace

bool write_icon_file(const std::string& path, const IconImageSet& images) {
  UniqueFile file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file)
    return false;
  FileByteSink sink(file.get());
  return write_icon_file(images, sink);
}

void extract_icon(const std::string& source, const std::string& target) {
  switch (source_kind(source)) {
    case SourceKind::icon_file:
      extract_from_icon_file(source, target);
      break;
    case SourceKind::module:
      extract_from_module(source, target);
      break;
    case SourceKind::none:
      break;
  }
}

}  // namespace hemu
