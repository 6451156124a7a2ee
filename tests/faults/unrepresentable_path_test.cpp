// A file chosen in a folder whose name the system code page (936) cannot write: the open-file
// dialog hands the program the path with "?" in place of those characters. The real program
// under Wine must say so in a box and change no field, cache file or preview.
#include <gtest/gtest.h>

#include "dialog_driver.h"
#include "icon_fixtures.h"
#include "program_driver.h"
#include "program_texts.h"
#include "scratch_files.h"

namespace hemu::testkit {
namespace {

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
    CreateDirectoryA(scratch.path().c_str(), nullptr);
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring good = wide(icon_fixture("stored_out_of_order.ico"));
    ASSERT_TRUE(CopyFileW(good.c_str(), (folder + L"app.ico").c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(good.c_str(), (folder + L"app.exe").c_str(), FALSE));
    ASSERT_TRUE(program.ready()) << "the program's window did not show";
  }

  // The folder and the cache files go after the program has ended.
  ScratchFolder scratch{test_program_folder() + "unrepresentable"};
  // "Señor": the n with a tilde has no character in code page 936.
  const std::wstring folder = wide(scratch.path()) + L"\\Se\u00F1or\\";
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
  confirm_file(dialog, folder + (GetParam().button == 按钮1 ? L"app.exe" : L"app.ico"));

  // The open-file dialog is a box of the same class: the program's own carries its caption.
  HWND box = nullptr;
  wait_until([&] {
    box = program.find_dialog(kCaption);
    return box != nullptr || program.field(GetParam().field) != field_before;
  });
  ASSERT_NE(box, nullptr) << "no box; the field reads " << program.field(GetParam().field);
  EXPECT_EQ(DrivenProgram::message_box_text(box), kUnrepresentablePathBox);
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
