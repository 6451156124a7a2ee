#include "icons/win32_icon_extraction.h"

#include <windows.h>

#include <new>

#include "base/byte_order.h"
#include "base/win32_handles.h"
#include "icons/source_kind.h"
#include "icons/win32_file_bytes.h"
#include "icons/win32_mapped_module.h"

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

// A damaged resource directory may name bytes past what is mapped, and the file under the
// module's name may since have been replaced by a larger one: every resource is checked against
// the mapping itself.
std::optional<ResourceBytes> load_resource(HMODULE module, const MappedModule& mapped, LPCSTR name,
                                           LPCSTR type) {
  HRSRC found = FindResourceA(module, name, type);
  if (!found)
    return std::nullopt;
  HGLOBAL loaded = LoadResource(module, found);
  if (!loaded)
    return std::nullopt;
  const void* data = LockResource(loaded);
  const DWORD size = SizeofResource(module, found);
  if (!data || !lies_within(mapped, data, size))
    return std::nullopt;
  return ResourceBytes{static_cast<const std::uint8_t*>(data), size};
}

// Makes the file at path only when nothing of that name exists, not even a link that leads
// nowhere: whoever can write the folder may have put something there to be written through.
Extraction create_new_file(const std::string& path, UniqueFile& file) {
  file.reset(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                         nullptr));
  if (file)
    return Extraction::written;
  const DWORD error = GetLastError();
  if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ||
      GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES)
    return Extraction::name_taken;
  return Extraction::nothing;
}

// Extraction without copying the images: they are written from the source's own memory, while
// the file or module is still mapped. The results are those of reading into owned images.
Extraction extract_from_icon_file(const std::string& source, const std::string& target) {
  UniqueFile file(CreateFileA(source.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file)
    return Extraction::nothing;
  MappedFileSource mapped(file.get());
  FileByteSource unmapped(file.get());
  ByteSource& bytes = mapped.valid() ? static_cast<ByteSource&>(mapped) : unmapped;
  const std::optional<IconImageSet> images = read_icon_file(bytes);
  if (!images)
    return Extraction::nothing;
  return write_new_icon_file(target, *images);
}

Extraction extract_from_module(const std::string& source, const std::string& target) {
  UniqueModule module(LoadLibraryExA(source.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
  if (!module)
    return Extraction::nothing;
  const std::optional<IconImageSet> images = first_icon_group(module.get());
  if (!images)
    return Extraction::nothing;
  return write_new_icon_file(target, *images);
}

}  // namespace

// A group whose images add up to more than an icon file may hold is refused as soon as the sum
// passes the bound, before anything is looked up for the images beyond it.
std::optional<IconImageSet> first_icon_group(HMODULE module) {
  const MappedModule mapped = mapped_module(module);
  ResourceName group_name;
  EnumResourceNamesA(module, RT_GROUP_ICON, take_first_name,
                     reinterpret_cast<LONG_PTR>(&group_name));
  if (!group_name.found || group_name.failed)
    return std::nullopt;
  const std::optional<ResourceBytes> group =
      load_resource(module, mapped, group_name.get(), RT_GROUP_ICON);
  if (!group || group->size < kGroupHeaderSize)
    return std::nullopt;
  const std::size_t count = read_u16_le(group->data + 4);
  if (count > (group->size - kGroupHeaderSize) / kGroupEntrySize)
    return std::nullopt;
  try {
    IconImageSet images;
    images.reserve(count);
    std::uint64_t image_bytes = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint8_t* entry = group->data + kGroupHeaderSize + i * kGroupEntrySize;
      const WORD id = read_u16_le(entry + kGroupEntryIdOffset);
      const std::optional<ResourceBytes> icon =
          load_resource(module, mapped, MAKEINTRESOURCEA(id), RT_ICON);
      if (!icon)
        return std::nullopt;
      image_bytes += icon->size;
      if (!icon_file_size(count, image_bytes))
        return std::nullopt;
      images.push_back(borrow_icon_image(icon->data, icon->size));
    }
    return images;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

// The set is weighed before the file is made, so that a set too large leaves no file behind.
Extraction write_new_icon_file(const std::string& path, const IconImageSet& images) {
  if (!icon_file_size(images))
    return Extraction::nothing;
  UniqueFile file;
  const Extraction made = create_new_file(path, file);
  if (made != Extraction::written)
    return made;
  FileByteSink sink(file.get());
  write_icon_file(images, sink);
  return Extraction::written;
}

Extraction extract_icon(const std::string& source, const std::string& target) {
  switch (source_kind(source)) {
    case SourceKind::icon_file:
      return extract_from_icon_file(source, target);
    case SourceKind::module:
      return extract_from_module(source, target);
    case SourceKind::none:
      break;
  }
  return Extraction::nothing;
}

}  // namespace hemu
