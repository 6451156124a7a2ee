// Damaged modules and icon files chosen through the real program's icon browse: each must leave
// no icon cache file, an empty preview and the waiting status, with the program still answering
// and the registry untouched. A good icon is captured first, so that an empty preview proves the
// damaged pick cleared it rather than that nothing was ever shown.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <map>
#include <optional>

#include "dialog_driver.h"
#include "icon_bytes.h"
#include "icon_fixtures.h"
#include "pe_damage.h"
#include "program_driver.h"
#include "program_texts.h"
#include "scratch_files.h"
#include "unchanged_classes_root.h"

namespace hemu::testkit {
namespace {

std::string damaged_folder() {
  return test_program_folder() + "damaged\\";
}

std::string notepad() {
  return windows_folder() + "notepad.exe";
}

// The originals, read once.
struct Module {
  Bytes bytes;
  ResourceLayout layout;
};

const Module& module(const std::string& path) {
  static std::map<std::string, Module> read;
  auto found = read.find(path);
  if (found == read.end()) {
    Module m;
    m.bytes = read_bytes(path);
    if (auto layout = read_resource_layout(m.bytes))
      m.layout = *layout;
    found = read.emplace(path, std::move(m)).first;
  }
  return found->second;
}

const Module& groups() {
  return module(icon_fixture("groups.dll"));
}

// Where the last image of an icon file ends, from its own directory.
std::size_t icon_file_end(const Bytes& icon) {
  std::size_t end = 0;
  const std::size_t count = icon.size() >= 6 ? get_u16(icon, 4) : 0;
  for (std::size_t i = 0; i < count && 6 + 16 * i + 16 <= icon.size(); ++i) {
    const Entry entry = get_entry(icon, 6 + 16 * i);
    end = std::max<std::size_t>(end, entry.offset + entry.size);
  }
  return end;
}

struct DamagedFile {
  std::string name;  // also the file's stem
  std::string ending;
  std::function<Bytes()> make;
};

// The cuts of one module: before its PE header, before its sections, inside the resource root,
// and inside the first image its first group names.
std::vector<DamagedFile> cuts_of(const std::string& stem, const std::string& ending,
                                 std::function<const Module&()> original, std::size_t first_cut) {
  using Where = std::function<std::size_t(const ResourceLayout&)>;
  const std::pair<const char*, Where> cuts[] = {
      {"CutAfterMz", [](const ResourceLayout&) { return 2; }},
      {"CutAfterDosHeader", [](const ResourceLayout&) { return 64; }},
      {"CutAfterHeaders", [](const ResourceLayout& l) { return l.headers_end; }},
      {"CutInResourceRoot", [](const ResourceLayout& l) { return l.resources + 16; }},
      {"CutInFirstIcon", [](const ResourceLayout& l) { return l.first_icon_data + 40; }},
  };
  std::vector<DamagedFile> files;
  for (std::size_t i = first_cut; i < std::size(cuts); ++i) {
    const auto& [name, where] = cuts[i];
    files.push_back({stem + name, ending, [original, where = where] {
                       return cut(original().bytes, where(original().layout));
                     }});
  }
  return files;
}

std::vector<DamagedFile> damaged_files() {
  std::vector<DamagedFile> files = cuts_of("Fixture", ".dll", groups, 0);
  // A real program: only the cuts inside its resources, as its headers are cut like the
  // fixture's.
  for (DamagedFile& file : cuts_of(
           "Notepad", ".exe", []() -> const Module& { return module(notepad()); }, 3))
    files.push_back(std::move(file));
  const std::vector<DamagedFile> pointers = {
      {"ResourceDirectoryBeyondTheImage", ".dll",
       [] {
         return with_resource_directory_at(groups().bytes, groups().layout,
                                           groups().layout.image_size + 0x10000);
       }},
      {"IconDataBeyondTheFile", ".dll",
       [] {
         return with_data_address(groups().bytes, groups().layout.icon_entries,
                                  groups().layout.image_size + 0x100000);
       }},
      {"GroupDataBeyondTheFile", ".dll",
       [] {
         return with_data_address(groups().bytes, groups().layout.group_entries,
                                  groups().layout.image_size + 0x100000);
       }},
      {"IconDataRunningPastTheEnd", ".dll",
       [] { return with_data_grown(groups().bytes, groups().layout.icon_entries, 0x200000); }},
      {"GroupNamingAMissingIcon", ".dll",
       [] { return read_bytes(icon_fixture("missing_icon.dll")); }},
      {"EmptyExe", ".exe", [] { return Bytes(); }},
      {"EmptyDll", ".dll", [] { return Bytes(); }},
      {"EmptyIco", ".ico", [] { return Bytes(); }},
      {"IconFileCutInItsHeader", ".ico",
       [] { return cut(read_bytes(icon_fixture("stored_out_of_order.ico")), 3); }},
      {"IconFileCutInItsDirectory", ".ico",
       [] { return cut(read_bytes(icon_fixture("stored_out_of_order.ico")), 6 + 16); }},
      {"IconFileCutInItsLastImage", ".ico",
       [] {
         const Bytes icon = read_bytes(icon_fixture("stored_out_of_order.ico"));
         return cut(icon, icon_file_end(icon) - 1);
       }},
  };
  files.insert(files.end(), pointers.begin(), pointers.end());
  return files;
}

void PrintTo(const DamagedFile& file, std::ostream* out) {
  *out << file.name << file.ending;
}

std::string path_of(const DamagedFile& file) {
  return damaged_folder() + file.name + file.ending;
}

// A good icon file beside the damaged ones: the dialog stays in one small folder.
std::string good_icon() {
  return damaged_folder() + "good.ico";
}

class DamagedSource : public ::testing::TestWithParam<DamagedFile> {
 protected:
  // Browsing touches no registry entry at all; the whole suite is checked at once, as a copy of
  // the classes root takes as long as a browse.
  static void SetUpTestSuite() {
    CreateDirectoryA(damaged_folder().c_str(), nullptr);
    write_bytes(good_icon(), read_bytes(icon_fixture("stored_out_of_order.ico")));
    registry.emplace();
  }
  static void TearDownTestSuite() {
    registry.reset();
    DeleteFileA(good_icon().c_str());
    RemoveDirectoryA(damaged_folder().c_str());
  }

