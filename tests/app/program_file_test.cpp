// What the program file carries besides its code: its icon, manifest and version block, and
// an import table of system libraries only; checked on the file the tests run and on the file
// as shipped (the release build). The shipped file also stays movable; its size is a row of the
// benchmark report (tools/bench.sh), judged against its 144 KiB budget there.
#include <windows.h>

#include <gtest/gtest.h>
#include <shellapi.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "pe_imports.h"
#include "program_driver.h"
#include "scratch_files.h"

namespace hemu {
namespace {

// Both constants are compared by address in the instantiation's name generator, so each test
// parameter must be one of these two arrays.
const char kTestedProgram[] = HEMU_PROGRAM_FILE;
const char kShippedProgram[] = HEMU_RELEASE_PROGRAM_FILE;

// Each test runs once on the tested build and once on the shipped one; the file is loaded as data
// only, so none of its code runs and its resources are read through the module handle.
class ProgramFile : public ::testing::TestWithParam<const char*> {
 protected:
  // A failed load stops the test here, naming the path; otherwise a null module would make the
  // resource calls search the test program itself.
  void SetUp() override { ASSERT_NE(module, nullptr) << path; }
  void TearDown() override {
    if (module)
      FreeLibrary(module);
  }

  // Returns the raw bytes of one resource, or an empty string when it is absent, so callers check
  // the size before parsing it.
  std::string resource(const char* name, LPCSTR type) const {
    HRSRC found = FindResourceA(module, name, type);
    if (!found)
      return std::string();
    HGLOBAL loaded = LoadResource(module, found);
    // The bytes are copied out of the locked resource into the string, with the length
    // SizeofResource reports.
    return std::string(static_cast<const char*>(LockResource(loaded)),
                       SizeofResource(module, found));
  }

