// The executor on Wine's real registry: what each kind of change does and reports, and the
// presses that stop before they change anything.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/win32_handles.h"
#include "base/win32_text_codec.h"
#include "press_outcome_print.h"
#include "reg_file_reader.h"
#include "registry/restore_file_name.h"
#include "registry/win32_key_state.h"
#include "registry/win32_registry_press.h"
#include "registry_denial.h"
#include "registry_scratch.h"
#include "registry_snapshot.h"
#include "registry_wide.h"
#include "scratch_files.h"
#include "scratch_restore_folder.h"

namespace hemu {
namespace {

using testkit::put_wide_value;
using testkit::RegistryValue;
using testkit::utf16_text;
using Bytes = std::vector<BYTE>;
using Lines = std::set<std::string>;
using Results = std::vector<ChangeResult>;

// The press works on two roots; classes tests stay in the snapshot tree "T" and user tests in "U".
constexpr auto kClasses = RegistryRoot::classes;
constexpr auto kUser = RegistryRoot::current_user;
// The four reported results: a change was made, the item was not there, a key was kept because it
// still had subkeys, and a change failed.
constexpr auto kDone = ChangeResult::done;
constexpr auto kNotThere = ChangeResult::not_there;
constexpr auto kKept = ChangeResult::kept_by_subkeys;
constexpr auto kFailed = ChangeResult::failed;

// Planted as the key alone, without a value.
constexpr DWORD kKeyOnly = 0xFFFFFFFF;

// Paths are spelled with backslashes; an empty text means the root itself.
KeyPath path(std::u16string_view text) {
  return KeyPath::from_registry_path(text);
}
// A text change on the classes root unless another root is given; the rows show it creates every
// missing key on the path.
RegistryChange set(std::u16string_view key, std::u16string name, std::u16string text,
                   RegistryRoot root = kClasses) {
  return RegistryChange::set_text(root, path(key), std::move(name), std::move(text));
}
// Integer changes are only used on the classes root and are stored as REG_DWORD.
RegistryChange integer(std::u16string_view key, std::u16string name, std::uint32_t value) {
  return RegistryChange::set_integer(kClasses, path(key), std::move(name), value);
}
// Deleting by name: the rows show a value of that name is taken first, and only when there is
// none, a subkey of that name that has no subkeys.
RegistryChange del(std::u16string_view key, std::u16string name, RegistryRoot root = kClasses) {
  return RegistryChange::delete_item(root, path(key), std::move(name));
}

// A key path as a snapshot of the tree "T" spells it. A snapshot's differences list a key
// removed alone, and a key added with each of its values.
std::string spelled(std::u16string_view key) {
  // The key is split at each backslash, and each name is passed through snapshot_name so it
  // matches the snapshot's spelling; an empty key stays "T". For example, u"A\\B" gives "T\\" +
  // name(A) + "\\" + name(B), and the loop ends when start passes the end.
  std::string text = "T";
  std::size_t start = 0;
  while (start <= key.size() && !key.empty()) {
    const std::size_t end = std::min(key.find(u'\\', start), key.size());
    text += "\\" + testkit::snapshot_name(to_wstring(key.substr(start, end - start)));
    start = end + 1;
  }
  return text;
}
// Difference lines use '+' for an added key or value, '-' for a removed one, and '~' for a changed
// value, which is how the rows below write them.
std::string added(std::u16string_view key) {
  return "+" + spelled(key);
}
std::string removed(std::u16string_view key) {
  return "-" + spelled(key);
}
std::string value_line(char sign, std::u16string_view key, std::u16string_view name) {
  return sign + spelled(key) + "|" + testkit::snapshot_name(to_wstring(name));
}

// One item planted before a press: a value of the given type and data, or with type kKeyOnly, just
// the key, in which case name and data are ignored.
struct Plant {
  std::u16string key;
  std::u16string name;
  DWORD type = kKeyOnly;
  Bytes data;
};
Plant text_value(std::u16string key, std::u16string name, std::u16string_view text) {
  return {std::move(key), std::move(name), REG_SZ, utf16_text(text)};
}
Plant key_only(std::u16string key) {
  return {std::move(key), u"", kKeyOnly, {}};
}

// Plants the items in order and stops at the first that cannot be made, leaving the earlier ones
// in place.
bool plant(HKEY root, const std::vector<Plant>& planted) {
  for (const Plant& item : planted) {
    // Because type kKeyOnly means "key alone", a value of type 0xFFFFFFFF cannot be planted
    // through this helper.
    const bool made = item.type == kKeyOnly
                          ? testkit::make_wide_key(root, item.key)
                          : put_wide_value(root, item.key, item.name, item.type, item.data);
    if (!made)
      return false;
  }
  return true;
}

// A value to read back after the press, compared by type and data.
struct ExpectedValue {
  std::u16string key;
  std::u16string name;
  RegistryValue value;
};

// One parameterised case: what is planted, the change list, the result for each change in order,
// the difference lines it should cause, and values to check afterwards.
struct ChangeRow {
  const char* label;
  std::vector<Plant> planted;
  ChangeList changes;
  Results results;
  Lines differences;  // of the classes tree
  std::vector<ExpectedValue> values = {};
};

// Prints only the label, so gtest does not dump whole rows in its messages.
void PrintTo(const ChangeRow& row, std::ostream* out) {
  *out << row.label;
}

// A 300-unit value name, which must be deleted like any other, and a key name one unit over
// kLongestKeyName, which no change can reach.
const std::u16string kLongValueName(300, u'n');
const std::u16string kTooLongKeyName(kLongestKeyName + 1, u'k');
// Class names of 5 + 237 = 242 and 5 + 250 = 255 units, made and deleted down to their Command
// subkeys.
const std::u16string kClass242 = u"Class" + std::u16string(237, u'c');
const std::u16string kClass255 = u"Class" + std::u16string(250, u'd');
// A name with ñ and a character outside the BMP, stored as a surrogate pair.
const std::u16string kOutside = u"rt\u00f1\U0001F600";

// The rows pin down behaviour on the classes tree. Values on the root itself are never written,
// and deleting one reports not_there. Delete never takes a key that still has subkeys. A name that
// is too long fails when set but is not_there when deleted. Names match regardless of letter case,
// while "rt?😀" reaches nothing, so a '?' never stands in for ñ. Changes run in order on whatever
// the earlier ones left.
std::vector<ChangeRow> change_rows() {
  return {
      {"SetTextMakesEveryMissingKeyAndStoresTheTextWithItsNul",
       {},
       {set(u"A\\B\\C", u"", u"\"a.exe\" \"%1\"")},
       {kDone},
       {added(u"A"), added(u"A\\B"), added(u"A\\B\\C"), value_line('+', u"A\\B\\C", u"")},
       {{u"A\\B\\C", u"", {REG_SZ, utf16_text(u"\"a.exe\" \"%1\"")}}}},
      {"SetTextReplacesAValueOfAnyTypeAndLeavesItsNeighbours",
       {{u"K", u"v", REG_DWORD, {1, 0, 0, 0}},
        text_value(u"K", u"w", u"kept"),
        text_value(u"K\\v", u"", u"a key named like the value")},
       {set(u"K", u"v", u"text"), set(u"K", u"", u"")},
       {kDone, kDone},
       {value_line('~', u"K", u"v"), value_line('+', u"K", u"")},
       {{u"K", u"v", {REG_SZ, utf16_text(u"text")}}, {u"K", u"", {REG_SZ, {0, 0}}}}},
      {"SetIntegerStoresADword",
       {text_value(u"K", u"EditFlags", u"was text")},
       {integer(u"K", u"EditFlags", 0x01020304), integer(u"New", u"EditFlags", 2)},
       {kDone, kDone},
       {value_line('~', u"K", u"EditFlags"), added(u"New"), value_line('+', u"New", u"EditFlags")},
       {{u"K", u"EditFlags", {REG_DWORD, {4, 3, 2, 1}}}}},
      {"TheRootsOwnValuesAreNeverWritten",
       {},
       {set(u"", u"x", u"y"), set(u"", u"", u"y"), integer(u"", u"x", 2)},
       {kFailed, kFailed, kFailed},
       {}},
      {"DeleteTakesTheValueFirstThenTheSubkeyOfThatName",
       {text_value(u"K", u"DefaultIcon", u"a value"), text_value(u"K\\DefaultIcon", u"", u"key")},
       {del(u"K", u"DefaultIcon"), del(u"K", u"defaulticon"), del(u"K", u"DefaultIcon")},
       {kDone, kDone, kNotThere},
       {value_line('-', u"K", u"DefaultIcon"), removed(u"K\\DefaultIcon")}},
      {"DeleteNeverTakesAKeyWithSubkeys",
       {text_value(u"K\\Shell\\Open\\Command", u"", u"open"),
        text_value(u"K\\Shell\\Edit\\Command", u"", u"edit")},
       {del(u"K", u"Shell"), del(u"", u"K"), del(u"K\\Shell\\Edit", u"Command"),
        del(u"K\\Shell", u"Edit"), del(u"K\\Shell", u"Edit")},
       {kKept, kKept, kDone, kDone, kNotThere},
       {removed(u"K\\Shell\\Edit"), removed(u"K\\Shell\\Edit\\Command")}},
      {"DeleteOfWhatIsNotThere",
       {key_only(u"K")},
       {del(u"K", u"none"), del(u"Missing", u"x"), del(u"Missing\\Deeper", u""),
        del(u"", u"Missing"), del(u"K", u"")},
       {kNotThere, kNotThere, kNotThere, kNotThere, kNotThere},
       {}},
      {"TheRootsOwnValuesAreNeverDeleted",
       {text_value(u"", u"Top", u"a value of the root")},
       {del(u"", u"Top")},
       {kNotThere},
       {}},
      {"LongNames",
       {text_value(u"K", kLongValueName, u"a value may have a long name")},
       {del(u"K", kLongValueName), del(u"K", kLongValueName), del(u"", kTooLongKeyName),
        set(kTooLongKeyName, u"", u"x"), set(u"K\\" + kTooLongKeyName, u"", u"x")},
       {kDone, kNotThere, kNotThere, kFailed, kFailed},
       {value_line('-', u"K", kLongValueName)}},
      {"ClassNamesOf242And255Units",
       {text_value(kClass255 + u"\\Shell\\Open\\Command", u"", u"old")},
       {set(kClass242, u"", u"242"), set(kClass242 + u"\\Shell\\Open\\Command", u"", u"cmd"),
        del(kClass255 + u"\\Shell\\Open", u"Command"), del(kClass255 + u"\\Shell", u"Open"),
        del(kClass255, u"Shell"), del(u"", kClass255)},
       {kDone, kDone, kDone, kDone, kDone, kDone},
       {added(kClass242), value_line('+', kClass242, u""), added(kClass242 + u"\\Shell"),
        added(kClass242 + u"\\Shell\\Open"), added(kClass242 + u"\\Shell\\Open\\Command"),
        value_line('+', kClass242 + u"\\Shell\\Open\\Command", u""), removed(kClass255),
        removed(kClass255 + u"\\Shell"), removed(kClass255 + u"\\Shell\\Open"),
        removed(kClass255 + u"\\Shell\\Open\\Command")}},
      {"NamesOutsideTheCodePage",
       {text_value(kOutside, u"\u00f1", u"\u00df"), text_value(kOutside + u"\\\u540d", u"", u"x")},
       {set(kOutside + u"\\\u00df", u"\u540d\u00f1", u"\u00f1\U0001F600"), del(kOutside, u"\u00f1"),
        del(kOutside, u"\u540d"), del(u"rt?\U0001F600", u"")},
       {kDone, kDone, kDone, kNotThere},
       {added(kOutside + u"\\\u00df"), value_line('+', kOutside + u"\\\u00df", u"\u540d\u00f1"),
        value_line('-', kOutside, u"\u00f1"), removed(kOutside + u"\\\u540d")},
       {{kOutside + u"\\\u00df", u"\u540d\u00f1", {REG_SZ, utf16_text(u"\u00f1\U0001F600")}}}},
      {"NamesInOtherLetterCaseReachTheSameKeys",
       {text_value(u"MiXed\\Sub", u"Value", u"old"), key_only(u"MiXed\\Gone")},
       {set(u"MIXED\\SUB", u"VALUE", u"new"), del(u"mixed", u"GONE"),
        set(u"mixed\\gone", u"", u"")},
       {kDone, kDone, kDone},
       {value_line('~', u"MiXed\\Sub", u"Value"), value_line('+', u"MiXed\\gone", u""),
        // Deleted and made again under the name the change spells.
        removed(u"MiXed\\Gone"), added(u"MiXed\\gone")},
       {{u"MiXed\\Sub", u"Value", {REG_SZ, utf16_text(u"new")}}}},
      {"EachChangeWhateverBecameOfTheOnesBefore",
       {text_value(u"K", u"", u"class"), text_value(u"Ext", u"", u"K")},
       {del(u"", u"K"), set(u"K\\Shell", u"", u"made again"), del(u"", u"K"), del(u"K", u"Shell"),
        del(u"", u"K"), set(u"Ext", u"", u"")},
       {kDone, kDone, kKept, kDone, kDone, kDone},
       {removed(u"K"), value_line('~', u"Ext", u"")}},
  };
}

class PressTest : public ::testing::Test {
 protected:
  // Each test needs both scratch roots; without them there is nothing to press on.
  void SetUp() override { ASSERT_TRUE(classes.get() && user.get()) << "no scratch root"; }

