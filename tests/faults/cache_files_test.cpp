// The icon cache files of the real program under Wine. The cache folder is one that other users
// can write to, and its names are drawn from the tick count by a published rule: every browse
// must leave a file of its own, and nothing planted under a name the program is about to draw
// may be written through.
#include <gtest/gtest.h>

#include "dialog_driver.h"
#include "host_programs.h"
#include "icon_fixtures.h"
#include "icons/cache_name.h"
#include "program_driver.h"
#include "program_texts.h"
#include "scratch_files.h"

namespace hemu::testkit {
namespace {

std::string source_folder() {
  return test_program_folder() + "cache_files\\";
}

TEST(CacheFiles, AThousandBrowsesLeaveAThousandFiles) {
  CreateDirectoryA(source_folder().c_str(), nullptr);
  ScratchFiles sources;
  const std::string icon = sources.add(source_folder() + "small.ico");
  ASSERT_TRUE(write_bytes(icon, read_bytes(icon_fixture("stored_out_of_order.ico"))));
  const NewCacheFiles cache_files;
  DrivenProgram program(HEMU_PROGRAM_FILE);
  ASSERT_TRUE(program.ready());
  constexpr int kBrowses = 1000;
  for (int i = 0; i < kBrowses; ++i)
    ASSERT_TRUE(browse(program, 按钮2, Answer::kConfirm, icon))
        << "browse " << i << ": " << program.status();
  const std::size_t made = cache_files.names().size();
  EXPECT_EQ(made, static_cast<std::size_t>(kBrowses))
      << kBrowses - static_cast<int>(made) << " browses wrote a file an earlier one had named";
}

// --- Links planted under the names the program is about to draw -------------------------------

// Links are made on the host: Wine makes no symbolic links of its own, and making thousands of
// files in one folder through Wine takes minutes, as every new name is looked for in the whole
// folder first.

// Every name the program's first draw can give while the tick count runs from `first` for
// `window` milliseconds: the ten readings of one draw see one tick, or two in a row.
std::set<std::string> first_names(std::uint32_t first, std::uint32_t window) {
  class Readings final : public TickSource {
   public:
    Readings(std::uint32_t tick, int step_at) : tick_(tick), step_at_(step_at) {}
    std::uint32_t milliseconds() override { return tick_ + (reads_++ >= step_at_ ? 1 : 0); }

   private:
    std::uint32_t tick_;
    int step_at_;
    int reads_ = 0;
  };
  std::set<std::string> names;
  for (std::uint32_t tick = first; tick != first + window; ++tick) {
    for (int step_at = 1; step_at <= 10; ++step_at) {
      Readings readings(tick, step_at);
      CacheNameGenerator generator(readings);
      names.insert(generator.make_name());
    }
  }
  return names;
}

enum class LinkKind { dangling_symbolic, symbolic_to_file, hard_to_file };

struct LinkCase {
  const char* name;
  LinkKind kind;
};

void PrintTo(const LinkCase& c, std::ostream* out) {
  *out << c.name;
}

const LinkCase kLinkCases[] = {
    {"DanglingSymbolicLinks", LinkKind::dangling_symbolic},
    {"SymbolicLinksToFiles", LinkKind::symbolic_to_file},
    {"HardLinksToFiles", LinkKind::hard_to_file},
};

std::string quoted(const std::string& text) {
  return "'" + text + "'";
}

class PlantedLinks : public ::testing::TestWithParam<LinkCase> {
 protected:
  void SetUp() override {
    if (host_path("C:\\").empty())
      GTEST_SKIP() << "links are planted through Wine's host file names";
    CreateDirectoryA(source_folder().c_str(), nullptr);
    ASSERT_EQ(run_host_shell("rm -rf " + quoted(host_path(victims)) + " && mkdir " +
                             quoted(host_path(victims))),
              0);
    ASSERT_TRUE(
        write_bytes(sources.add(icon), read_bytes(icon_fixture("stored_out_of_order.ico"))));
    cache_files_at_start = file_names(cache_folder(), "Cache*.ico");
    ASSERT_TRUE(program.ready()) << "the program's window did not show";
  }