  // Must stay declared before module: members initialise in declaration order, and the load below
  // reads this path.
  std::string path = testkit::windows_path(GetParam());
  HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
};

#pragma pack(push, 2)
// One 14-byte icon group entry as stored in the resource; 2-byte packing keeps id right after size
// with no padding, so the group is a 6-byte header followed by these entries.
struct GroupIconEntry {
  BYTE width, height, colours, reserved;
  WORD planes, bits;
  DWORD size;
  WORD id;
};
#pragma pack(pop)

// Reads four bytes at the offset as an unsigned big-endian number, the byte order of PNG header
// fields; bytes 00 00 00 30 give 48.
std::uint32_t big_endian(const std::string& bytes, std::size_t at) {
  return (std::uint32_t{static_cast<unsigned char>(bytes[at])} << 24) |
         (static_cast<unsigned char>(bytes[at + 1]) << 16) |
         (static_cast<unsigned char>(bytes[at + 2]) << 8) |
         static_cast<unsigned char>(bytes[at + 3]);
}

// Each image is kept as a PNG file of 8-bit RGBA, a quarter of a bitmap's bytes or less.
TEST_P(ProgramFile, IconGroupHoldsThreeImagesOf32Bits) {
  const std::string group = resource("DEFAULT_ICON", RT_GROUP_ICON);
  ASSERT_GE(group.size(), 6u);
  // The group header is three WORDs; the third, at byte 4, counts the entries.
  const WORD count = *reinterpret_cast<const WORD*>(group.data() + 4);
  ASSERT_EQ(count, 3);
  // With three entries the group must be exactly 6 + 3 × 14 = 48 bytes, so no extra entry hides
  // past the count.
  ASSERT_EQ(group.size(), 6u + count * sizeof(GroupIconEntry));
  std::vector<int> sizes;
  for (int i = 0; i < count; ++i) {
    GroupIconEntry entry;
    std::copy_n(group.data() + 6 + i * sizeof(entry), sizeof(entry),
                reinterpret_cast<char*>(&entry));
    EXPECT_EQ(entry.bits, 32);
    EXPECT_EQ(entry.width, entry.height);
    sizes.push_back(entry.width);
    const std::string image = resource(MAKEINTRESOURCEA(entry.id), RT_ICON);
    EXPECT_EQ(image.size(), entry.size);
    // 33 bytes cover the 8-byte signature, the IHDR chunk's length and type, its 13 data bytes and
    // its CRC, so indexes 16 to 25 are in range.
    ASSERT_GE(image.size(), 33u);
    EXPECT_EQ(image.substr(0, 8), std::string("\x89PNG\r\n\x1A\n", 8));
    EXPECT_EQ(image.substr(12, 4), "IHDR");
    EXPECT_EQ(big_endian(image, 16), entry.width);
    EXPECT_EQ(big_endian(image, 20), entry.height);
    EXPECT_EQ(image[24], 8);  // bits a channel
    EXPECT_EQ(image[25], 6);  // RGBA
    // The quarter-size rule: a 64-pixel image may take at most 64 × 64 = 4,096 bytes, against
    // 16,384 for its 32-bit pixels.
    EXPECT_LE(image.size(), entry.width * entry.width * 1u);
  }
  std::sort(sizes.begin(), sizes.end());
  // Sorted so the group may list its sizes in any order.
  EXPECT_EQ(sizes, (std::vector<int>{32, 48, 64}));
}

TEST_P(ProgramFile, ManifestAsksForTheVersion6CommonControls) {
  // Resource type 24 is RT_MANIFEST, id 1 the manifest the program's process uses; each part is
  // searched as plain text, so attribute order does not matter.
  const std::string manifest = resource(MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
  for (const char* part :
       {"name=\"Microsoft.Windows.Common-Controls\"", "version=\"6.0.0.0\"",
        "processorArchitecture=\"x86\"", "publicKeyToken=\"6595b64144ccf1df\"", "language=\"*\""})
    EXPECT_NE(manifest.find(part), std::string::npos) << part;
}

// Every action of the tool writes below HKEY_CLASSES_ROOT or the Windows folder. Without an
// execution level Windows runs it as a legacy program and silently redirects those writes to
// the user's virtual store, where no other program sees them. The system's own manifest reader
// must find the level, not only the text.
TEST_P(ProgramFile, ManifestAsksToRunAsAdministrator) {
  const std::string manifest = resource(MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
  // Both tags are matched as exact text, and the level must come after the trustInfo opening.
  const std::size_t trust = manifest.find("<trustInfo xmlns=\"urn:schemas-microsoft-com:asm.v3\">");
  const std::size_t level =
      manifest.find("<requestedExecutionLevel level=\"requireAdministrator\" uiAccess=\"false\"/>");
  ASSERT_NE(trust, std::string::npos) << manifest;
  ASSERT_NE(level, std::string::npos) << manifest;
  EXPECT_LT(trust, level);

  ACTCTXA context{};
  context.cbSize = sizeof(context);
  // The activation context is built from the program's own manifest resource, so this parses it as
  // the system does and fails when the XML is not accepted.
  context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  context.lpSource = path.c_str();
  context.lpResourceName = MAKEINTRESOURCEA(1);
  const HANDLE activation = CreateActCtxA(&context);
  ASSERT_NE(activation, INVALID_HANDLE_VALUE) << GetLastError();
  ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION run_level{};
  SIZE_T written = 0;
  // The context is released before the asserts, so a failed query does not leak it.
  const BOOL queried = QueryActCtxW(0, activation, nullptr, RunlevelInformationInActivationContext,
                                    &run_level, sizeof(run_level), &written);
  ReleaseActCtx(activation);
  ASSERT_TRUE(queried) << GetLastError();
  EXPECT_EQ(run_level.RunLevel, ACTCTX_RUN_LEVEL_REQUIRE_ADMIN);
  EXPECT_EQ(run_level.UiAccess, 0u);
}

// Callback for EnumResourceLanguagesA: appends each language of the resource to the vector passed
// through the last argument, and returns TRUE to keep enumerating.
BOOL CALLBACK collect_language(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR list) {
  reinterpret_cast<std::vector<WORD>*>(list)->push_back(language);
  return TRUE;
}

TEST_P(ProgramFile, VersionBlockIsInChinese) {
  std::vector<WORD> languages;
  // Type 16 is RT_VERSION; version block 1 must exist in exactly one language, 0x0804.
  EnumResourceLanguagesA(module, MAKEINTRESOURCEA(16), MAKEINTRESOURCEA(1), collect_language,
                         reinterpret_cast<LONG_PTR>(&languages));
  EXPECT_EQ(languages, (std::vector<WORD>{0x0804}));

  const std::string block = resource(MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(16));
  ASSERT_FALSE(block.empty());
  std::vector<char> copy(block.begin(), block.end());
  auto query = [&](const char* name) -> std::string {
    void* value = nullptr;
    UINT length = 0;
    // A sentinel no real value equals, so the two checks below test only that a string exists.
    if (!VerQueryValueA(copy.data(), name, &value, &length) || !value)
      return "<missing>";
    return static_cast<const char*>(value);
  };
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(copy.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
  // The most significant word holds the major and minor parts: 0x00010000 is 1.0, and a zero low
  // word makes it 1.0.0.0.
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0u);
  EXPECT_EQ(query("\\StringFileInfo\\080404B0\\FileDescription"), "禾木文件关联修改");
  EXPECT_EQ(query("\\StringFileInfo\\080404B0\\ProductName"), "禾木文件关联修改");
  EXPECT_EQ(query("\\StringFileInfo\\080404B0\\Comments"), "修改文件关联信息、图标");
  EXPECT_NE(query("\\StringFileInfo\\080404B0\\CompanyName"), "<missing>");
  EXPECT_NE(query("\\StringFileInfo\\080404B0\\LegalCopyright"), "<missing>");

  DWORD* translation = nullptr;
  ASSERT_TRUE(VerQueryValueA(copy.data(), "\\VarFileInfo\\Translation",
                             reinterpret_cast<void**>(&translation), &length));
  // One translation is one DWORD: language 0x0804 in the low word and code page 1200 in the high,
  // whose hex 04B0 ends the string table key 080404B0 queried above.
  ASSERT_EQ(length, 4u);
  EXPECT_EQ(LOWORD(*translation), 0x0804);
  EXPECT_EQ(HIWORD(*translation), 1200);
}

TEST_P(ProgramFile, ImportsOnlySystemLibraries) {
  const std::vector<std::string> imports = testkit::pe_imports(path);
  ASSERT_FALSE(imports.empty());
  const std::vector<std::string> system = {"advapi32.dll", "comctl32.dll", "comdlg32.dll",
                                           "gdi32.dll",    "kernel32.dll", "msvcrt.dll",
                                           "ole32.dll",    "shell32.dll",  "user32.dll"};
  // Each name is a copy, lower-cased so imports compare case-insensitively against the list.
  for (std::string name : imports) {
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    EXPECT_NE(std::find(system.begin(), system.end(), name), system.end()) << name;
  }
}

// The window asks for the icon with LoadImage, the shell with ExtractIconEx: both must decode the
// stored images into the drawing, transparent in the corner and blue in the badge.
struct Pixels {
  int width = 0, bits = 0;
  std::vector<RGBQUAD> rows;  // top down
  // Rows are stored top down, so (x, y) maps to index y × width + x.
  const RGBQUAD& at(int x, int y) const { return rows[y * width + x]; }
};

// Reads an icon's colour bitmap back as 32-bit pixels; a null icon or a failed GetIconInfo gives
// width 0 and no rows, which expect_the_drawing rejects.
Pixels colour_pixels(HICON icon) {
  Pixels pixels;
  ICONINFO info{};
  if (!icon || !GetIconInfo(icon, &info))
    return pixels;
  BITMAP colour{};
  GetObjectA(info.hbmColor, sizeof(colour), &colour);
  pixels.width = colour.bmWidth;
  pixels.bits = colour.bmBitsPixel;
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof(format.bmiHeader);
  format.bmiHeader.biWidth = colour.bmWidth;
  // A negative height asks GetDIBits for top-down rows, matching Pixels::at.
  format.bmiHeader.biHeight = -colour.bmHeight;
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  pixels.rows.resize(static_cast<std::size_t>(colour.bmWidth) * colour.bmHeight);
  HDC screen = GetDC(nullptr);
  // GetDIBits returns the number of rows copied; a short count empties rows so the size check
  // fails rather than reading unset pixels.
  if (GetDIBits(screen, info.hbmColor, 0, colour.bmHeight, pixels.rows.data(), &format,
                DIB_RGB_COLORS) != colour.bmHeight)
    pixels.rows.clear();
  ReleaseDC(nullptr, screen);
  // GetIconInfo hands over both bitmaps, which the caller must delete.
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  return pixels;
}

void expect_the_drawing(const Pixels& pixels, int size, const std::string& how) {
  ASSERT_EQ(pixels.width, size) << how;
  ASSERT_EQ(pixels.rows.size(), static_cast<std::size_t>(size * size)) << how;
  EXPECT_EQ(pixels.bits, 32) << how;
  // The top-left pixel must be fully transparent.
  EXPECT_EQ(pixels.at(0, 0).rgbReserved, 0) << how;
  // The badge's centre sits at 11.4 of 16 units across and down.
  const RGBQUAD& badge = pixels.at(size * 11 / 16, size * 11 / 16 - size / 8);
  EXPECT_EQ(badge.rgbReserved, 255) << how;
  // The badge pixel must be opaque and its blue must exceed its red by more than 64.
  EXPECT_GT(badge.rgbBlue, badge.rgbRed + 64) << how;
}

TEST_P(ProgramFile, WindowAndShellLoadTheIconAtEachSize) {
  for (int size : {32, 48, 64}) {
    HICON icon = static_cast<HICON>(LoadImageA(module, "DEFAULT_ICON", IMAGE_ICON, size, size, 0));
    ASSERT_NE(icon, nullptr) << size;
    expect_the_drawing(colour_pixels(icon), size, "LoadImage " + std::to_string(size));
    DestroyIcon(icon);
  }
  HICON large = nullptr, small = nullptr;
  // With one icon asked for and both pointers given, ExtractIconExA returns 2 when it produced
  // both a large and a small handle.
  ASSERT_EQ(ExtractIconExA(path.c_str(), 0, &large, &small, 1), 2u);
  expect_the_drawing(colour_pixels(large), GetSystemMetrics(SM_CXICON), "shell, large");
  // Only the small icon's width is checked, against the small-icon metric.
  EXPECT_EQ(colour_pixels(small).width, GetSystemMetrics(SM_CXSMICON));
  DestroyIcon(large);
  DestroyIcon(small);
}

INSTANTIATE_TEST_SUITE_P(TestedAndShipped, ProgramFile,
                         ::testing::Values(kTestedProgram, kShippedProgram),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           // Names the runs Tested and Shipped by comparing the parameter's
                           // address with the first array.
                           return info.param == kTestedProgram ? "Tested" : "Shipped";
                         });

// Reads the shipped file's headers straight from its bytes rather than loading it.
class ShippedProgramFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // A file shorter than a DOS header fails here, named by its path.
    ASSERT_GE(bytes.size(), sizeof(IMAGE_DOS_HEADER)) << "no file " << kShippedProgram;
    std::copy_n(bytes.data(), sizeof(dos), reinterpret_cast<char*>(&dos));
    // e_lfanew must leave room for the whole NT header before it is copied.
    ASSERT_LE(static_cast<std::size_t>(dos.e_lfanew) + sizeof(nt), bytes.size());
    std::copy_n(bytes.data() + dos.e_lfanew, sizeof(nt), reinterpret_cast<char*>(&nt));
  }