  // Snapshots are prefixed "T" and "U" to match the spelled() helpers, so their difference lines
  // and key names can be compared directly.
  testkit::RegistrySnapshot tree() const { return testkit::take_snapshot(classes.get(), "T"); }
  testkit::RegistrySnapshot user_tree() const { return testkit::take_snapshot(user.get(), "U"); }

  // These members are declared before press and so are built before it: its initializer uses both
  // root handles and the folder lookup.
  testkit::WideScratchRoot classes, user;
  testkit::ScratchRestoreFolder folder;
  Win32RegistryPress press{{classes.get(), user.get()}, folder.lookup()};
};

class ChangeResults : public PressTest, public ::testing::WithParamInterface<ChangeRow> {};

// Plants the row, snapshots both trees, and applies the changes. The press must not stop, must
// report the row's results, must change the classes tree by exactly the row's differences, and
// must leave the user tree as it was.
TEST_P(ChangeResults, AreReportedAndMade) {
  const ChangeRow& row = GetParam();
  ASSERT_TRUE(plant(classes.get(), row.planted));
  const testkit::RegistrySnapshot before = tree(), user_before = user_tree();

  const PressOutcome outcome = press.apply(row.changes);
  ASSERT_EQ(outcome.stop, PressOutcome::Stop::none);
  EXPECT_EQ(outcome.results, row.results);
  const testkit::RegistrySnapshot after = tree();
  EXPECT_EQ(testkit::snapshot_differences(before, after), row.differences);
  for (const ExpectedValue& expected : row.values) {
    EXPECT_EQ(testkit::wide_value(classes.get(), expected.key, expected.name), expected.value)
        << testkit::snapshot_name(to_wstring(expected.key)) << "|"
        << testkit::snapshot_name(to_wstring(expected.name));
  }
  EXPECT_EQ(user_tree(), user_before);
  // The restore file was saved before the changes, in the folder given.
  EXPECT_EQ(folder.files().size(), 1u);
  EXPECT_EQ(outcome.restore_file.rfind(to_u16(folder.wide_path()) + u"\\", 0), 0u);
}

// Each row's label becomes its test name, so labels must be unique and use only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Rows, ChangeResults, ::testing::ValuesIn(change_rows()),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(PressTest, TheCurrentUsersTreeIsTheOtherRoot) {
  // The same path is planted in both roots, so a press that picked the wrong root would change the
  // classes copy.
  ASSERT_TRUE(
      put_wide_value(user.get(), u"Ext\\UserChoice", u"Progid", REG_SZ, utf16_text(u"Old")));
  ASSERT_TRUE(
      put_wide_value(classes.get(), u"Ext\\UserChoice", u"Progid", REG_SZ, utf16_text(u"Classes")));
  const testkit::RegistrySnapshot before = tree();

