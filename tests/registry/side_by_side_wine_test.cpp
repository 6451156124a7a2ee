// The executor, which keeps its keys open and what it learnt through them for a whole press,
// leaves the very end state and reports the very results of the same changes made one by one:
// the two run side by side on two copies of one tree, which are then compared whole, by names,
// types and bytes.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/win32_text_codec.h"
#include "press_outcome_print.h"
#include "registry/win32_registry_press.h"
#include "registry_one_by_one.h"
#include "registry_scratch.h"
#include "registry_snapshot.h"
#include "registry_wide.h"
#include "scratch_restore_folder.h"

namespace hemu {
namespace {

using testkit::RegistrySnapshot;
using testkit::utf16_text;
using Results = std::vector<ChangeResult>;

constexpr auto kClasses = RegistryRoot::classes;
constexpr auto kUser = RegistryRoot::current_user;
constexpr DWORD kKeyOnly = 0xFFFFFFFF;

const std::u16string kFileExts =
    u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts";

struct Entry {
  RegistryRoot root;
  std::u16string key;
  std::u16string name;
  DWORD type;
  std::vector<BYTE> data;
};

Entry text(std::u16string key, std::u16string name, std::u16string_view value) {
  return {kClasses, std::move(key), std::move(name), REG_SZ, utf16_text(value)};
}
Entry key_only(std::u16string key) {
  return {kClasses, std::move(key), u"", kKeyOnly, {}};
}
Entry user_text(std::u16string key, std::u16string name, std::u16string_view value) {
  return {kUser, std::move(key), std::move(name), REG_SZ, utf16_text(value)};
}

// Classes of every kind a removal meets, and the extensions pointing at them.
const std::vector<Entry>& tree_entries() {
  static const std::vector<Entry> entries = {
      // A whole class: every key goes.
      text(u"Doc.Full", u"", u"Full"),
      text(u"Doc.Full\\DefaultIcon", u"", u"full.ico,0"),
      text(u"Doc.Full\\Shell\\Open\\Command", u"", u"full.exe %1"),
      text(u".full", u"", u"Doc.Full"),
      user_text(kFileExts + u"\\.full\\UserChoice", u"Progid", u"Doc.Full"),
      user_text(kFileExts + u"\\.full\\OpenWithList", u"a", u"full.exe"),
      // Another verb keeps Shell and the class key.
      text(u"Doc.Verbs", u"", u"Verbs"),
      text(u"Doc.Verbs\\DefaultIcon", u"", u"v.ico,0"),
      text(u"Doc.Verbs\\Shell\\Open\\Command", u"", u"v.exe %1"),
      text(u"Doc.Verbs\\Shell\\Edit\\Command", u"", u"edit.exe %1"),
      text(u".verbs", u"", u"Doc.Verbs"),
      // Values named like the class's keys go instead of the keys.
      text(u"Doc.Values", u"DefaultIcon", u"a value"),
      text(u"Doc.Values", u"Shell", u"a value"),
      text(u"Doc.Values\\DefaultIcon", u"", u"kept.ico,0"),
      text(u"Doc.Values\\Shell", u"Open", u"x"),
      text(u"Doc.Values\\Shell\\Open", u"Command", u"x"),
      text(u"Doc.Values\\Shell\\Open\\Command", u"", u"kept.exe %1"),
      text(u".values", u"", u"Doc.Values"),
      // One class shared by three extensions, spelt in three letter cases.
      text(u"Doc.Shared", u"", u"Shared"),
      text(u"Doc.Shared\\Shell\\Open\\Command", u"", u"s.exe %1"),
      text(u".shared1", u"", u"Doc.Shared"),
      text(u".shared2", u"", u"DOC.SHARED"),
      text(u".shared3", u"", u"doc.shared"),
      // A default icon with a subkey of its own stays.
      text(u"Doc.Deep\\DefaultIcon\\More", u"", u"deeper"),
      text(u".deep", u"", u"Doc.Deep"),
      // A nested class name.
      text(u"App\\Doc", u"", u"Nested"),
      text(u"App\\Doc\\Shell\\Open\\Command", u"", u"n.exe %1"),
      text(u".nested", u"", u"App\\Doc"),
      // A class that is gone, an extension without a class, one whose class value is no text.
      text(u".gone", u"", u"Doc.Gone"),
      key_only(u".empty"),
      {kClasses, u".number", u"", REG_DWORD, {7, 0, 0, 0}},
      // A class named like the next extension's key.
      text(u".first", u"", u".second"),
      text(u".second", u"", u"Doc.Second"),
      text(u"Doc.Second\\Shell\\Open\\Command", u"", u"2.exe %1"),
      // An extension whose own key lies inside the class it points at.
      text(u".loop\\Shell", u"", u".loop"),
      text(u".loop\\Other", u"", u"keeps .loop"),
      // Names outside the code page, beside the name the code page would make of them.
      text(u"Doc.\u00f1\U0001F600", u"", u"\u00f1"),
      text(u"Doc.\u00f1\U0001F600", u"\u00df", u"\u00df\u540d"),
      text(u"Doc.\u00f1\U0001F600\\DefaultIcon", u"", u"\u00f1.ico,0"),
      text(u"Doc.\u00f1\U0001F600\\Shell\\Open\\Command", u"", u"\u00f1.exe %1"),
      text(u"Doc.??", u"", u"the code page's spelling"),
      text(u"Doc.??\\DefaultIcon", u"", u"kept.ico,0"),
      text(u".\u00f1", u"", u"DOC.\u00d1\U0001F600"),
      user_text(kFileExts + u"\\.\u00f1\\UserChoice", u"Progid", u"Doc.\u00f1\U0001F600"),
      // An extension key stored in capitals, listed in small letters.
      text(u".UPPER", u"", u"Doc.Upper"),
      text(u"Doc.Upper\\Shell\\Open\\Command", u"", u"u.exe %1"),
  };
  return entries;
}

const std::vector<std::u16string> kExtensions = {
    u"full",  u"verbs",  u"values", u"shared1",     u"shared2", u"shared3",
    u"deep",  u"nested", u"gone",   u"empty",       u"number",  u"missing",
    u"first", u"second", u"full",   u"loop\\Shell", u"\u00f1",  u"upper"};

// Two scratch roots, the classes root and the current user's tree, with the entries planted.
struct Tree {
  Tree() {
    for (const Entry& entry : tree_entries()) {
      const HKEY root = entry.root == kClasses ? classes.get() : user.get();
      const bool made =
          entry.type == kKeyOnly
              ? testkit::make_wide_key(root, entry.key)
              : testkit::put_wide_value(root, entry.key, entry.name, entry.type, entry.data);
      if (!made)
        ADD_FAILURE() << "could not plant " << testkit::snapshot_name(to_wstring(entry.key));
    }
  }
  Win32Roots roots() const { return {classes.get(), user.get()}; }
  // Both trees whole; the same names for either copy.
  std::pair<RegistrySnapshot, RegistrySnapshot> snapshot() const {
    return {testkit::take_snapshot(classes.get(), "classes"),
            testkit::take_snapshot(user.get(), "user")};
  }

