// A press whose registry keeps keys open between its operations leaves the very end state, and
// reports the very outcome, of the same operations made one by one: the two run side by side on
// two scratch copies of one tree, which are then compared whole.
#include <gtest/gtest.h>

#include <windows.h>

#include "assoc/association.h"
#include "assoc/win32_registry.h"
#include "base/win32_handles.h"
#include "recording_services.h"
#include "recording_toolkit.h"
#include "registry_scratch.h"
#include "registry_snapshot.h"

namespace hemu {
namespace {

using Strings = std::vector<std::string>;

struct Entry {
  std::string key;  // below the scratch root
  std::string name;
  DWORD type;
  std::vector<BYTE> data;
};

Entry text(const std::string& key, const std::string& name, const std::string& value) {
  return {key, name, REG_SZ, testkit::text_bytes(value)};
}
Entry key_only(const std::string& key) {
  return {key, std::string(), REG_NONE, {}};
}

// Classes of every kind a removal meets, and the extensions pointing at them.
const std::vector<Entry> kTree = {
    // A whole class: every key goes.
    text("Doc.Full", "", "Full"),
    text("Doc.Full\\DefaultIcon", "", "full.ico,0"),
    text("Doc.Full\\Shell\\Open\\Command", "", "full.exe %1"),
    text(".full", "", "Doc.Full"),
    // Another verb keeps Shell and the class key.
    text("Doc.Verbs", "", "Verbs"),
    text("Doc.Verbs\\DefaultIcon", "", "v.ico,0"),
    text("Doc.Verbs\\Shell\\Open\\Command", "", "v.exe %1"),
    text("Doc.Verbs\\Shell\\Edit\\Command", "", "edit.exe %1"),
    text(".verbs", "", "Doc.Verbs"),
    // Values named like the class's keys go instead of the keys.
    text("Doc.Values", "DefaultIcon", "a value"),
    text("Doc.Values", "Shell", "a value"),
    text("Doc.Values\\DefaultIcon", "", "kept.ico,0"),
    text("Doc.Values\\Shell", "Open", "x"),
    text("Doc.Values\\Shell\\Open", "Command", "x"),
    text("Doc.Values\\Shell\\Open\\Command", "", "kept.exe %1"),
    text(".values", "", "Doc.Values"),
    // One class shared by two extensions, the second spelling it in other letter case.
    text("Doc.Shared", "", "Shared"),
    text("Doc.Shared\\Shell\\Open\\Command", "", "s.exe %1"),
    text(".shared1", "", "Doc.Shared"),
    text(".shared2", "", "DOC.SHARED"),
    // A default icon with a subkey of its own stays.
    text("Doc.Deep\\DefaultIcon\\More", "", "deeper"),
    text(".deep", "", "Doc.Deep"),
    // A nested class name.
    text("App\\Doc", "", "Nested"),
    text("App\\Doc\\Shell\\Open\\Command", "", "n.exe %1"),
    text(".nested", "", "App\\Doc"),
    // A class that is gone, an extension without a class, one whose class value is no text.
    text(".gone", "", "Doc.Gone"),
    key_only(".empty"),
    {".number", "", REG_DWORD, {7, 0, 0, 0}},
    // A class named like the next extension's key: deleting it takes that key first.
    text(".first", "", ".second"),
    text(".second", "", "Doc.Second"),
    text("Doc.Second\\Shell\\Open\\Command", "", "2.exe %1"),
    // An extension whose own key lies inside the class it points at: the removal deletes the key
    // it read from, then empties that entry again.
    text(".loop\\Shell", "", ".loop"),
    text(".loop\\Other", "", "keeps .loop"),
};

const char kExtensions[] =
    "full|verbs|values|shared1|shared2|deep|nested|gone|empty|number|missing|first|second|full|"
    "loop\\Shell";

// Writes the entries below the root.
void fill(HKEY root, const std::vector<Entry>& entries) {
  for (const Entry& entry : entries) {
    UniqueKey key;
    ASSERT_EQ(RegCreateKeyExA(root, entry.key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              key.put(), nullptr),
              ERROR_SUCCESS)
        << entry.key;
    if (entry.type != REG_NONE) {
      ASSERT_EQ(RegSetValueExA(key.get(), entry.name.c_str(), 0, entry.type, entry.data.data(),
                               static_cast<DWORD>(entry.data.size())),
                ERROR_SUCCESS);
    }
  }
}

// A scratch root for the tree; it goes whole at the end.
class ScratchTree : public testkit::ScratchRoot {
 public:
  testkit::RegistrySnapshot snapshot() const { return testkit::take_snapshot(get(), "tree"); }
};

// One press on one tree, with everything but the registry recorded.
struct Press {
  Press(HKEY root, bool keep_keys_open, const std::string& program)
      : registry(root, keep_keys_open) {
    toolkit.fields[Control::编辑框_程序路径] = program;
    toolkit.fields[Control::编辑框_后缀名] = kExtensions;
    toolkit.fields[Control::编辑框_文件类型] = "Kept Keys";
    toolkit.fields[Control::编辑框_关联名] = "Doc.Values";
    icon.replace("C:\\windows\\Temp\\Cache1.ico");
    run_association_command(services);
  }
  testkit::RecordingToolkit toolkit;
  Win32Registry registry;
  testkit::RecordingFiles files;
  testkit::RecordingShell shell;
  CachedIconPath icon;
  testkit::RecordingCaptureStep capture{icon, toolkit.events};
  testkit::RecordingRestore restore;
  AssociationServices services{toolkit, registry, files, shell, icon, capture, restore};
};

class KeptKeys : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(fill(one_by_one.get(), kTree));
    ASSERT_NO_FATAL_FAILURE(fill(kept_open.get(), kTree));
  }

