// Files dragged onto the real program from an X client, as from a Linux file manager: Wine's
// drag-and-drop support turns the XDND drop into the WM_DROPFILES that Windows' shell would
// post, with the files as a drop handle and the point where they landed.
#include <windows.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "host_programs.h"
#include "program_driver.h"
#include "program_texts.h"
#include "scratch_files.h"

namespace hemu {
namespace {

using namespace testkit;  // the driver, the window's children by name, the texts

constexpr char kNotepad[] = "C:\\windows\\notepad.exe";
constexpr char kShell32[] = "C:\\windows\\system32\\shell32.dll";

std::string file_uri(const std::string& host_path) {
  static const char hex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (unsigned char c : host_path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += hex[c >> 4];
      uri += hex[c & 15];
    }
  }
  return uri;
}

class XdndDrop : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(program.ready()) << "the program's window did not show"; }

  std::string text(Child field) const { return program.field(field); }

  // Drags the files from an X client onto the centre of the control and drops them there;
  // true when the drop was finished. The dragging program is a host program, which Wine starts
  // but cannot wait for: it leaves its result in a file.
  bool drag(const std::vector<std::wstring>& files, Child onto) const {
    char folder[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, folder);
    const std::string result =
        std::string(folder) + "xdnd_result_" + std::to_string(GetCurrentProcessId()) + ".txt";
    RECT rect;
    GetWindowRect(program.child(onto), &rect);
    std::string command = "\"" + windows_path(HEMU_XDND_DROP) + "\" " + "\"" + host_path(result) +
                          "\" " + std::to_string((rect.left + rect.right) / 2) + " " +
                          std::to_string((rect.top + rect.bottom) / 2);
    for (const std::wstring& file : files)
      command += " " + file_uri(host_path(file));
    const std::optional<std::string> outcome =
        run_host_program(command, result, testkit::seconds(40));
    if (!outcome)
      std::fprintf(stderr, "the drop could not start or did not end: %s\n", command.c_str());
    else if (*outcome != "0")
      std::fprintf(stderr, "the drop ended with \"%s\"\n", outcome->c_str());
    return outcome == "0";
  }

  // After a drop that must change nothing, one that changes the icon path field: once it shows,
  // the first drop has been handled too (the window takes its messages in order).
  ::testing::AssertionResult drop_icon_after() const {
    if (!drag({wide(kShell32)}, 编辑框_图标路径))
      return ::testing::AssertionFailure() << "the second drop did not end";
    if (!wait_until([&] { return same_path(text(编辑框_图标路径), kShell32); }))
      return ::testing::AssertionFailure() << "the second drop did not arrive";
    return ::testing::AssertionSuccess();
  }

  // The files go after the program.
  NewCacheFiles cache_files;
  ScratchFiles files;
  DrivenProgram program{HEMU_PROGRAM_FILE};
};

TEST_F(XdndDrop, AProgramDroppedOnItsFieldIsTakenAndItsIconCaptured) {
  ASSERT_TRUE(drag({wide(kNotepad)}, 编辑框_程序路径));
  ASSERT_TRUE(wait_until([&] { return same_path(text(编辑框_程序路径), kNotepad); }))
      << text(编辑框_程序路径);
  EXPECT_TRUE(
      wait_until([&] { return program.status() == kWaiting && !cache_files.names().empty(); }));
  EXPECT_EQ(cache_files.names().size(), 1u);
  EXPECT_EQ(text(编辑框_图标路径), "");
}

TEST_F(XdndDrop, AFileDroppedOnThePreviewIsTakenAsTheIcon) {
  ASSERT_TRUE(drag({wide(kShell32)}, 图片框));
  ASSERT_TRUE(wait_until([&] { return same_path(text(编辑框_图标路径), kShell32); }))
      << text(编辑框_图标路径);
  EXPECT_EQ(text(编辑框_程序路径), "");
}

TEST_F(XdndDrop, AFolderFirstIsRefused) {
  ASSERT_TRUE(drag({L"C:\\windows", wide(kNotepad)}, 编辑框_程序路径));
  ASSERT_TRUE(drop_icon_after());
  EXPECT_EQ(text(编辑框_程序路径), "");
}

// The code page writes "²" as "2": the name would lead to another file, which exists; only the
// name keeps the drop out.
TEST_F(XdndDrop, ANameOutsideTheCodePageIsRefused) {
  wchar_t folder[MAX_PATH] = L"";
  GetTempPathW(MAX_PATH, folder);
  const std::wstring stem = folder + std::wstring(L"xdnd_");
  const std::wstring suffix = L"_" + std::to_wstring(GetCurrentProcessId()) + L".exe";
  const std::wstring foreign = files.make_empty(stem + L"\u00B2" + suffix);
  ASSERT_FALSE(foreign.empty());
  ASSERT_FALSE(files.make_empty(stem + L"2" + suffix).empty());
  ASSERT_TRUE(drag({foreign}, 编辑框_程序路径));
  ASSERT_TRUE(drop_icon_after());
  EXPECT_EQ(text(编辑框_程序路径), "");
}

}  // namespace
}  // namespace hemu
