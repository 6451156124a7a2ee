/*
 * Loads the whole file into memory and walks its headers through bounds-checked copies: DOS
 * header, NT headers, section table, then the import descriptors. Each RVA is turned into a file
 * offset through the section that contains it. A header that does not fit, or a wrong signature,
 * gives an empty list. A descriptor whose name cannot be mapped ends the walk with the names found
 * so far.
 */
#pragma once
// The names of the libraries a PE file imports from, read from its import directory.

#include <windows.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace hemu::testkit {

inline std::vector<std::string> pe_imports(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                                std::istreambuf_iterator<char>());
  // Checks the offset first and compares against what is left, so offset plus size cannot
  // overflow. With 100 bytes, fits(98, 4) is false and fits(100, 0) is true.
  auto fits = [&](std::size_t offset, std::size_t size) {
    return offset <= bytes.size() && size <= bytes.size() - offset;
  };
  auto read = [&](std::size_t offset, auto& value) {
    if (!fits(offset, sizeof(value)))
      return false;
    std::memcpy(&value, bytes.data() + offset, sizeof(value));
    return true;
  };
  std::vector<std::string> names;
  IMAGE_DOS_HEADER dos;
  // Every NT header field read here comes from the 32-bit layout.
  IMAGE_NT_HEADERS32 nt;
  if (!read(0, dos) || !read(dos.e_lfanew, nt) || nt.Signature != IMAGE_NT_SIGNATURE)
    return names;
  // The section table starts right after the optional header, whose size the file header records.
  const std::size_t sections = dos.e_lfanew + offsetof(IMAGE_NT_HEADERS32, OptionalHeader) +
                               nt.FileHeader.SizeOfOptionalHeader;
  auto file_offset = [&](DWORD rva, std::size_t* offset) {
    for (int i = 0; i < nt.FileHeader.NumberOfSections; ++i) {
      IMAGE_SECTION_HEADER section;
      if (!read(sections + i * sizeof(section), section))
        return false;
      // A section spans the larger of its memory and disk sizes. Example: VirtualAddress 0x2000,
      // PointerToRawData 0x600 and rva 0x2010 give offset 0x610.
      if (rva >= section.VirtualAddress &&
          rva <
              section.VirtualAddress + std::max(section.Misc.VirtualSize, section.SizeOfRawData)) {
        *offset = rva - section.VirtualAddress + section.PointerToRawData;
        return true;
      }
    }
    return false;
  };
  std::size_t descriptor_offset;
  if (!file_offset(nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress,
                   &descriptor_offset))
    return names;
  // The descriptor array ends at an entry whose Name is 0, or where the next entry no longer fits
  // in the file.
  for (IMAGE_IMPORT_DESCRIPTOR descriptor;
       read(descriptor_offset, descriptor) && descriptor.Name != 0;
       descriptor_offset += sizeof(descriptor)) {
    std::size_t name_offset;
    if (!file_offset(descriptor.Name, &name_offset))
      break;
    std::string name;
    // Copies the name byte by byte up to its NUL or the end of the file.
    while (fits(name_offset, 1) && bytes[name_offset] != '\0')
      name += bytes[name_offset++];
    names.push_back(name);
  }
  return names;
}

}  // namespace hemu::testkit
