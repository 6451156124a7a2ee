/*
 * Tests the planning behind a restore file: keys_to_capture turns an ordered list of registry
 * changes into the keys whose state must be captured, and states_to_restore takes those keys with
 * their captured states and keeps only the states a restore must put back. Changes are built
 * through small helpers over RegistryChange, and expected plans through planned, which fills a
 * KeyToCapture in field order. Names are compared through a folding passed in: fold_ascii, an
 * exact copy, one that appends to a text, or one reaching beyond ASCII. PrintTo and shown make a
 * failing KeyToCapture readable in gtest's output.
 */
#include "registry/restore_plan.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace hemu {

namespace {

std::string shown(std::u16string_view text) {
  std::string out;
  for (char16_t unit : text) {
    if (unit >= 0x20 && unit < 0x7F) {
      out += static_cast<char>(unit);
    } else {
      constexpr char kDigits[] = "0123456789abcdef";
      out += "\\u";
      for (int shift = 12; shift >= 0; shift -= 4)
        out += kDigits[(unit >> shift) & 0xF];
    }
  }
  return out;
}

}  // namespace

// Defined in hemu rather than in the unnamed namespace, because gtest finds PrintTo by
// argument-dependent lookup in the namespace of KeyToCapture. Any root other than classes prints
// as HKCU.
void PrintTo(const KeyToCapture& key, std::ostream* out) {
  *out << "{" << (key.root == RegistryRoot::classes ? "HKCR" : "HKCU") << ":"
       << shown(key.path.text()) << (key.may_be_deleted ? " deleted" : "");
  for (const std::u16string& name : key.written_values)
    *out << " +[" << shown(name) << "]";
  for (const std::u16string& name : key.deleted_values)
    *out << " -[" << shown(name) << "]";
  *out << "}";
}

