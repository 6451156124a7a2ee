#include "assoc/restore_plan.h"

#include <gtest/gtest.h>

namespace hemu {

void PrintTo(const KeyToCapture& key, std::ostream* out) {
  *out << "{" << key.path << (key.may_be_deleted ? " deleted" : "");
  for (const std::string& name : key.written_values)
    *out << " +[" << name << "]";
  for (const std::string& name : key.deleted_values)
    *out << " -[" << name << "]";
  *out << "}";
}

namespace {

const std::string kTrailBackslash = std::string("\x95") + "\x5c";

TEST(CanonicalKeyPath, DropsTheBackslashesTheRegistryIgnores) {
  const std::pair<std::string, std::string> cases[] = {
      {"txtfile", "txtfile"},
      {"txtfile\\Shell\\Open", "txtfile\\Shell\\Open"},
      {"\\txtfile", "txtfile"},
      {"txtfile\\", "txtfile"},
      {"a\\\\b\\\\\\c", "a\\b\\c"},
      {"\\", ""},
      {"\\\\\\", ""},
      {"", ""},
      {"x" + kTrailBackslash, "x" + kTrailBackslash},
      {kTrailBackslash + "\\\\b", kTrailBackslash + "\\b"},
      {"a\xb1", "a\xb1"},
  };
  for (const auto& [path, canonical] : cases)
    EXPECT_EQ(canonical_key_path(path), canonical) << path;
}

// The item paths the association command writes, in its order.
TEST(RestorePlan, AssociationCapturesEveryKeyOnThePathsItWrites) {
  RestorePlan plan;
  for (const char* item : {"Hemu.Doc\\", "Hemu.Doc\\EditFlags", "Hemu.Doc\\Shell\\Open\\Command\\",
                           "Hemu.Doc\\DefaultIcon\\", ".txt\\", ".a\\b\\", ".txt\\"})
    plan.add_write(item);
  const std::vector<KeyToCapture> expected = {
      {"Hemu.Doc", false, {"", "EditFlags"}, {}},
      {"Hemu.Doc\\Shell", false, {}, {}},
      {"Hemu.Doc\\Shell\\Open", false, {}, {}},
      {"Hemu.Doc\\Shell\\Open\\Command", false, {""}, {}},
      {"Hemu.Doc\\DefaultIcon", false, {""}, {}},
      {".txt", false, {""}, {}},
      {".a", false, {}, {}},
      {".a\\b", false, {""}, {}},
  };
  EXPECT_EQ(plan.keys(), expected);
}

// The removal's item paths for one extension: each deletion may take a value of the parent key
// or the key itself; then the extension's default is written.
TEST(RestorePlan, RemovalCapturesTheClassKeysWhole) {
  RestorePlan plan;
  for (const char* item : {"\\cls\\DefaultIcon", "\\cls\\Shell\\Open\\Command",
                           "\\cls\\Shell\\Open", "\\cls\\Shell", "\\cls"})
    plan.add_deletion(item);
  plan.add_write(".txt\\");
  const std::vector<KeyToCapture> expected = {
      {"cls", true, {}, {"DefaultIcon", "Shell"}}, {"cls\\DefaultIcon", true, {}, {}},
      {"cls\\Shell", true, {}, {"Open"}},          {"cls\\Shell\\Open", true, {}, {"Command"}},
      {"cls\\Shell\\Open\\Command", true, {}, {}}, {".txt", false, {""}, {}},
  };
  EXPECT_EQ(plan.keys(), expected);
}

TEST(RestorePlan, ClassWithABackslashLosesAValueOfItsParent) {
  RestorePlan plan;
  plan.add_deletion("\\a\\b");
  const std::vector<KeyToCapture> expected = {{"a", false, {}, {"b"}}, {"a\\b", true, {}, {}}};
  EXPECT_EQ(plan.keys(), expected);
}

TEST(RestorePlan, TheRootIsNeverDeletedNorItsValues) {
  RestorePlan plan;
  plan.add_deletion("\\");
  plan.add_deletion("\\x");
  plan.add_deletion("\\\\y");
  // A write to a key path of backslashes alone opens the root itself.
  plan.add_write("\\\\");
  plan.add_write("\\EditFlags");
  const std::vector<KeyToCapture> expected = {
      {"x", true, {}, {}}, {"y", true, {}, {}}, {"", false, {"", "EditFlags"}, {}}};
  EXPECT_EQ(plan.keys(), expected);
}

TEST(RestorePlan, TrailByteIsNotAKeyBoundary) {
  RestorePlan plan;
  plan.add_write("c" + kTrailBackslash + "\\" + kTrailBackslash);
  const std::vector<KeyToCapture> expected = {
      {"c" + kTrailBackslash, false, {kTrailBackslash}, {}}};
  EXPECT_EQ(plan.keys(), expected);
}

TEST(StatesToRestore, KeepsWhatThePressCanChange) {
  const std::vector<KeyToCapture> keys = {
      {"cls", false, {"", "EditFlags"}, {}},           // existed, one value held, one created
      {"cls\\Shell", false, {}, {"Open"}},             // existed, holds nothing planned
      {"cls\\Shell\\Open", false, {}, {}},             // missing, parent there: deleted on restore
      {"cls\\Shell\\Open\\Command", false, {""}, {}},  // missing under a missing key
      {"gone", true, {}, {}},                          // may be deleted: kept though empty
      {".new", false, {}, {}},                         // missing at the top
      {".new\\x", false, {""}, {}},                    // missing below it
      {"", false, {"EditFlags"}, {}},                  // the root, its value created
  };
  const ValueState old_default{"", value_type::kText, {'a', 0}};
  const std::vector<KeyState> states = {
      {"Cls", true, {old_default}, {"EditFlags"}},
      {"Cls\\Shell", true, {}, {}},
      {"cls\\Shell\\Open", false, {}, {}},
      {"cls\\Shell\\Open\\Command", false, {}, {}},
      {"Gone", true, {}, {}},
      {".new", false, {}, {}},
      {".new\\x", false, {}, {}},
      {"", true, {}, {"EditFlags"}},
  };
  const std::vector<KeyState> expected = {states[0], states[2], states[4], states[5], states[7]};
  EXPECT_EQ(states_to_restore(keys, states), expected);
}

}  // namespace
}  // namespace hemu