  const PressOutcome outcome =
      press.apply({del(u"Ext", u"UserChoice", kUser), set(u"Ext\\New", u"", u"user", kUser)});
  ASSERT_EQ(outcome.stop, PressOutcome::Stop::none);
  EXPECT_EQ(outcome.results, (Results{kDone, kDone}));
  EXPECT_FALSE(testkit::wide_key_exists(user.get(), u"Ext\\UserChoice"));
  EXPECT_EQ(testkit::wide_value(user.get(), u"Ext\\New", u""),
            (RegistryValue{REG_SZ, utf16_text(u"user")}));
  // Changes rooted at kUser leave the classes tree exactly as it was.
  EXPECT_EQ(tree(), before);
}

// A line break cannot stand in a key line of a restore file: the press stops before it saves
// or changes anything.
TEST_F(PressTest, AKeyThatCannotBeRecordedStopsThePress) {
  // The first change is valid, so the stop must come before any change is made, not at the bad
  // one.
  ASSERT_TRUE(put_wide_value(classes.get(), u"Keep", u"", REG_SZ, utf16_text(u"kept")));
  const testkit::RegistrySnapshot before = tree();
  const PressOutcome outcome = press.apply(
      {set(u"Keep", u"", u"changed"), set(u"Bad\nName\\Sub", u"", u"x"), del(u"", u"Keep")});
  EXPECT_EQ(outcome.stop, PressOutcome::Stop::unrecordable);
  // The reported key is "Bad\nName", the topmost key the set would create and so the one a restore
  // file would have to delete, not the full path down to Sub.
  EXPECT_EQ(outcome.unrecordable.reason, UnrecordableReason::line_break_in_key_name);
  EXPECT_EQ(outcome.unrecordable.key, path(u"Bad\nName"));
  EXPECT_TRUE(outcome.results.empty());
  EXPECT_TRUE(outcome.restore_file.empty());
  // A stopped press has no results, so all_done is false even though nothing failed one by one.
  EXPECT_FALSE(outcome.all_done());
  EXPECT_EQ(tree(), before);
  EXPECT_TRUE(folder.files().empty());
}

// A file where the restore folder should be made: nothing is saved, nothing changed.
TEST_F(PressTest, ARestoreFolderThatCannotBeMadeStopsThePress) {
  // The press gets a folder lookup pointing below a plain file named Blocker, so the restore
  // folder cannot be created there.
  ASSERT_TRUE(put_wide_value(classes.get(), u"Keep", u"", REG_SZ, utf16_text(u"kept")));
  const testkit::RegistrySnapshot before = tree();
  testkit::ScratchFiles files;
  ASSERT_TRUE(CreateDirectoryW(folder.wide_path().c_str(), nullptr));
  const std::string blocker = files.add(folder.path() + "\\Blocker");
  ASSERT_TRUE(testkit::write_file(blocker, "a file, not a folder"));
  Win32RegistryPress blocked({classes.get(), user.get()},
                             [&] { return folder.wide_path() + L"\\Blocker\\RegBackup"; });

  const PressOutcome outcome = blocked.apply({set(u"Keep", u"", u"changed"), del(u"", u"Keep")});
  EXPECT_EQ(outcome.stop, PressOutcome::Stop::not_saved);
  EXPECT_TRUE(outcome.results.empty());
  EXPECT_TRUE(outcome.restore_file.empty());
  EXPECT_EQ(tree(), before);
  // The blocking file keeps its content and stays the only entry in the folder.
  EXPECT_EQ(testkit::read_file(blocker), "a file, not a folder");
  EXPECT_EQ(folder.files(), (std::set<std::string>{"Blocker"}));
}

// More than a restore file is meant to carry is refused before anything is changed: a key the
// press may delete whose values take too many bytes, or that has too many values.
TEST_F(PressTest, AKeyTooLargeToKeepStopsThePress) {
  // One value one byte over kMaxCapturedBytes on "Large", and kMaxCapturedValues + 1 values on
  // "Many", since the loop runs from 0 to the limit inclusive.
  ASSERT_TRUE(put_wide_value(classes.get(), u"Large", u"Bytes", REG_BINARY,
                             Bytes(kMaxCapturedBytes + 1, 0x5c)));
  {
    // The key handle lives only in this block, so it is closed before the press opens the key.
    UniqueKey many;
    ASSERT_EQ(RegCreateKeyExW(classes.get(), L"Many", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              many.put(), nullptr),
              ERROR_SUCCESS);
    const DWORD data = 1;
    for (std::size_t i = 0; i <= kMaxCapturedValues; ++i) {
      const std::wstring name = L"v" + std::to_wstring(i);
      ASSERT_EQ(RegSetValueExW(many.get(), name.c_str(), 0, REG_DWORD,
                               reinterpret_cast<const BYTE*>(&data), sizeof data),
                ERROR_SUCCESS);
    }
  }
  ASSERT_TRUE(put_wide_value(classes.get(), u"Keep", u"", REG_SZ, utf16_text(u"kept")));
  const testkit::RegistrySnapshot before = tree();

  for (const char16_t* key : {u"Large", u"Many"}) {
    // Deleting either key would require saving all it holds, which is over a limit, so the press
    // reports not_saved before the valid set on Keep is made.
    const PressOutcome outcome = press.apply({set(u"Keep", u"", u"changed"), del(u"", key)});
    EXPECT_EQ(outcome.stop, PressOutcome::Stop::not_saved)
        << testkit::snapshot_name(to_wstring(key));
    EXPECT_TRUE(outcome.results.empty());
  }
  EXPECT_EQ(tree(), before);
  EXPECT_TRUE(folder.files().empty());

  // The same keys, only written to and not deleted, keep just the values named.
  const PressOutcome outcome =
      press.apply({set(u"Large", u"Other", u"x"), set(u"Many", u"v1", u"x")});
  EXPECT_EQ(outcome.stop, PressOutcome::Stop::none);
  EXPECT_EQ(outcome.results, (Results{kDone, kDone}));
}

// The current folder stands for the Windows folder the system could not give.
TEST_F(PressTest, WithoutAWindowsFolderTheRestoreFolderIsBelowTheCurrentFolder) {
  // A fresh scratch folder becomes the current folder for the press.
  testkit::ScratchFolder current(testkit::temporary_folder() + testkit::scratch_name("HemuCwd"));
  ASSERT_TRUE(CreateDirectoryW(testkit::wide(current.path()).c_str(), nullptr));
  wchar_t old_folder[MAX_PATH + 1];
  ASSERT_GT(GetCurrentDirectoryW(MAX_PATH + 1, old_folder), 0u);
  struct BackToTheOldFolder {
    const wchar_t* folder;
    // The destructor puts the old current folder back even when an ASSERT returns early, so later
    // tests do not run in the scratch folder.
    ~BackToTheOldFolder() { SetCurrentDirectoryW(folder); }
  } back{old_folder};
  ASSERT_TRUE(SetCurrentDirectoryW(testkit::wide(current.path()).c_str()));

  // restore_folder with an empty Windows folder gives a relative path, so the restore file is made
  // below the current folder.
  Win32RegistryPress relative({classes.get(), user.get()},
                              [] { return to_wstring(restore_folder(u"")); });
  const PressOutcome outcome = relative.apply({set(u"Key", u"", u"x")});
  ASSERT_EQ(outcome.stop, PressOutcome::Stop::none);
  EXPECT_EQ(outcome.results, Results{kDone});
  // The reported path stays relative, so its prefix is checked and the file is then looked up
  // under the scratch folder.
  const std::u16string prefix = u"QVFileRel\\RegBackup\\";
  ASSERT_EQ(outcome.restore_file.rfind(prefix, 0), 0u);
  const std::wstring name = to_wstring(outcome.restore_file.substr(prefix.size()));
  EXPECT_NE(GetFileAttributesW(
                (testkit::wide(current.path()) + L"\\QVFileRel\\RegBackup\\" + name).c_str()),
            INVALID_FILE_ATTRIBUTES);
}

TEST(DefaultRestoreFolder, IsInTheWindowsFolder) {
  // The default restore folder is QVFileRel\RegBackup directly under the folder
  // testkit::windows_folder gives.
  EXPECT_EQ(default_restore_folder(),
            testkit::wide(testkit::windows_folder()) + L"QVFileRel\\RegBackup");
}

// Adds whole seconds through FILETIME, which counts 100-nanosecond ticks, so 10,000,000 ticks make
// a second and minutes, hours and days carry over: 12:00:59 plus 1 gives 12:01:00.
LocalTime seconds_later(const SYSTEMTIME& start, int seconds) {
  FILETIME file_time{};
  SystemTimeToFileTime(&start, &file_time);
  ULARGE_INTEGER ticks{};
  ticks.LowPart = file_time.dwLowDateTime;
  ticks.HighPart = file_time.dwHighDateTime;
  ticks.QuadPart += static_cast<ULONGLONG>(seconds) * 10000000u;
  file_time.dwLowDateTime = ticks.LowPart;
  file_time.dwHighDateTime = ticks.HighPart;
  SYSTEMTIME later{};
  FileTimeToSystemTime(&file_time, &later);
  return LocalTime{later.wYear, later.wMonth,  later.wDay,
                   later.wHour, later.wMinute, later.wSecond};
}

// Each press adds a file under a name nobody took: files and folders planted under the names of
// the coming seconds stay as they were, and two presses give two files.
TEST_F(PressTest, EachPressSavesANewFileAndNeverWritesThroughAPlantedName) {
  // For each of the next 30 seconds, a file is planted under the name restore_file_name gives with
  // 1 and a folder under the name it gives with 2, covering the names the two presses could reach.
  ASSERT_TRUE(CreateDirectoryW(folder.wide_path().c_str(), nullptr));
  SYSTEMTIME now{};
  GetLocalTime(&now);
  std::set<std::wstring> planted;
  for (int second = 0; second < 30; ++second) {
    const LocalTime time = seconds_later(now, second);
    const std::wstring file = to_wstring(restore_file_name(time, 1));
    const std::wstring folder_name = to_wstring(restore_file_name(time, 2));
    const std::wstring base = folder.wide_path() + L"\\";
    // CREATE_NEW fails if the name already exists, so each planted name is a new file holding
    // "planted".
    UniqueFile made(CreateFileW((base + file).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(made);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(made.get(), "planted", 7, &written, nullptr));
    ASSERT_TRUE(CreateDirectoryW((base + folder_name).c_str(), nullptr));
    planted.insert(base + file);
    planted.insert(base + folder_name);
  }
  const PressOutcome first = press.apply({set(u"Key", u"", u"1")});
  const PressOutcome second = press.apply({set(u"Key", u"", u"2")});
  ASSERT_EQ(first.stop, PressOutcome::Stop::none);
  ASSERT_EQ(second.stop, PressOutcome::Stop::none);
  // Two presses must not share a file, and neither may reuse a planted name.
  EXPECT_NE(first.restore_file, second.restore_file);
  for (const PressOutcome* outcome : {&first, &second}) {
    EXPECT_EQ(planted.count(to_wstring(outcome->restore_file)), 0u);
    EXPECT_NE(GetFileAttributesW(to_wstring(outcome->restore_file).c_str()),
              INVALID_FILE_ATTRIBUTES);
  }
  // Each planted folder must still exist, and each planted file must still hold exactly "planted".
  for (const std::wstring& name : planted) {
    const DWORD attributes = GetFileAttributesW(name.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      UniqueFile file(CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
      char bytes[16];
      DWORD read = 0;
      ASSERT_TRUE(ReadFile(file.get(), bytes, sizeof bytes, &read, nullptr));
      EXPECT_EQ(std::string(bytes, read), "planted");
    }
  }
}

// Reads a whole file in 4096-byte pieces until ReadFile fails or reads nothing; gives an empty
// vector when the file cannot be opened.
std::vector<std::uint8_t> file_bytes(const std::u16string& path) {
  UniqueFile file(CreateFileW(to_wstring(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr));
  std::vector<std::uint8_t> bytes;
  if (!file)
    return bytes;
  std::uint8_t buffer[4096];
  DWORD read = 0;
  while (ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr) && read > 0)
    bytes.insert(bytes.end(), buffer, buffer + read);
  return bytes;
}

// A key of the file as a snapshot of the two trees spells it.
std::string spelled(const KeyState& state) {
  // Classes keys go under "T" and user keys under "U", so keys from both roots can be looked up in
  // one merged snapshot.
  std::string text = state.root == kClasses ? "T" : "U";
  for (const std::u16string& name : state.path.names())
    text += "\\" + testkit::snapshot_name(to_wstring(name));
  return text;
}

// Compares by snapshot spelling, because the snapshot's value names are spelled that way.
const ValueState* value_named(const KeyState& state, const std::string& name) {
  for (const ValueState& value : state.values) {
    if (testkit::snapshot_name(to_wstring(value.name)) == name)
      return &value;
  }
  return nullptr;
}

bool created_named(const KeyState& state, const std::string& name) {
  for (const std::u16string& created : state.created_values) {
    if (testkit::snapshot_name(to_wstring(created)) == name)
      return true;
  }
  return false;
}

// The file a press saved reads back as the states the keys were in before it: every key and
// value it holds was there as it says, and everything the press changed is in it, a deleted key
// under the name the registry spelt it with.
TEST_F(PressTest, TheSavedFileHoldsWhatTheKeysHeldBefore) {
  // The class name is planted in mixed case with ñ and deleted through the upper-case spelling
  // named, so the file must give the key under the spelling the registry holds.
  const std::u16string cls = u"Doc.\u00f1Case";
  ASSERT_TRUE(
      plant(classes.get(), {text_value(cls, u"", u"Old \u00df"),
                            {cls, u"EditFlags", REG_BINARY, {0, 0, 1, 0}},
                            {cls, u"DefaultIcon", REG_EXPAND_SZ, utf16_text(u"%X%\\\u540d")},
                            {cls, u"\u540d\u00f1", REG_MULTI_SZ, testkit::utf16_units(u"a\0b\0\0")},
                            {cls + u"\\DefaultIcon", u"", REG_SZ, testkit::utf16_units(u"no nul")},
                            {cls + u"\\DefaultIcon", u"Odd", REG_SZ, {'a', 0, 'b'}},
                            {cls + u"\\Shell\\Open\\Command", u"", REG_DWORD, {1, 2, 3, 4}},
                            text_value(cls + u"\\Shell\\Edit\\Command", u"", u"edit"),
                            text_value(u".one", u"", u"DOC.\u00d1CASE"),
                            text_value(u".one", u"Content Type", u"text/plain"),
                            {u".two", u"", REG_DWORD, {7, 0, 0, 0}}}));
  ASSERT_TRUE(put_wide_value(user.get(), u"FileExts\\.one\\UserChoice", u"Progid", REG_SZ,
                             utf16_text(u"Doc")));
  // Both trees are merged into one snapshot; the "T" and "U" prefixes keep their keys apart.
  testkit::RegistrySnapshot before = tree(), after;
  before.merge(user_tree());

  const std::u16string named = u"DOC.\u00d1CASE";
  // The changes delete a class from its leaves up, replace values of several types, delete a user
  // key, and create new keys at several depths.
  const PressOutcome outcome =
      press.apply({del(named, u"DefaultIcon"), del(named + u"\\Shell\\Open", u"Command"),
                   del(named + u"\\Shell", u"Open"), del(named, u"Shell"), del(u"", named),
                   set(u".one", u"", u""), del(u"FileExts\\.one", u"UserChoice", kUser),
                   set(u"Doc.New\\Shell\\Open\\Command", u"", u"new"), integer(u".two", u"", 2),
                   integer(u".two", u"EditFlags", 3), set(u".three\\Sub", u"", u"x")});
  ASSERT_EQ(outcome.stop, PressOutcome::Stop::none);
  after = tree();
  after.merge(user_tree());
  ASSERT_NE(after, before);

  const std::optional<std::vector<KeyState>> states =
      testkit::read_reg_file(file_bytes(outcome.restore_file));
  ASSERT_TRUE(states) << "the file does not read back";
  std::map<std::string, const KeyState*> in_file;
  for (const KeyState& state : *states) {
    const std::string key = spelled(state);
    in_file[key] = &state;
    const auto held = before.find(key);
    // A key the file deletes must not have existed before the press: it was made by the press.
    if (!state.existed) {
      EXPECT_EQ(held, before.end()) << key;
      continue;
    }
    ASSERT_NE(held, before.end()) << key;
    for (const ValueState& value : state.values) {
      const std::string name = testkit::snapshot_name(to_wstring(value.name));
      // A value not there before compares as an empty RegistryValue, so the file may not claim a
      // value that did not exist.
      EXPECT_EQ(held->second.count(name) ? held->second.at(name) : RegistryValue{},
                (RegistryValue{value.type, value.data}))
          << key << "|" << name;
    }
    for (const std::u16string& created : state.created_values)
      EXPECT_EQ(held->second.count(testkit::snapshot_name(to_wstring(created))), 0u) << key;
    // A key that is gone afterwards must be held whole in the file, with every value it had, since
    // its deletion took them all.
    if (!after.count(key)) {
      EXPECT_EQ(state.values.size(), held->second.size()) << key;
    }
  }

  // The other direction: every key deleted, every value changed or removed, and every value added
  // must be covered by the file.
  for (const auto& [key, values] : before) {
    const auto stays = after.find(key);
    const auto kept = in_file.find(key);
    if (stays == after.end()) {
      EXPECT_TRUE(kept != in_file.end() && kept->second->existed) << "deleted " << key;
      continue;
    }
    for (const auto& [name, value] : values) {
      const auto now = stays->second.find(name);
      if (now != stays->second.end() && now->second == value)
        continue;
      ASSERT_NE(kept, in_file.end()) << "changed " << key << "|" << name;
      EXPECT_NE(value_named(*kept->second, name), nullptr) << "changed " << key << "|" << name;
    }
    for (const auto& [name, value] : stays->second) {
      if (values.count(name))
        continue;
      ASSERT_NE(kept, in_file.end()) << "added " << key << "|" << name;
      EXPECT_TRUE(created_named(*kept->second, name)) << "added " << key << "|" << name;
    }
  }
  // Keys only in after were made by the press.
  for (const auto& [key, values] : after) {
    if (before.count(key))
      continue;
    // A key the press made goes again with the first missing key above it.
    std::string above = key;
    // Climbs one name at a time while the parent was not there before; for
    // T\Doc.New\Shell\Open\Command it stops at T\Doc.New, whose parent T was, and that key must be
    // deleted by the file.
    while (!before.count(above.substr(0, above.rfind('\\'))))
      above = above.substr(0, above.rfind('\\'));
    const auto deleted = in_file.find(above);
    EXPECT_TRUE(deleted != in_file.end() && !deleted->second->existed) << "made " << key;
  }
}

// Rights denied on keys below the real classes root, the only keys the denial guard reaches.
class DeniedKeys : public ::testing::Test {
 protected:
  // Each call makes a new scratch key name under the real classes root, through ScratchKeys.
  std::string scratch() { return keys.add(testkit::scratch_name("HemuDenied")); }

  testkit::ScratchKeys keys;
  testkit::WideScratchRoot user;
  testkit::ScratchRestoreFolder folder;
  // This press uses the real HKEY_CLASSES_ROOT, so the denied rights act on keys the guard set up.
  // It is declared after keys, user and folder, so it is built after them.
  Win32RegistryPress press{{HKEY_CLASSES_ROOT, user.get()}, folder.lookup()};
};

TEST_F(DeniedKeys, AKeyThatMayNotBeWrittenKeepsItsValues) {
  const std::string cls = scratch();
  testkit::put_raw_value(cls, "DefaultIcon", REG_SZ, testkit::text_bytes("kept"));
  // Denies KEY_SET_VALUE on the key; when the denial does not take effect, the test is skipped
  // rather than failed.
  const testkit::AccessDenied denial(cls, KEY_SET_VALUE);
  ASSERT_TRUE(denial.set()) << "RegSetKeySecurity failed";
  if (!testkit::refused(cls, KEY_SET_VALUE))
    GTEST_SKIP() << testkit::kIgnoredDenial;
  const std::u16string key = to_u16(testkit::wide(cls));

  const PressOutcome outcome = press.apply({del(key, u"DefaultIcon"), set(key, u"", u"x"),
                                            del(key, u"Missing"), set(key + u"\\Sub", u"", u"y")});
  ASSERT_EQ(outcome.stop, PressOutcome::Stop::none);
  // Deleting and setting values need the denied right and fail. The delete of a missing name still
  // reports not_there, and creating a subkey is not blocked by the denied right, so the last
  // change is done.
  EXPECT_EQ(outcome.results, (Results{kFailed, kFailed, kNotThere, kDone}));
  EXPECT_EQ(testkit::raw_value(cls, "DefaultIcon"),
            (RegistryValue{REG_SZ, testkit::text_bytes("kept")}));
  EXPECT_FALSE(testkit::raw_value(cls, ""));
  EXPECT_FALSE(outcome.all_done());
}

TEST_F(DeniedKeys, AKeyThatMayNotBeDeletedStaysAndFails) {
  const std::string cls = scratch();
  testkit::put_raw_value(cls + "\\DefaultIcon", "", REG_SZ, testkit::text_bytes("kept"));
  // DELETE is denied on the DefaultIcon subkey only.
  const testkit::AccessDenied denial(cls + "\\DefaultIcon", DELETE);
  ASSERT_TRUE(denial.set()) << "RegSetKeySecurity failed";
  if (!testkit::refused(cls + "\\DefaultIcon", DELETE))
    GTEST_SKIP() << testkit::kIgnoredDenial;
  const std::u16string key = to_u16(testkit::wide(cls));

  const PressOutcome outcome = press.apply({del(key, u"DefaultIcon"), del(u"", key)});
  ASSERT_EQ(outcome.stop, PressOutcome::Stop::none);
  // The subkey cannot be deleted, so that change fails, and deleting the class then reports
  // kept_by_subkeys because DefaultIcon is still below it.
  EXPECT_EQ(outcome.results, (Results{kFailed, kKept}));
  EXPECT_TRUE(testkit::key_exists(cls + "\\DefaultIcon"));
}

}  // namespace
}  // namespace hemu
