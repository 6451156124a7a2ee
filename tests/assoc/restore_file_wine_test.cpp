// Restore files on Wine's registry: the file saved before a press, imported by Wine's own regedit
// or reg after the press, leaves the whole classes root as it was before, in every key, value
// type and byte.
#include <algorithm>
#include <set>

#include "assoc/restore_file.h"
#include "assoc/restore_plan.h"
#include "assoc/win32_registry_state.h"
#include "assoc/win32_restore_folder.h"
#include "assoc/win32_restore_point.h"
#include "engine_on_wine.h"
#include "registry_snapshot.h"

namespace hemu {
namespace {

using namespace hemu::testkit;
using Bytes = std::vector<BYTE>;
using Differences = std::set<std::string>;

// Two-byte characters whose second byte is a backslash or a bar: 0x95 0x5C and 0x81 0x7C.
const std::string kTrailBackslash = std::string("\x95") + "\x5c";
const std::string kTrailBar = std::string("\x81") + "\x7c";

enum class Importer { kRegedit, kReg };

using UniqueProcessHandle = UniqueHandle<HANDLE, NullIsInvalid<HANDLE, CloseHandle>>;

// Runs the system's registry tool on the file and waits for it; its exit code, or -1 when it
// could not be started or did not end in time (then it is ended).
int import_file(const std::string& file, Importer importer) {
  std::string command = importer == Importer::kRegedit ? "regedit.exe /S \"" + file + "\""
                                                       : "reg.exe import \"" + file + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                      nullptr, &startup, &process))
    return -1;
  const UniqueProcessHandle process_handle(process.hProcess), thread_handle(process.hThread);
  DWORD code = static_cast<DWORD>(-1);
  if (WaitForSingleObject(process.hProcess, 120000) != WAIT_OBJECT_0) {
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, 10000);
    return -1;
  }
  GetExitCodeProcess(process.hProcess, &code);
  return static_cast<int>(code);
}