  // The links go as links (Wine cannot open a dangling one to delete it), then the victims and
  // the program's own cache file.
  void TearDown() override {
    if (!planted.empty()) {
      run_host_shell("cd " + quoted(host_path(cache_folder())) + " && xargs -a " +
                     quoted(host_path(names_file())) + " rm -f");
    }
    run_host_shell("rm -rf " + quoted(host_path(victims)));
    for (const std::string& name : new_cache_files())
      DeleteFileA((cache_folder() + name).c_str());
  }

  std::string names_file() const { return source_folder() + "planted.txt"; }

  std::set<std::string> new_cache_files() const {
    std::set<std::string> names = file_names(cache_folder(), "Cache*.ico");
    for (const std::string& name : cache_files_at_start)
      names.erase(name);
    for (const std::string& name : planted)
      names.erase(name);
    return names;
  }

  // Plants a link under every name, each leading to a file of the same name in the victims'
  // folder: an empty file, or none at all for the dangling kind. True when every link was made.
  bool plant(const std::set<std::string>& names) {
    // The host's tools read a line's end as one LF.
    std::string list;
    for (const std::string& name : names)
      list += name + "\n";
    if (!write_file(sources.add(names_file()), list))
      return false;
    planted.assign(names.begin(), names.end());
    const std::string victim_folder = quoted(host_path(victims));
    const std::string list_file = quoted(host_path(names_file()));
    const std::string temp = quoted(host_path(cache_folder()));
    // The host's shell gets the command inside double quotes: it holds single quotes only.
    std::string command = "cd " + victim_folder + " && ";
    if (GetParam().kind != LinkKind::dangling_symbolic)
      command += "xargs -a " + list_file + " touch && ";
    command += "sed " + quoted("s|^|" + host_path(victims) + "/|") + " " + list_file + " | xargs " +
               (GetParam().kind == LinkKind::hard_to_file ? "ln" : "ln -s") + " -t " + temp;
    return run_host_shell(command) == 0;
  }

  // The victims, as the test expects them: none for dangling links, otherwise every one still
  // empty. Names what was written.
  std::string written_victims() const {
    std::string written;
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA((victims + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
      return written;
    do {
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        continue;
      if (GetParam().kind == LinkKind::dangling_symbolic || found.nFileSizeLow != 0 ||
          found.nFileSizeHigh != 0)
        written += std::string(" ") + found.cFileName;
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return written;
  }

  const std::string victims = source_folder() + "victims\\";
  const std::string icon = source_folder() + "small.ico";
  std::set<std::string> cache_files_at_start;
  std::vector<std::string> planted;
  ScratchFiles sources;
  DrivenProgram program{HEMU_PROGRAM_FILE};
};

TEST_P(PlantedLinks, AreNeverWrittenThrough) {
  // The program waits in its open-file dialog while the links are planted, so that its first
  // draw comes within moments of the planting.
  program.click(按钮2);
  const HWND dialog = wait_for_open_dialog(program, kIconDialogTitle);
  ASSERT_NE(dialog, nullptr);

  constexpr std::uint32_t kWindow = 20000;
  const std::uint32_t first = GetTickCount();
  std::set<std::string> names = first_names(first, kWindow);
  for (const std::string& name : cache_files_at_start)
    names.erase(name);  // an earlier run's file: nothing to plant there
  ASSERT_TRUE(plant(names)) << "could not plant " << names.size() << " links";

  confirm_file(dialog, icon);
  // The field is filled just before the capture and the status set at its end; the program
  // answers both reads only between handlers. Finding names in a folder of thousands of
  // entries is slow under Wine.
  ASSERT_TRUE(wait_until(
      [&] { return program.field(编辑框_图标路径) == icon && program.status() == kWaiting; },
      testkit::seconds(60)));
  ASSERT_LT(GetTickCount() - first, kWindow)
      << "the browse came after the planted names: nothing was tried";

  EXPECT_EQ(written_victims(), "") << "written through a link";
  // The capture went to a name of its own, as a file of its own.
  const std::set<std::string> made = new_cache_files();
  ASSERT_EQ(made.size(), 1u) << "the capture wrote no file of its own";
  EXPECT_GT(read_bytes(cache_folder() + *made.begin()).size(), 6u);
  EXPECT_TRUE(wait_until([&] { return program.preview_shows_something(); }));
}

INSTANTIATE_TEST_SUITE_P(Faults, PlantedLinks, ::testing::ValuesIn(kLinkCases),
                         [](const ::testing::TestParamInfo<LinkCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace hemu::testkit
