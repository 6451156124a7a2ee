// A file chosen in a folder whose name the system code page (936) cannot write: the open-file
// dialog hands the program the path with "?" in place of those characters. The real program
// under Wine must say so in a box and change no field, cache file or preview.
#include <gtest/gtest.h>

#include "dialog_driver.h"
#include "program_driver.h"
#include "program_texts.h"
#include "scratch_files.h"

namespace hemu::testkit {
namespace {

constexpr char kUnrepresentableBox[] =
    "所选文件的路径含有系统代码页无法表示的字符，请将文件移到只含中英文字符的路径后再选择";
constexpr int kFileNameBox = 0x47C;

std::wstring wide_test_folder() {
  WCHAR path[MAX_PATH] = L"";
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

std::string icon_fixture(const std::string& name) {
  return windows_path(std::string(HEMU_ICON_FIXTURES) + "/" + name);
}

struct BrowseCase {
  const char* name;
  Child button;
  Child field;
};

void PrintTo(const BrowseCase& c, std::ostream* out) {
  *out << c.name;
}

const BrowseCase kBrowses[] = {
    {"IconBrowse", 按钮2, 编辑框_图标路径},
    {"ProgramBrowse", 按钮1, 编辑框_程序路径},
};

// The kinds of the box's children: its buttons and whether it shows an icon.
struct BoxParts {
  int buttons = 0;
  bool icon = false;
};

BOOL CALLBACK count_part(HWND child, LPARAM parts_address) {
  auto& parts = *reinterpret_cast<BoxParts*>(parts_address);
  char kind[32] = "";
  GetClassNameA(child, kind, sizeof(kind));
  if (lstrcmpiA(kind, "Button") == 0 && IsWindowVisible(child))
    ++parts.buttons;
  if (lstrcmpiA(kind, "Static") == 0 && (GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
    parts.icon = true;
  return TRUE;
}

class UnrepresentablePath : public ::testing::TestWithParam<BrowseCase> {
 protected:
  void SetUp() override {
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::string fixture = icon_fixture("stored_out_of_order.ico");
    const std::wstring good(fixture.begin(), fixture.end());  // a path of ASCII letters
    ASSERT_TRUE(CopyFileW(good.c_str(), (folder + L"app.ico").c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(good.c_str(), (folder + L"app.exe").c_str(), FALSE));
    ASSERT_TRUE(program.ready()) << "the program's window did not show";
  }
  void TearDown() override {
    DeleteFileW((folder + L"app.ico").c_str());
    DeleteFileW((folder + L"app.exe").c_str());
    RemoveDirectoryW(folder.c_str());
  }

  // "Señor": the n with a tilde has no character in code page 936.
  const std::wstring folder = wide_test_folder() + L"Se\u00F1or\\";
  NewCacheFiles cache_files;
  DrivenProgram program{HEMU_PROGRAM_FILE};
};

TEST_P(UnrepresentablePath, IsReportedAndChangesNothing) {
  const std::string good = icon_fixture("stored_out_of_order.ico");
  ASSERT_TRUE(browse(program, 按钮2, Answer::kConfirm, good));
  ASSERT_TRUE(wait_until([&] { return program.preview_shows_something(); }));
  // The program browse would capture the program's icon were the icon field empty.
  if (GetParam().button == 按钮1)
    program.set_field(编辑框_图标路径, "");
  program.set_field(编辑框_程序路径, "C:\\apps\\editor.exe");
  const std::string icon_field = program.field(编辑框_图标路径);
  const std::string field_before = program.field(GetParam().field);
  const std::set<std::string> before = cache_files.names();

  program.click(GetParam().button);
  const HWND dialog = wait_for_open_dialog(program, browse_title(GetParam().button));
  ASSERT_NE(dialog, nullptr);
  const std::wstring chosen = folder + (GetParam().button == 按钮1 ? L"app.exe" : L"app.ico");
  SendMessageTimeoutW(GetDlgItem(dialog, kFileNameBox), WM_SETTEXT, 0,
                      reinterpret_cast<LPARAM>(chosen.c_str()), SMTO_ABORTIFHUNG, 5000, nullptr);
  press_ok(dialog);

  // The open-file dialog is a box of the same class: the program's own carries its caption.
  HWND box = nullptr;
  wait_until([&] {
    box = find_top_level_window(program.process_id(), "#32770", kCaption);
    return box != nullptr || program.field(GetParam().field) != field_before;
  });
  ASSERT_NE(box, nullptr) << "no box; the field reads " << program.field(GetParam().field);
  EXPECT_EQ(DrivenProgram::message_box_text(box), kUnrepresentableBox);
  BoxParts parts;
  EnumChildWindows(box, count_part, reinterpret_cast<LPARAM>(&parts));
  EXPECT_EQ(parts.buttons, 1) << "an error box has its OK button only";
  EXPECT_TRUE(parts.icon) << "an error box shows the error icon";
  DrivenProgram::dismiss(box);
  ASSERT_TRUE(wait_until_command_done(program, dialog));

  EXPECT_EQ(program.field(编辑框_程序路径), "C:\\apps\\editor.exe");
  EXPECT_EQ(program.field(编辑框_图标路径), icon_field);
  EXPECT_EQ(cache_files.names(), before);
  EXPECT_TRUE(program.preview_shows_something()) << "the preview lost its picture";
  EXPECT_EQ(program.status(), kWaiting);
  EXPECT_EQ(program.message_box(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Faults, UnrepresentablePath, ::testing::ValuesIn(kBrowses),
                         [](const ::testing::TestParamInfo<BrowseCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace hemu::testkit