std::vector<std::string> files_in(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found{};
  const HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE)
    return names;
  do {
    const std::string name = found.cFileName;
    if (name != "." && name != "..")
      names.push_back(name);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

class RestoreOnWine : public EngineOnWine {
 protected:
  std::vector<std::string> members(const std::string& extension_text) {
    std::vector<std::string> list;
    std::size_t start = 0;
    for (std::size_t bar; (bar = extension_text.find('|', start)) != std::string::npos;
         start = bar + 1)
      list.push_back(extension_text.substr(start, bar - start));
    list.push_back(extension_text.substr(start));
    return list;
  }

  // Presses that save their restore files as the program does, into the test's folder.
  void associate(const std::string& extension_text, const std::string& class_name) {
    fill_association(extension_text, class_name);
    run_association_command(saving);
  }
  void remove(const std::string& extension_text) {
    fill_removal(extension_text);
    run_association_command(saving);
  }

  // Lets the press save its own restore file and change the registry, imports the file and
  // compares the whole classes root with what it was before the press.
  template <typename Press>
  void expect_press_undone(Press press_once, Importer importer = Importer::kRegedit) {
    const RegistrySnapshot before = take_classes_snapshot();
    const std::string earlier = saved.last_file();
    press_once();
    ASSERT_NE(saved.last_file(), earlier) << "the press saved no restore file";
    restore_text = read_file(saved.last_file());
    ASSERT_NE(classes_differences(before, take_classes_snapshot()), Differences{})
        << "the press changed nothing";
    ASSERT_EQ(import_file(saved.last_file(), importer), 0) << restore_text;
    EXPECT_EQ(classes_differences(before, take_classes_snapshot()), Differences{}) << restore_text;
  }

  // Saves the plan's restore file, lets the press run, imports the file and compares the whole
  // classes root with what it was before the file was saved.
  template <typename Press>
  void expect_undone(const RestorePlan& plan, Press press_once,
                     Importer importer = Importer::kRegedit) {
    const RegistrySnapshot before = take_classes_snapshot();
    const auto file = save_restore_point(plan, windows);
    ASSERT_TRUE(file);
    restore_text = read_file(*file);
    press_once();
    ASSERT_NE(classes_differences(before, take_classes_snapshot()), Differences{})
        << "the press changed nothing";
    ASSERT_EQ(import_file(*file, importer), 0) << restore_text;
    EXPECT_EQ(classes_differences(before, take_classes_snapshot()), Differences{}) << restore_text;
  }

  // Restore files of the tests go below a Windows folder of their own, which goes whole.
  const ScratchFolder windows_made{cache_folder() + scratch_name("HemuWin")};
  const std::string windows = windows_made.path() + "\\";
  const std::string folder = restore_folder(windows);
  std::string restore_text;
  Win32RestorePoint saved{HKEY_CLASSES_ROOT, windows};
  AssociationServices saving{toolkit, registry, files, shell, icon, capture, saved};
};

TEST_F(RestoreOnWine, NewAssociationIsUndone) {
  const std::string cls = new_class();
  const std::string text = extensions({scratch_name("a"), scratch_name("b")});
  expect_press_undone([&] { associate(text, cls); });
  // Every key was new: the file deletes each from the top and holds nothing else.
  EXPECT_EQ(std::count(restore_text.begin(), restore_text.end(), '['), 3) << restore_text;
  EXPECT_NE(restore_text.find("[-HKEY_CLASSES_ROOT\\" + cls + "]\r\n"), std::string::npos);
  EXPECT_EQ(restore_text.find('='), std::string::npos) << restore_text;
}

// An association over a class with other verbs and values of every kind, for extensions that
// belonged to other classes; the value it overwrites had another type and a name in other case.
class RestoreOverExistingClass : public RestoreOnWine,
                                 public ::testing::WithParamInterface<Importer> {};

TEST_P(RestoreOverExistingClass, IsUndone) {
  const std::string cls = new_class(), other = new_class("HemuOther");
  const std::string text = extensions({scratch_name("o"), scratch_name("p"), scratch_name("q")});
  put_raw_value(cls, "", REG_SZ, text_bytes("Old description"));
  put_raw_value(cls, "editflags", REG_BINARY, {0, 0, 1, 0});
  put_raw_value(cls, "Expand", REG_EXPAND_SZ, text_bytes("%SystemRoot%\\x.exe"));
  put_raw_value(cls, "Binary", REG_BINARY, Bytes(200, 0x5c));
  put_raw_value(cls, "Multi", REG_MULTI_SZ, {'a', 0, 'b', 0, 0});
  put_raw_value(cls, "None", REG_NONE, {});
  put_raw_value(cls, "Flags", REG_DWORD, {1, 2, 3, 4});
  put_raw_value(cls, "Qword", 11, {1, 2, 3, 4, 5, 6, 7, 8});
  put_raw_value(cls + "\\Shell\\Open\\Command", "", REG_EXPAND_SZ, text_bytes("\"%1\""));
  put_raw_value(cls + "\\Shell\\Open\\Command", "DelegateExecute", REG_SZ, text_bytes(""));
  put_raw_value(cls + "\\Shell\\Edit\\Command", "", REG_SZ, text_bytes("edit.exe \"%1\""));
  put_raw_value(cls + "\\DefaultIcon", "", REG_MULTI_SZ, {'i', 0, 0});
  put_raw_value(extension_keys[0], "", REG_SZ, text_bytes(other));
  put_raw_value(extension_keys[0], "Content Type", REG_SZ, text_bytes("text/plain"));
  put_raw_value(extension_keys[0] + "\\OpenWithProgids", other, REG_NONE, {});
  put_raw_value(extension_keys[1], "", REG_DWORD, {7, 0, 0, 0});
  put_raw_value(extension_keys[2], "Content Type", REG_SZ, text_bytes("text/x-hemu"));
  put_raw_value(other + "\\Shell\\Open\\Command", "", REG_SZ, text_bytes("other.exe"));
  expect_press_undone([&] { associate(text, cls); }, GetParam());
  // The default value the association adds where there was none is deleted again.
  EXPECT_NE(restore_text.find("[HKEY_CLASSES_ROOT\\" + extension_keys[2] + "]\r\n@=-\r\n"),
            std::string::npos)
      << restore_text;
}

INSTANTIATE_TEST_SUITE_P(Importers, RestoreOverExistingClass,
                         ::testing::Values(Importer::kRegedit, Importer::kReg));

// Removal of a class another (unlisted) extension shares, with another verb: the removal takes
// the values named like its keys, then DefaultIcon and Open with all they held.
TEST_F(RestoreOnWine, RemovalOfASharedClassWithAnotherVerbIsUndone) {
  const std::string cls = new_class();
  const std::string text = extensions({scratch_name("r"), scratch_name("s")});
  const std::string unlisted = "." + scratch_name("unlisted");
  keys.push_back(unlisted);
  for (const std::string& ext : extension_keys)
    put_raw_value(ext, "", REG_SZ, text_bytes(cls));
  put_raw_value(unlisted, "", REG_SZ, text_bytes(cls));
  put_raw_value(cls, "", REG_SZ, text_bytes("Shared"));
  put_raw_value(cls, "DefaultIcon", REG_SZ, text_bytes("a value, not the key"));
  put_raw_value(cls, "Shell", REG_EXPAND_SZ, text_bytes("%TEMP%"));
  put_raw_value(cls + "\\DefaultIcon", "", REG_EXPAND_SZ, text_bytes("%SystemRoot%\\i.ico,0"));
  put_raw_value(cls + "\\DefaultIcon", "Bin", REG_BINARY, {1, 2, 3});
  put_raw_value(cls + "\\DefaultIcon", "Multi", REG_MULTI_SZ, {'m', 0, 0});
  put_raw_value(cls + "\\DefaultIcon", "None", REG_NONE, {9});
  put_raw_value(cls + "\\DefaultIcon", "Dword", REG_DWORD, {4, 3, 2, 1});
  put_raw_value(cls + "\\Shell\\Open", "Command", REG_SZ, text_bytes("value under Open"));
  put_raw_value(cls + "\\Shell\\Open", "", REG_SZ, text_bytes("&Open"));
  put_raw_value(cls + "\\Shell\\Open\\Command", "", REG_SZ, text_bytes("open.exe \"%1\""));
  put_raw_value(cls + "\\Shell\\Edit\\Command", "", REG_SZ, text_bytes("edit.exe \"%1\""));
  expect_press_undone([&] { remove(text); });
}

// Without another verb the whole class goes, and comes back with the letter case of its keys.
TEST_F(RestoreOnWine, RemovalOfAWholeClassIsUndoneInItsOwnLetterCase) {
  const std::string cls = new_class("HemuCaseClass");
  std::string lower = cls;
  for (char& c : lower)
    c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  const std::string text = extensions({scratch_name("c")});
  put_raw_value(extension_keys[0], "", REG_SZ, text_bytes(lower));
  put_raw_value(cls, "", REG_SZ, text_bytes("Whole"));
  put_raw_value(cls, "EditFlags", REG_DWORD, {2, 0, 0, 0});
  put_raw_value(cls + "\\defaulticon", "", REG_SZ, text_bytes("C:\\i.ico,0"));
  put_raw_value(cls + "\\SHELL\\open\\Command", "", REG_SZ, text_bytes("x.exe \"%1\""));
  expect_press_undone([&] { remove(text); });
  EXPECT_NE(restore_text.find("[HKEY_CLASSES_ROOT\\" + cls + "\\SHELL\\open]"), std::string::npos)
      << restore_text;
}

// Extensions with no key, with no default, with a default of another type, and pointing at a
// class that is not there: each gets an empty default, which the file deletes or puts back.
TEST_F(RestoreOnWine, RemovalOfUnassociatedAndMissingExtensionsIsUndone) {
  const std::string text = extensions({scratch_name("nokey"), scratch_name("nodefault"),
                                       scratch_name("dword"), scratch_name("noclass")});
  put_raw_value(extension_keys[1], "Content Type", REG_SZ, text_bytes("text/plain"));
  put_raw_value(extension_keys[2], "", REG_DWORD, {1, 0, 0, 0});
  put_raw_value(extension_keys[3], "", REG_SZ, text_bytes(scratch_name("Missing")));
  expect_press_undone([&] { remove(text); });
  EXPECT_NE(restore_text.find("[-HKEY_CLASSES_ROOT\\" + extension_keys[0] + "]"),
            std::string::npos);
  EXPECT_NE(restore_text.find("[HKEY_CLASSES_ROOT\\" + extension_keys[1] + "]\r\n@=-\r\n"),
            std::string::npos)
      << restore_text;
}

// Names and texts with two-byte characters whose second byte is 0x5C or 0x7C, quotes,
// backslashes and a closing bracket, through an association and a removal.
TEST_F(RestoreOnWine, GbkQuotesAndBackslashesAreKept) {
  const std::string cls = new_class("Hemu" + kTrailBackslash + kTrailBar + "]\"");
  const std::string text = extensions({scratch_name("g") + kTrailBackslash});
  const std::string tricky = "名" + kTrailBackslash + "\\\"" + kTrailBar + "|\\";
  put_raw_value(cls, "", REG_SZ, text_bytes(tricky));
  put_raw_value(cls, tricky, REG_SZ, text_bytes(tricky + "\"\\"));
  put_raw_value(cls, "\"quoted\" \\name\\", REG_EXPAND_SZ, text_bytes("%X%\\" + kTrailBackslash));
  put_raw_value(cls, kTrailBar, REG_MULTI_SZ, text_bytes(kTrailBackslash + "\\" + '\0'));
  put_raw_value(cls + "\\DefaultIcon", "", REG_SZ, text_bytes("C:\\图标" + kTrailBackslash));
  put_raw_value(cls + "\\DefaultIcon", tricky, REG_BINARY, {0x95, 0x5c});
  put_raw_value(extension_keys[0], "", REG_SZ, text_bytes(cls));
  expect_press_undone([&] { remove(text); });
  expect_press_undone([&] { associate(text, cls); });
}

// A value at the top of the classes root: one written there is deleted again and one
// overwritten there comes back. The registry items never write there themselves, so the
// values are changed directly, as another program might between the plan and the press.
TEST_F(RestoreOnWine, ValuesAtTheTopOfTheRootAreUndone) {
  const std::string created = scratch_name("HemuTop"), overwritten = scratch_name("HemuTop");
  root_values = {created, overwritten};
  put_raw_value("", overwritten, REG_BINARY, {1, 2});
  RestorePlan plan;
  plan.add_write("\\" + created);
  plan.add_write("\\" + overwritten);
  expect_undone(plan, [&] {
    EXPECT_FALSE(registry.write_text(kClassesRoot, "\\" + created, "new"));
    put_raw_value("", created, REG_SZ, text_bytes("new"));
    put_raw_value("", overwritten, REG_SZ, text_bytes("changed"));
  });
  EXPECT_FALSE(raw_value("", created));
}

// regedit puts a NUL after text data that lacks one: such a value comes back one byte longer.
// The values the program writes always end in their NUL.
TEST_F(RestoreOnWine, TextWithoutItsNulComesBackWithOne) {
  const std::string cls = new_class();
  put_raw_value(cls, "", REG_SZ, {'a', 'b'});
  RestorePlan plan;
  plan.add_write(cls + "\\");
  const auto file = save_restore_point(plan, windows);
  ASSERT_TRUE(file);
  EXPECT_NE(read_file(*file).find("@=hex(1):61,62\r\n"), std::string::npos);
  registry.write_text(kClassesRoot, cls + "\\", "new");
  ASSERT_EQ(import_file(*file, Importer::kRegedit), 0);
  EXPECT_EQ(raw_value(cls, ""), (RegistryValue{REG_SZ, {'a', 'b', 0}}));
}

TEST_F(RestoreOnWine, PlanThatTouchesNothingStillGivesAFile) {
  const auto file = save_restore_point(RestorePlan(), windows);
  ASSERT_TRUE(file);
  EXPECT_EQ(read_file(*file), "REGEDIT4\r\n\r\n");
  EXPECT_EQ(import_file(*file, Importer::kRegedit), 0);
}

// A file where the icon store or the restore folder should be: nothing is saved, and the file
// in the way and the folder around it stay as they were.
TEST_F(RestoreOnWine, BlockedFolderSavesNothing) {
  for (const std::string& blocked : {windows + "QVFileRel", folder}) {
    ASSERT_TRUE(make_folder_path(windows));
    if (blocked == folder) {
      ASSERT_TRUE(make_folder_path(windows + "QVFileRel"));
    }
    write_file(blocked, "in the way");
    const std::string parent = blocked.substr(0, blocked.rfind('\\'));
    const std::vector<std::string> around = files_in(parent);

    RestorePlan plan;
    plan.add_write(new_class() + "\\");
    EXPECT_FALSE(save_restore_point(plan, windows)) << blocked;
    EXPECT_EQ(read_file(blocked), "in the way");
    EXPECT_EQ(files_in(parent), around);
    DeleteFileA(blocked.c_str());
  }
}

// Two presses in one second, and a name someone else took first: each file gets a free name and
// nothing that was there is opened or replaced.
TEST_F(RestoreOnWine, TakenNamesAreNeverReplaced) {
  const LocalTime time{2026, 12, 12, 17, 30, 5};
  ASSERT_TRUE(make_folder_path(folder));
  write_file(folder + "\\" + restore_file_name(time, 1), "someone else's");
  CreateDirectoryA((folder + "\\" + restore_file_name(time, 2)).c_str(), nullptr);

  const auto first = save_restore_text(folder, "first", time);
  const auto second = save_restore_text(folder, "second", time);
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  EXPECT_EQ(*first, folder + "\\20261212-173005-03.reg");
  EXPECT_EQ(*second, folder + "\\20261212-173005-04.reg");
  EXPECT_EQ(read_file(*first), "first");
  EXPECT_EQ(read_file(*second), "second");
  EXPECT_EQ(read_file(folder + "\\" + restore_file_name(time, 1)), "someone else's");
}

TEST_F(RestoreOnWine, FoldersAreMadeWithTheirParents) {
  const std::string deep = windows + "a\\" + kTrailBackslash + "\\b";
  EXPECT_TRUE(make_folder_path(deep));
  const DWORD attributes = GetFileAttributesA(deep.c_str());
  EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_TRUE(make_folder_path(deep));  // already there
}

// The reader under another root, and its bound.
TEST_F(RestoreOnWine, KeyStatesAreReadWithinTheirBound) {
  const ScratchRoot root;  // goes whole at the end
  const std::string& scratch = root.path();
  {
    UniqueKey key;
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, scratch.c_str(), key.put()), ERROR_SUCCESS);
    const Bytes big(1000, 7);
    RegSetValueExA(key.get(), "Big", 0, REG_BINARY, big.data(), static_cast<DWORD>(big.size()));
    RegSetValueExA(key.get(), "", 0, REG_SZ, reinterpret_cast<const BYTE*>("d"), 2);
  }
  std::size_t budget = 100000;
  const auto whole =
      read_key_state(HKEY_CURRENT_USER, {scratch, true, {"", "New"}, {"Gone"}}, budget);
  ASSERT_TRUE(whole);
  EXPECT_TRUE(whole->existed);
  EXPECT_EQ(whole->values.size(), 2u);
  EXPECT_EQ(whole->created_values, std::vector<std::string>{"New"});
  EXPECT_EQ(budget, 100000u - (3 + 1000) - (0 + 2));  // names and data of the two values

  std::size_t small = 999;
  EXPECT_FALSE(read_key_state(HKEY_CURRENT_USER, {scratch, true, {}, {}}, small));
  small = 999;
  EXPECT_FALSE(read_key_state(HKEY_CURRENT_USER, {scratch, false, {}, {"Big"}}, small));
  small = 999;
  const auto some = read_key_state(HKEY_CURRENT_USER, {scratch, false, {""}, {"Missing"}}, small);
  ASSERT_TRUE(some);
  EXPECT_EQ(some->values, (std::vector<ValueState>{{"", REG_SZ, {'d', 0}}}));

  const auto missing =
      read_key_state(HKEY_CURRENT_USER, {scratch + "\\x", true, {"v"}, {}}, budget);
  ASSERT_TRUE(missing);
  EXPECT_EQ(*missing, (KeyState{scratch + "\\x", false, {}, {}}));
}

}  // namespace
}  // namespace hemu