  testkit::WideScratchRoot classes, user;
};

KeyPath path(std::u16string_view text) {
  return KeyPath::from_registry_path(text);
}

// Changes shaped as the removal makes them: for each extension, the class its entry names loses
// its keys, each alone and deepest first; the entry is emptied, and the user's choice goes.
ChangeList removal(RegistryReader& reader, const std::vector<std::u16string>& extensions) {
  ChangeList changes;
  for (const std::u16string& extension : extensions) {
    const KeyPath entry = path(u"." + extension);
    const std::optional<KeyPath> cls =
        KeyPath::from_key_names(reader.read_text(kClasses, entry, u""));
    if (cls) {
      for (const auto& [key, name] :
           {std::pair{*cls, std::u16string(u"DefaultIcon")},
            std::pair{cls->child(u"Shell\\Open"), std::u16string(u"Command")},
            std::pair{cls->child(u"Shell"), std::u16string(u"Open")},
            std::pair{*cls, std::u16string(u"Shell")}, std::pair{cls->parent(), cls->last_name()}})
        changes.push_back(RegistryChange::delete_item(kClasses, key, name));
    }
    changes.push_back(RegistryChange::set_text(kClasses, entry, u"", u""));
    changes.push_back(
        RegistryChange::delete_item(kUser, path(kFileExts + u"\\." + extension), u"UserChoice"));
  }
  return changes;
}

// Changes shaped as an association makes them: the class's keys, then each extension's entry.
ChangeList association(const std::u16string& class_name,
                       const std::vector<std::u16string>& extensions) {
  const KeyPath cls = path(class_name);
  ChangeList changes = {RegistryChange::set_text(kClasses, cls, u"", u"Side by side"),
                        RegistryChange::set_integer(kClasses, cls, u"EditFlags", 0x10000),
                        RegistryChange::set_text(kClasses, cls.child(u"Shell\\Open\\Command"), u"",
                                                 u"\"C:\\Apps\\\u00f1.exe\" \"%1\""),
                        RegistryChange::set_text(kClasses, cls.child(u"DefaultIcon"), u"",
                                                 u"C:\\windows\\QVFileRel\\Cache1.ico,0")};
  for (const std::u16string& extension : extensions)
    changes.push_back(RegistryChange::set_text(kClasses, path(u"." + extension), u"", class_name));
  return changes;
}

ChangeList joined(ChangeList first, const ChangeList& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

struct ListRow {
  const char* label;
  std::function<ChangeList(RegistryReader&)> build;
};

void PrintTo(const ListRow& row, std::ostream* out) {
  *out << row.label;
}

ChangeList deletions_in_every_order(RegistryReader&) {
  auto del = [](std::u16string_view key, std::u16string name) {
    return RegistryChange::delete_item(kClasses, path(key), std::move(name));
  };
  return {del(u"", u"Doc.Full"),
          del(u"Doc.Full", u"DefaultIcon"),
          del(u"", u"DOC.FULL"),
          del(u"Doc.Full\\Shell\\Open", u"Command"),
          del(u"doc.full\\shell", u"open"),
          del(u"Doc.Full\\Shell\\Open", u"Command"),
          del(u"Doc.Full", u"Shell"),
          RegistryChange::set_text(kClasses, path(u"doc.full\\Shell"), u"", u"made again"),
          del(u"", u"Doc.Full"),
          del(u"Doc.Full", u"SHELL"),
          del(u"", u"Doc.Full"),
          RegistryChange::set_text(kClasses, path(u"DOC.FULL\\Shell\\Open\\Command"), u"",
                                   u"made again below"),
          del(u"", u"Doc.Full"),
          del(u"Doc.Full\\Shell\\Open", u"Command"),
          del(u"doc.full\\Shell", u"Open"),
          del(u"Doc.Values", u"DefaultIcon"),
          del(u"Doc.Values", u"DefaultIcon"),
          del(u"Doc.Values", u"DefaultIcon"),
          del(u"Doc.Values\\Shell\\Open", u"Command"),
          del(u"Doc.Values\\Shell\\Open", u"Command"),
          RegistryChange::set_text(kClasses, path(u".verbs"), u"Made", u"a value now"),
          del(u".VERBS", u"made"),
          del(u".verbs", u"Made"),
          RegistryChange::set_text(kClasses, path(u".verbs\\Made"), u"", u"a key now"),
          del(u".verbs", u"Made"),
          del(u"", u".loop\\Shell"),
          RegistryChange::set_text(kClasses, path(u".loop\\Shell"), u"x", u"back"),
          del(u"", u".loop"),
          del(u".loop", u"Shell"),
          del(u".loop", u"Other"),
          del(u"", u".loop"),
          del(u"", u".loop")};
}

const ListRow kLists[] = {
    {"Removal", [](RegistryReader& reader) { return removal(reader, kExtensions); }},
    {"AssociationOverASharedClass",
     [](RegistryReader&) {
       return association(u"Doc.Shared", {u"shared1", u"shared2", u"new", u"full", u"UPPER"});
     }},
    {"AssociationIntoAClassNamedLikeAnExtension",
     [](RegistryReader&) {
       return association(u".second", {u"first", u"second", u"loop\\Shell"});
     }},
    {"AssociationInOtherLetterCaseOutsideTheCodePage",
     [](RegistryReader&) {
       return association(u"doc.\u00d1\U0001F600", {u"\u00f1", u"upper", u"\u540d"});
     }},
    {"RemovalThenAssociation",
     [](RegistryReader& reader) {
       return joined(removal(reader, kExtensions),
                     association(u"Doc.Full", {u"full", u"verbs", u"shared2"}));
     }},
    {"AssociationThenRemoval",
     [](RegistryReader& reader) {
       return joined(association(u"Doc.New", {u"full", u"values", u"shared3"}),
                     removal(reader, {u"full", u"values", u"shared3", u"shared1"}));
     }},
    {"DeletionsInEveryOrder", deletions_in_every_order},
};

class SideBySide : public ::testing::TestWithParam<ListRow> {
 protected:
  Tree kept_open, one_by_one;
  testkit::ScratchRestoreFolder folder;
};

TEST_P(SideBySide, LeaveTheEndStateAndResultsOfTheChangesOneByOne) {
  const auto before = kept_open.snapshot();
  ASSERT_EQ(before, one_by_one.snapshot());

  Win32RegistryPress press(kept_open.roots(), folder.lookup());
  const ChangeList changes = GetParam().build(press);
  {
    // The other copy reads the same, through a reader of its own that then lets its reads go.
    Win32RegistryPress reader(one_by_one.roots(), folder.lookup());
    EXPECT_TRUE(GetParam().build(reader) == changes);
    reader.forget_reads();
  }

  const PressOutcome outcome = press.apply(changes);
  const Results results = testkit::apply_one_by_one(changes, one_by_one.roots());

  ASSERT_EQ(outcome.stop, PressOutcome::Stop::none);
  EXPECT_EQ(outcome.results, results);
  EXPECT_EQ(kept_open.snapshot(), one_by_one.snapshot());
  // The changes did change the tree: the comparison is of two real outcomes.
  EXPECT_NE(kept_open.snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(Lists, SideBySide, ::testing::ValuesIn(kLists),
                         [](const auto& info) { return std::string(info.param.label); });

// The removal's own results on the tree, so that the comparison above is of the cases meant.
TEST(SideBySideTree, RemovalMeetsEveryCase) {
  const Tree tree;
  const testkit::ScratchRestoreFolder folder;
  Win32RegistryPress press(tree.roots(), folder.lookup());
  const PressOutcome outcome = press.apply(removal(press, kExtensions));
  ASSERT_EQ(outcome.stop, PressOutcome::Stop::none);
  for (ChangeResult kind :
       {ChangeResult::done, ChangeResult::not_there, ChangeResult::kept_by_subkeys}) {
    EXPECT_NE(std::count(outcome.results.begin(), outcome.results.end(), kind), 0) << [&] {
      std::ostringstream text;
      PrintTo(kind, &text);
      return text.str();
    }();
  }
  EXPECT_TRUE(outcome.all_done());

  const HKEY classes = tree.classes.get();
  auto has = [&](std::u16string_view key) { return testkit::wide_key_exists(classes, key); };
  EXPECT_FALSE(has(u"Doc.Full"));
  EXPECT_TRUE(has(u"Doc.Verbs\\Shell\\Edit\\Command"));
  EXPECT_FALSE(has(u"Doc.Verbs\\Shell\\Open"));
  EXPECT_TRUE(has(u"Doc.Values\\Shell\\Open\\Command"));  // only the values named like it went
  EXPECT_FALSE(testkit::wide_value(classes, u"Doc.Values", u"DefaultIcon"));
  EXPECT_FALSE(has(u"Doc.Shared"));
  EXPECT_TRUE(has(u"Doc.Deep\\DefaultIcon\\More"));
  EXPECT_FALSE(has(u"App\\Doc"));
  EXPECT_TRUE(has(u"App"));
  EXPECT_FALSE(has(u"Doc.\u00f1\U0001F600"));
  EXPECT_TRUE(has(u"Doc.??\\DefaultIcon"));
  EXPECT_FALSE(has(u"Doc.Upper"));
  // .first's class was the key .second, deleted before .second's entry is emptied, which makes
  // it again; the class .second named when the changes were listed went too.
  EXPECT_FALSE(has(u"Doc.Second"));
  EXPECT_EQ(testkit::wide_value(classes, u".second", u""),
            (testkit::RegistryValue{REG_SZ, utf16_text(u"")}));
  EXPECT_EQ(testkit::wide_value(classes, u".loop\\Shell", u""),
            (testkit::RegistryValue{REG_SZ, utf16_text(u"")}));
  EXPECT_FALSE(testkit::wide_key_exists(tree.user.get(), kFileExts + u"\\.full\\UserChoice"));
  EXPECT_TRUE(testkit::wide_key_exists(tree.user.get(), kFileExts + u"\\.full\\OpenWithList"));
}

}  // namespace
}  // namespace hemu