  void SetUp() override {
    ASSERT_TRUE(read_resource_layout(groups().bytes)) << "the fixture module was not read";
    ASSERT_TRUE(read_resource_layout(module(notepad()).bytes)) << "notepad.exe was not read";
    ASSERT_TRUE(write_bytes(damaged.add(path_of(GetParam())), GetParam().make()));
    ASSERT_TRUE(program.ready()) << "the program's window did not show";
  }

  static inline std::optional<UnchangedClassesRoot> registry;
  // The good captures of the test leave cache files; they go, with the damaged file, after the
  // program has ended.
  ScratchFiles damaged;
  NewCacheFiles cache_files;
  DrivenProgram program{HEMU_PROGRAM_FILE};
};

TEST_P(DamagedSource, WritesNothingAndClearsThePreview) {
  ASSERT_TRUE(browse(program, 按钮2, Answer::kConfirm, good_icon()));
  ASSERT_TRUE(wait_until([&] { return program.preview_shows_something(); }))
      << "the good icon never showed, so clearing it would prove nothing";

  const std::set<std::string> captured = cache_files.names();
  const ::testing::AssertionResult came_back =
      browse(program, 按钮2, Answer::kConfirm, path_of(GetParam()));
  ASSERT_TRUE(program.answers()) << "the program crashed or hangs";
  EXPECT_TRUE(came_back) << "status: " << program.status();
  EXPECT_EQ(program.status(), kWaiting);
  EXPECT_EQ(program.message_box(), nullptr);
  EXPECT_EQ(cache_files.names(), captured) << "a cache file was written";
  EXPECT_TRUE(wait_until([&] { return program.preview_is_empty(); }))
      << "the previous picture stayed or something was drawn";
}

INSTANTIATE_TEST_SUITE_P(Faults, DamagedSource, ::testing::ValuesIn(damaged_files()),
                         [](const ::testing::TestParamInfo<DamagedFile>& info) {
                           return info.param.name;
                         });

}  // namespace
}  // namespace hemu::testkit