  std::string bytes = testkit::read_file(kShippedProgram);
  IMAGE_DOS_HEADER dos{};
  // The 32-bit header layout, matching the x86 architecture the manifest names.
  IMAGE_NT_HEADERS32 nt{};
};

TEST_F(ShippedProgramFile, KeepsItsRelocationsForAddressRandomisation) {
  // Dynamic base and NX compatibility must both be set, and relocations must be neither stripped
  // nor empty, for the image to load at a random address.
  EXPECT_TRUE(nt.OptionalHeader.DllCharacteristics & IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE);
  EXPECT_TRUE(nt.OptionalHeader.DllCharacteristics & IMAGE_DLLCHARACTERISTICS_NX_COMPAT);
  EXPECT_FALSE(nt.FileHeader.Characteristics & IMAGE_FILE_RELOCS_STRIPPED);
  EXPECT_GT(nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_BASERELOC].Size, 0u);
}

// The library's own failure reports (the verbose terminate handler and its demangler) stay out:
// the program's replacements, which turn a failed allocation into the fatal error box, won the
// link-time optimised link.
TEST_F(ShippedProgramFile, ReportsLibraryFailuresThroughItsOwnRoutines) {
  // Each text is searched in the raw file bytes; finding one means the library's own handler or
  // demangler was linked in.
  for (const char* library_text : {"terminate called", "anonymous namespace", "decltype"})
    EXPECT_EQ(bytes.find(library_text), std::string::npos) << library_text;
  // A positive check beside the absent ones: the bytes are searchable and still name
  // std::bad_alloc.
  EXPECT_NE(bytes.find("std::bad_alloc"), std::string::npos);
}

}  // namespace
}  // namespace hemu
