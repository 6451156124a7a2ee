// What the program file carries besides its code: its icon, manifest and version block, and
// an import table of system libraries only.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "pe_imports.h"
#include "program_driver.h"

namespace hemu {
namespace {

class ProgramFile : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(module, nullptr); }
  void TearDown() override {
    if (module)
      FreeLibrary(module);
  }

  std::string resource(const char* name, LPCSTR type) const {
    HRSRC found = FindResourceA(module, name, type);
    if (!found)
      return std::string();
    HGLOBAL loaded = LoadResource(module, found);
    return std::string(static_cast<const char*>(LockResource(loaded)),
                       SizeofResource(module, found));
  }

  std::string path = testkit::windows_path(HEMU_PROGRAM_FILE);
  HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
};

#pragma pack(push, 2)
struct GroupIconEntry {
  BYTE width, height, colours, reserved;
  WORD planes, bits;
  DWORD size;
  WORD id;
};
#pragma pack(pop)

TEST_F(ProgramFile, IconGroupHoldsThreeImagesOf32Bits) {
  const std::string group = resource("DEFAULT_ICON", RT_GROUP_ICON);
  ASSERT_GE(group.size(), 6u);
  const WORD count = *reinterpret_cast<const WORD*>(group.data() + 4);
  ASSERT_EQ(count, 3);
  ASSERT_EQ(group.size(), 6u + count * sizeof(GroupIconEntry));
  std::vector<int> sizes;
  for (int i = 0; i < count; ++i) {
    GroupIconEntry entry;
    std::copy_n(group.data() + 6 + i * sizeof(entry), sizeof(entry),
                reinterpret_cast<char*>(&entry));
    EXPECT_EQ(entry.bits, 32);
    EXPECT_EQ(entry.width, entry.height);
    sizes.push_back(entry.width);
    // Each image is a 32-bit bitmap with its mask, not a stub.
    const std::string image = resource(MAKEINTRESOURCEA(entry.id), RT_ICON);
    EXPECT_EQ(image.size(), entry.size);
    EXPECT_GE(image.size(), 40u + entry.width * entry.width * 4u);
  }
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ(sizes, (std::vector<int>{32, 48, 64}));
}

TEST_F(ProgramFile, ManifestAsksForTheVersion6CommonControls) {
  const std::string manifest = resource(MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
  for (const char* part :
       {"name=\"Microsoft.Windows.Common-Controls\"", "version=\"6.0.0.0\"",
        "processorArchitecture=\"x86\"", "publicKeyToken=\"6595b64144ccf1df\"", "language=\"*\""})
    EXPECT_NE(manifest.find(part), std::string::npos) << part;
}

BOOL CALLBACK collect_language(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR list) {
  reinterpret_cast<std::vector<WORD>*>(list)->push_back(language);
  return TRUE;
}

TEST_F(ProgramFile, VersionBlockIsInChinese) {
  std::vector<WORD> languages;
  EnumResourceLanguagesA(module, MAKEINTRESOURCEA(16), MAKEINTRESOURCEA(1), collect_language,
                         reinterpret_cast<LONG_PTR>(&languages));
  EXPECT_EQ(languages, (std::vector<WORD>{0x0804}));

  const std::string block = resource(MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(16));
  ASSERT_FALSE(block.empty());
  std::vector<char> copy(block.begin(), block.end());
  auto query = [&](const char* name) -> std::string {
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(copy.data(), name, &value, &length) || !value)
      return "<missing>";
    return static_cast<const char*>(value);
  };
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(copy.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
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
  ASSERT_EQ(length, 4u);
  EXPECT_EQ(LOWORD(*translation), 0x0804);
  EXPECT_EQ(HIWORD(*translation), 1200);
}

TEST_F(ProgramFile, ImportsOnlySystemLibraries) {
  const std::vector<std::string> imports = pe_imports(path);
  ASSERT_FALSE(imports.empty());
  const std::vector<std::string> system = {"advapi32.dll", "comctl32.dll", "comdlg32.dll",
                                           "gdi32.dll",    "kernel32.dll", "msvcrt.dll",
                                           "ole32.dll",    "shell32.dll",  "user32.dll"};
  for (std::string name : imports) {
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    EXPECT_NE(std::find(system.begin(), system.end(), name), system.end()) << name;
  }
}

}  // namespace
}  // namespace hemu
