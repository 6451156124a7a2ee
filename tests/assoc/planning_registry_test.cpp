// The engine's own steps run against planning registry items give the plan of what they touch,
// and change nothing; the plan a press hands to its restore point is that plan.
#include "assoc/planning_registry.h"

#include <gtest/gtest.h>

#include "assoc/association.h"
#include "recording_services.h"
#include "recording_toolkit.h"

namespace hemu {
namespace {

using Strings = std::vector<std::string>;

class PlanningRegistryTest : public ::testing::Test {
 protected:
  PlanningRegistryTest() {
    toolkit.fields[Control::编辑框_后缀名] = "txt|ini";
    toolkit.fields[Control::编辑框_文件类型] = "Text Document";
    icon.replace("C:\\WINDOWS\\Temp\\Cache4071010368.ico");
  }

  testkit::RecordingToolkit toolkit;
  testkit::RecordingRegistry registry;
  testkit::RecordingFiles files;
  testkit::RecordingShell shell;
  CachedIconPath icon;
  testkit::RecordingCaptureStep capture{icon, toolkit.events};
  testkit::RecordingRestore restore;
  AssociationServices services{toolkit, registry, files, shell, icon, capture, restore};
};

TEST_F(PlanningRegistryTest, AssociationPlansEveryKeyItWrites) {
  toolkit.fields[Control::编辑框_程序路径] = "C:\\Windows\\notepad.exe";
  toolkit.fields[Control::编辑框_关联名] = "Hemu.Doc";
  run_association_command(services);
  const std::vector<KeyToCapture> expected = {
      {"Hemu.Doc", false, {"", "EditFlags"}, {}},
      {"Hemu.Doc\\Shell", false, {}, {}},
      {"Hemu.Doc\\Shell\\Open", false, {}, {}},
      {"Hemu.Doc\\Shell\\Open\\Command", false, {""}, {}},
      {"Hemu.Doc\\DefaultIcon", false, {""}, {}},
      {".txt", false, {""}, {}},
      {".ini", false, {""}, {}},
  };
  ASSERT_EQ(restore.plans.size(), 1u);
  EXPECT_EQ(restore.plans[0].keys(), expected);
}

// The removal reads each extension's class through to the real items and plans its keys.
TEST_F(PlanningRegistryTest, RemovalPlansTheClassOfEachExtension) {
  toolkit.fields[Control::编辑框_程序路径] = "";
  registry.texts[".txt\\"] = "txtfile";
  run_association_command(services);
  const std::vector<KeyToCapture> expected = {
      {"txtfile", true, {}, {"DefaultIcon", "Shell"}},
      {"txtfile\\DefaultIcon", true, {}, {}},
      {"txtfile\\Shell", true, {}, {"Open"}},
      {"txtfile\\Shell\\Open", true, {}, {"Command"}},
      {"txtfile\\Shell\\Open\\Command", true, {}, {}},
      {".txt", false, {""}, {}},
      {".ini", false, {""}, {}},
  };
  ASSERT_EQ(restore.plans.size(), 1u);
  EXPECT_EQ(restore.plans[0].keys(), expected);
}

// Planning changes nothing: every write and deletion is only noted, reads go through.
TEST(PlanningRegistry, NotesWritesAndDeletionsAndReadsThrough) {
  testkit::RecordingRegistry registry;
  registry.texts[".txt\\"] = "txtfile";
  PlanningRegistry planning(registry);
  EXPECT_TRUE(planning.write_text(kClassesRoot, "Hemu.Doc\\", "x"));
  EXPECT_TRUE(planning.write_integer(kClassesRoot, "Hemu.Doc\\EditFlags", 2));
  EXPECT_EQ(planning.delete_item(kClassesRoot, "\\old\\DefaultIcon"), Deletion::deleted);
  EXPECT_EQ(planning.read_text(kClassesRoot, ".txt\\"), "txtfile");
  EXPECT_EQ(registry.calls, (Strings{"read_text .txt\\"}));
  EXPECT_EQ(planning.plan().keys().size(), 3u);  // Hemu.Doc, old, old\DefaultIcon
}

}  // namespace
}  // namespace hemu