namespace {

constexpr auto kClasses = RegistryRoot::classes;
constexpr auto kUser = RegistryRoot::current_user;

KeyPath path(std::u16string_view text) {
  return KeyPath::from_registry_path(text);
}

// A change that writes the text "text" to one value; the value's content plays no part in the
// plan.
RegistryChange set(std::u16string_view key, std::u16string name, RegistryRoot root = kClasses) {
  return RegistryChange::set_text(root, path(key), std::move(name), u"text");
}

RegistryChange set_number(std::u16string_view key, std::u16string name) {
  return RegistryChange::set_integer(kClasses, path(key), std::move(name), 2);
}

// One change that deletes by name; the tests below show the name may stand for a value of key or
// for its subkey.
RegistryChange erase(std::u16string_view key, std::u16string name, RegistryRoot root = kClasses) {
  return RegistryChange::delete_item(root, path(key), std::move(name));
}

KeyToCapture planned(std::u16string_view key, bool may_be_deleted,
                     std::vector<std::u16string> written, std::vector<std::u16string> deleted,
                     RegistryRoot root = kClasses) {
  return KeyToCapture{root, path(key), may_be_deleted, std::move(written), std::move(deleted)};
}

// A folding that leaves names as they are, so spellings that differ in case count as different
// names.
std::u16string exact(std::u16string_view name) {
  return std::u16string(name);
}

// Only the 26 ASCII capitals are lowered; the neighbours of A–Z and a–z such as @ [ ` { stay, as
// does every unit beyond ASCII.
TEST(FoldAscii, FoldsOnlyAToZ) {
  EXPECT_EQ(fold_ascii(u"AZaz@[`{09"), u"azaz@[`{09");
  // Kept out of the macro, whose text is narrowed to the code page.
  const std::u16string beyond_ascii = u"ÑñÀ😀ẞ";
  EXPECT_EQ(fold_ascii(beyond_ascii), beyond_ascii);
  EXPECT_EQ(fold_ascii(u""), u"");
}

// The association's changes, in its order.
TEST(KeysToCapture, AssociationCapturesEveryKeyOnThePathsItWrites) {
  // Every key on a written path is planned, parents before children in first-seen order. A key
  // written twice, .txt here, is planned once, and parents that are only passed through hold no
  // written values.
  const ChangeList changes = {
      set(u"Hemu.Doc", u""),
      set_number(u"Hemu.Doc", u"EditFlags"),
      set(u"Hemu.Doc\\Shell\\Open\\Command", u""),
      set(u"Hemu.Doc\\DefaultIcon", u""),
      set(u".txt", u""),
      set(u".a\\b", u""),
      set(u".txt", u""),
  };
  const std::vector<KeyToCapture> expected = {
      planned(u"Hemu.Doc", false, {u"", u"EditFlags"}, {}),
      planned(u"Hemu.Doc\\Shell", false, {}, {}),
      planned(u"Hemu.Doc\\Shell\\Open", false, {}, {}),
      planned(u"Hemu.Doc\\Shell\\Open\\Command", false, {u""}, {}),
      planned(u"Hemu.Doc\\DefaultIcon", false, {u""}, {}),
      planned(u".txt", false, {u""}, {}),
      planned(u".a", false, {}, {}),
      planned(u".a\\b", false, {u""}, {}),
  };
  EXPECT_EQ(keys_to_capture(changes, fold_ascii), expected);
}

// The removal for one extension: each deletion may take a value of the key or its subkey, the
// class key itself last; then the extension's default is emptied.
TEST(KeysToCapture, RemovalCapturesTheClassKeysWhole) {
  // A deletion on a key records the name as a deleted value of that key and plans its subkey of
  // that name as possibly deleted, since the name may be either. erase("", "cls") is what marks
  // cls itself as possibly deleted.
  const ChangeList changes = {
      erase(u"cls", u"DefaultIcon"),
      erase(u"cls\\Shell\\Open", u"Command"),
      erase(u"cls\\Shell", u"Open"),
      erase(u"cls", u"Shell"),
      erase(u"", u"cls"),
      set(u".txt", u""),
  };
  const std::vector<KeyToCapture> expected = {
      planned(u"cls", true, {}, {u"DefaultIcon", u"Shell"}),
      planned(u"cls\\DefaultIcon", true, {}, {}),
      planned(u"cls\\Shell", true, {}, {u"Open"}),
      planned(u"cls\\Shell\\Open", true, {}, {u"Command"}),
      planned(u"cls\\Shell\\Open\\Command", true, {}, {}),
      planned(u".txt", false, {u""}, {}),
  };
  EXPECT_EQ(keys_to_capture(changes, fold_ascii), expected);
}

// A removal names the deletions of a class once for each extension that points at it: the
// class is planned once, whatever spelling each extension's entry gives it.
TEST(KeysToCapture, AClassSharedByExtensionsIsPlannedOnce) {
  ChangeList changes;
  for (const char16_t* extension : {u".a", u".b", u".c"}) {
    for (const char16_t* cls : {u"Cls", u"cls"}) {
      changes.push_back(erase(cls, u"DefaultIcon"));
      changes.push_back(erase(std::u16string(cls) + u"\\Shell\\Open", u"Command"));
      changes.push_back(erase(std::u16string(cls) + u"\\Shell", u"Open"));
      changes.push_back(erase(cls, u"Shell"));
      changes.push_back(erase(u"", cls));
    }
    changes.push_back(set(extension, u""));
  }
  // The class is planned under the first spelling met, Cls, and each extension appears only once.
  const std::vector<KeyToCapture> expected = {
      planned(u"Cls", true, {}, {u"DefaultIcon", u"Shell"}),
      planned(u"Cls\\DefaultIcon", true, {}, {}),
      planned(u"Cls\\Shell", true, {}, {u"Open"}),
      planned(u"Cls\\Shell\\Open", true, {}, {u"Command"}),
      planned(u"Cls\\Shell\\Open\\Command", true, {}, {}),
      planned(u".a", false, {u""}, {}),
      planned(u".b", false, {u""}, {}),
      planned(u".c", false, {u""}, {}),
  };
  EXPECT_EQ(keys_to_capture(changes, fold_ascii), expected);
}

struct PlanCase {
  const char* what;
  ChangeList changes;
  std::vector<KeyToCapture> expected;
};

TEST(KeysToCapture, DeletionsAndTheRoot) {
  // A name with backslashes stays whole as a deleted value, while the subkey it may name is split
  // on them with empty parts dropped: "b\\c\" under a gives a\b and then a\b\c. Deletions on the
  // root plan only the subkeys they name.
  const PlanCase cases[] = {
      {"a name with a backslash deletes a subkey further down",
       {erase(u"", u"a\\b")},
       {planned(u"a", false, {}, {}), planned(u"a\\b", true, {}, {})}},
      {"the value so named stays with the key",
       {erase(u"a", u"b\\\\c\\")},
       {planned(u"a", false, {}, {u"b\\\\c\\"}), planned(u"a\\b", false, {}, {}),
        planned(u"a\\b\\c", true, {}, {})}},
      {"an empty name may take the key itself",
       {erase(u"k", u"")},
       {planned(u"k", true, {}, {u""})}},
      {"the root is never deleted nor its values",
       {erase(u"", u""), erase(u"", u"\\\\"), erase(u"", u"x"), erase(u"", u"\\\\y")},
       {planned(u"x", true, {}, {}), planned(u"y", true, {}, {})}},
      {"a value set on the root plans the root",
       {set(u"\\\\", u""), set_number(u"", u"EditFlags"), erase(u"", u"EditFlags")},
       {planned(u"", false, {u"", u"EditFlags"}, {}), planned(u"EditFlags", true, {}, {})}},
      {"the root is planned alone, not as a parent",
       {set(u"a", u"v"), set(u"", u"w")},
       {planned(u"a", false, {u"v"}, {}), planned(u"", false, {u"w"}, {})}},
      {"a deletion after a set on one key",
       {set(u"k", u"v"), erase(u"k", u"v"), erase(u"k", u"w")},
       {planned(u"k", false, {u"v"}, {u"v", u"w"}), planned(u"k\\v", true, {}, {}),
        planned(u"k\\w", true, {}, {})}},
  };
  // A folding that adds to a text plans alike.
  const NameFoldingInto fold_into = [](std::u16string& text, std::u16string_view name) {
    // Appends the folded name to text instead of returning it; plans made through either kind of
    // folding must come out alike.
    text += fold_ascii(name);
  };
  for (const PlanCase& c : cases) {
    EXPECT_EQ(keys_to_capture(c.changes, fold_ascii), c.expected) << c.what;
    EXPECT_EQ(keys_to_capture(c.changes, fold_into), c.expected) << c.what;
  }
}

TEST(KeysToCapture, NamesComparedThroughTheFoldingPerRootFirstSpellingKept) {
  // Names compare per root through the folding, and the spelling first seen is kept: the key is
  // planned as Cls and its value as "A", editflags and SHELL add nothing, and the user root's cls
  // stays a key of its own.
  const ChangeList changes = {
      set(u"Cls\\Shell", u"A"),         set(u"cls\\SHELL\\Open", u"a"), set(u"cls", u"x", kUser),
      set_number(u"CLS", u"EditFlags"), erase(u"cls", u"shell"),        set(u"cls\\shell", u"a"),
      set(u"CLS", u"editflags"),        erase(u"Cls", u"SHELL"),
  };
  const std::vector<KeyToCapture> expected = {
      planned(u"Cls", false, {u"EditFlags"}, {u"shell"}),
      planned(u"Cls\\Shell", true, {u"A"}, {}),
      planned(u"Cls\\Shell\\Open", false, {u"a"}, {}),
      planned(u"cls", false, {u"x"}, {}, kUser),
  };
  EXPECT_EQ(keys_to_capture(changes, fold_ascii), expected);

  // Compared exactly, the spellings are keys and values of their own.
  const std::vector<KeyToCapture> apart = {
      planned(u"Cls", false, {}, {}),
      planned(u"Cls\\Shell", false, {u"A"}, {}),
      planned(u"cls", false, {}, {}),
      planned(u"cls\\SHELL", false, {}, {}),
      planned(u"cls\\SHELL\\Open", false, {u"a"}, {}),
  };
  // Only the first two changes are used: compared exactly, Cls\Shell and cls\SHELL\Open share no
  // parent.
  EXPECT_EQ(keys_to_capture({changes[0], changes[1]}, exact), apart);
}

// A folding beyond ASCII, as the system's: "Ñ" and "ñ" are one name.
TEST(KeysToCapture, UsesTheFoldingItIsGiven) {
  // fold_ascii with one pair beyond ASCII added, Ñ to ñ.
  const auto fold = [](std::u16string_view name) {
    std::u16string folded = fold_ascii(name);
    for (char16_t& c : folded) {
      if (c == u'Ñ')
        c = u'ñ';
    }
    return folded;
  };
  const ChangeList changes = {set(u"Ñ", u"Ñ"), set(u"ñ\\x", u"ñ"), set(u"ñ", u"n")};
  const std::vector<KeyToCapture> folded = {planned(u"Ñ", false, {u"Ñ", u"n"}, {}),
                                            planned(u"Ñ\\x", false, {u"ñ"}, {})};
  EXPECT_EQ(keys_to_capture(changes, fold), folded);
  // Through fold_ascii alone, Ñ and ñ stay apart, giving Ñ, ñ and ñ\x as three keys.
  EXPECT_EQ(keys_to_capture(changes, fold_ascii).size(), 3u);
}

TEST(StatesToRestore, KeepsWhatThePressCanChange) {
  const std::vector<KeyToCapture> keys = {
      planned(u"cls", false, {u"", u"EditFlags"}, {}),          // existed, one value held, one made
      planned(u"cls\\Shell", false, {}, {u"Open"}),             // existed, holds nothing planned
      planned(u"cls\\Shell\\Open", false, {}, {}),              // missing, parent there
      planned(u"cls\\Shell\\Open\\Command", false, {u""}, {}),  // missing under a missing key
      planned(u"gone", true, {}, {}),                           // may be deleted: kept though empty
      planned(u".new", false, {}, {}),                          // missing at the top
      planned(u".new\\x", false, {u""}, {}),                    // missing below it
      planned(u"", false, {u"EditFlags"}, {}),                  // the root, its value created
      planned(u".new", false, {}, {}, kUser),                   // the same path, another root
      planned(u".new\\x", false, {u""}, {}, kUser),             // missing, its parent there
  };
  const ValueState old_default{u"", value_type::kText, {'a', 0, 0, 0}};
  // One state per planned key, in the same order; their spellings of the paths may differ from the
  // plan's.
  const std::vector<KeyState> states = {
      {kClasses, path(u"Cls"), true, {old_default}, {u"EditFlags"}},
      {kClasses, path(u"Cls\\Shell"), true, {}, {}},
      {kClasses, path(u"cls\\Shell\\Open"), false, {}, {}},
      {kClasses, path(u"cls\\Shell\\Open\\Command"), false, {}, {}},
      {kClasses, path(u"Gone"), true, {}, {}},
      {kClasses, path(u".new"), false, {}, {}},
      {kClasses, path(u".new\\x"), false, {}, {}},
      {kClasses, path(u""), true, {}, {u"EditFlags"}},
      {kUser, path(u".new"), true, {}, {}},
      {kUser, path(u".new\\x"), false, {}, {}},
  };
  // Kept: an existing key with a held or created value (0), a key that may be deleted (4), missing
  // keys whose parent is there or that sit at the top (2, 5, 9), and the root with a created value
  // (7). Dropped: existing keys with nothing planned (1, 8) and missing keys under a missing
  // parent (3, 6).
  const std::vector<KeyState> expected = {states[0], states[2], states[4],
                                          states[5], states[7], states[9]};
  EXPECT_EQ(states_to_restore(keys, states), expected);
  EXPECT_EQ(states_to_restore(keys, std::vector<KeyState>(states)), expected);
}

// Of two keys alike, the later one's state tells whether a missing key's parent is there.
TEST(StatesToRestore, TheLaterOfTwoAlikeIsTheParent) {
  const std::vector<KeyToCapture> keys = {
      planned(u"x", true, {}, {}), planned(u"x\\y", false, {u""}, {}),
      planned(u"x", false, {u""}, {}), planned(u"z\\y", false, {u""}, {})};
  std::vector<KeyState> states = {{kClasses, path(u"x"), true, {}, {}},
                                  {kClasses, path(u"x\\y"), false, {}, {}},
                                  {kClasses, path(u"x"), false, {}, {}},
                                  {kClasses, path(u"z\\y"), false, {}, {}}};
  // x\y's parent is judged by the later x, state 2, which is missing, so x\y is dropped even
  // though the earlier x existed; z\y is missing at its top level and kept.
  EXPECT_EQ(states_to_restore(keys, states),
            (std::vector<KeyState>{states[0], states[2], states[3]}));
  // Once the later x exists, x\y's parent is there, so x\y is kept.
  states[2].existed = true;
  states[2].created_values = {u""};
  EXPECT_EQ(states_to_restore(keys, states),
            (std::vector<KeyState>{states[0], states[1], states[2], states[3]}));
}

TEST(StatesToRestore, TheRootIsNeverDeleted) {
  const std::vector<KeyToCapture> keys = {planned(u"", false, {u"v"}, {})};
  // The root, planned and reported missing, still yields nothing to put back.
  const std::vector<KeyState> states = {{kClasses, KeyPath(), false, {}, {}}};
  EXPECT_EQ(states_to_restore(keys, states), std::vector<KeyState>{});
}

// A class name longer than a key name may be (an association of 50 extensions with an empty
// association name) names a key that can neither be there nor be made: nothing to put back, and
// nothing that would stop the restore file.
TEST(StatesToRestore, KeysThatCannotBeMadeNeedNothing) {
  // One unit over the longest name a key may have.
  const std::u16string too_long(kLongestKeyName + 1, u'n');
  const std::vector<KeyToCapture> keys = {planned(too_long, false, {u""}, {}),
                                          planned(too_long + u"\\Shell", false, {u""}, {}),
                                          planned(u".ext", false, {u""}, {})};
  const std::vector<KeyState> states = {{kClasses, path(too_long), false, {}, {}},
                                        {kClasses, path(too_long + u"\\Shell"), false, {}, {}},
                                        {kClasses, path(u".ext"), false, {}, {}}};
  EXPECT_EQ(states_to_restore(keys, states), std::vector<KeyState>{states[2]});
}

TEST(StatesToRestore, PlansAndStatesOfOtherLengths) {
  // A key with no state, or states with no keys, are not an error; only the pairs present are
  // judged.
  const std::vector<KeyToCapture> keys = {planned(u"a", true, {}, {}), planned(u"b", true, {}, {})};
  const std::vector<KeyState> states = {{kClasses, path(u"a"), true, {}, {}}};
  EXPECT_EQ(states_to_restore(keys, states), states);
  EXPECT_EQ(states_to_restore({}, states), std::vector<KeyState>{});
}

}  // namespace
}  // namespace hemu