  ScratchTree one_by_one, kept_open;
};

TEST_P(KeptKeys, LeaveTheEndStateAndOutcomeOfTheOperationsOneByOne) {
  ASSERT_EQ(one_by_one.snapshot(), kept_open.snapshot());
  const testkit::RegistrySnapshot before = one_by_one.snapshot();

  const Press slow(one_by_one.get(), false, GetParam());
  const Press fast(kept_open.get(), true, GetParam());

  EXPECT_EQ(one_by_one.snapshot(), kept_open.snapshot());
  EXPECT_EQ(slow.toolkit.events, fast.toolkit.events);
  // The press did change the tree: the comparison is of two real outcomes.
  EXPECT_FALSE(testkit::snapshot_differences(before, kept_open.snapshot()).empty());
}

INSTANTIATE_TEST_SUITE_P(Presses, KeptKeys,
                         ::testing::Values("",  // the removal
                                           "C:\\Apps\\kept.exe"));

// The removal's own answers on the tree, so that the comparison above is of the cases meant.
TEST(KeptKeysTree, RemovalMeetsEveryCase) {
  const ScratchTree tree;
  ASSERT_NO_FATAL_FAILURE(fill(tree.get(), kTree));
  const Press press(tree.get(), true, "");
  const testkit::RegistrySnapshot after = tree.snapshot();
  auto has = [&](const std::string& key) { return after.count("tree\\" + key) > 0; };
  EXPECT_FALSE(has("Doc.Full"));
  EXPECT_TRUE(has("Doc.Verbs\\Shell\\Edit\\Command"));
  EXPECT_FALSE(has("Doc.Verbs\\Shell\\Open"));
  EXPECT_TRUE(has("Doc.Values\\Shell\\Open\\Command"));  // only the values named like it went
  EXPECT_EQ(after.at("tree\\Doc.Values").count("DefaultIcon"), 0u);
  EXPECT_FALSE(has("Doc.Shared"));
  EXPECT_TRUE(has("Doc.Deep\\DefaultIcon\\More"));
  EXPECT_FALSE(has("App\\Doc"));
  EXPECT_TRUE(has("App"));
  // .first's class was the key .second, deleted before .second's own turn: the class .second
  // pointed at stays, and .second comes back emptied.
  EXPECT_TRUE(has("Doc.Second\\Shell\\Open\\Command"));
  EXPECT_EQ(after.at("tree\\.second").at("").data, testkit::text_bytes(""));
  EXPECT_EQ(after.at("tree\\.full").at("").data, testkit::text_bytes(""));
  EXPECT_EQ(after.at("tree\\.loop\\Shell").at("").data, testkit::text_bytes(""));
  EXPECT_EQ(press.toolkit.statuses.back(), "取消关联成功");
}

}  // namespace
}  // namespace hemu
