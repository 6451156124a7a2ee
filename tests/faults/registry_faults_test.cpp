// Registry faults under the real program: keys it may not write or delete, and extension
// defaults of other types than text. A key the program may not change is reported, with a box
// and then the status, once every other entry of the press has been tried; an extension default
// that is no text is no fault and names no class. Nothing beyond the entries the press names
// may change.
#include <gtest/gtest.h>

#include <memory>

#include "program_driver.h"
#include "program_texts.h"
#include "registry_denial.h"
#include "registry_scratch.h"
#include "registry_snapshot.h"
#include "scratch_files.h"

namespace hemu::testkit {
namespace {

using Lines = std::set<std::string>;

std::string notepad() {
  return windows_folder() + "notepad.exe";
}

class RegistryFaults : public ::testing::Test {
 protected:
  void start(const std::string& file, const std::string& arguments = "") {
    program = std::make_unique<DrivenProgram>(file, arguments);
    ASSERT_TRUE(program->ready()) << "the program's window did not show";
  }

  // Presses the associate button; the box that shows, or null once the status reads `settled`.
  HWND press(const std::string& settled) {
    program->click(按钮3);
    return program->wait_for_box_or_status(settled);
  }

  // Presses the associate button and answers the box the press must show, which comes before
  // the status that says the same.
  void expect_reported(const std::string& box_text, const std::string& status) {
    HWND box = press(status);
    ASSERT_NE(box, nullptr) << "the failure was not reported; status: " << program->status();
    EXPECT_EQ(program->text(box), kCaption);
    EXPECT_EQ(DrivenProgram::message_box_text(box), box_text);
    EXPECT_NE(program->status(), status) << "the status came before the box";
    DrivenProgram::dismiss(box);
    EXPECT_TRUE(wait_until([&] { return program->status() == status; })) << program->status();
    EXPECT_TRUE(program->answers());
  }

  // Both outlive the program and the denials.
  ScratchKeys keys;
  ScratchFiles files;
  std::unique_ptr<DrivenProgram> program;
};

TEST_F(RegistryFaults, AClassKeyItCannotWriteIsReportedAfterTheRestIsWritten) {
  const std::string class_name = keys.add(scratch_name("HemuFaultLocked"));
  const std::string extension = scratch_name("hemufaultlocked");
  keys.add("." + extension);
  put_raw_value(class_name, "", REG_SZ, text_bytes("Before"));

  // The stored copy is made from a file of the test's own, named in the cached icon path.
  const std::string icon_name = scratch_name("HemuFaultIcon") + ".ico";
  const std::string icon = files.add(cache_folder() + icon_name);
  files.add(store_folder() + icon_name);
  ASSERT_TRUE(write_bytes(icon, Bytes{0, 0, 1, 0, 0, 0}));
  // As after a browse of the program the test then types: the press uses that capture.
  ASSERT_NO_FATAL_FAILURE(
      start(HEMU_BOUND_PROGRAM_FILE, "--icon \"" + icon + "\" \"" + notepad() + "\""));

  // Only the key's own values are denied: Wine would let its subkeys be made anyway.
  const AccessDenied denial(class_name, KEY_SET_VALUE);
  ASSERT_TRUE(denial.set()) << "RegSetKeySecurity failed";
  if (!refused(class_name, KEY_SET_VALUE))
    GTEST_SKIP() << kIgnoredDenial;

  program->set_field(编辑框_程序路径, notepad());
  program->set_field(编辑框_后缀名, extension);
  program->set_field(编辑框_文件类型, "Locked Document");
  program->set_field(编辑框_关联名, class_name);
  const RegistrySnapshot before = take_classes_snapshot();
  ASSERT_NO_FATAL_FAILURE(expect_reported(kRegistryFailedBox, kRegistryFailed));

  // The class's description and edit flags could not be written; every entry after them was.
  const std::string root = "HKCR\\" + class_name;
  EXPECT_EQ(classes_differences(before, take_classes_snapshot()),
            (Lines{"+" + root + "\\DefaultIcon", "+" + root + "\\DefaultIcon|",
                   "+" + root + "\\Shell", "+" + root + "\\Shell\\Open",
                   "+" + root + "\\Shell\\Open\\Command", "+" + root + "\\Shell\\Open\\Command|",
                   "+HKCR\\." + extension, "+HKCR\\." + extension + "|"}));
  EXPECT_EQ(raw_value(class_name, ""), (RegistryValue{REG_SZ, text_bytes("Before")}));
  EXPECT_FALSE(raw_value(class_name, "EditFlags"));
  EXPECT_EQ(raw_value(class_name + "\\DefaultIcon", ""),
            (RegistryValue{REG_SZ, text_bytes(store_folder() + icon_name + ",0")}));
  EXPECT_EQ(raw_value("." + extension, ""), (RegistryValue{REG_SZ, text_bytes(class_name)}));
}

TEST_F(RegistryFaults, AClassKeyItCannotDeleteStaysAndIsReportedAfterTheRemovalWentOn) {
  const std::string class_name = keys.add(scratch_name("HemuFaultKept"));
  const std::string extension = scratch_name("hemufaultkept");
  keys.add("." + extension);
  put_raw_value("." + extension, "", REG_SZ, text_bytes(class_name));
  put_raw_value(class_name, "", REG_SZ, text_bytes("Kept Document"));
  put_raw_value(class_name + "\\Shell\\Open\\Command", "", REG_SZ, text_bytes("\"x.exe\" \"%1\""));
  put_raw_value(class_name + "\\DefaultIcon", "", REG_SZ, text_bytes("x.ico,0"));
  ASSERT_NO_FATAL_FAILURE(start(HEMU_PROGRAM_FILE));

  const AccessDenied denial(class_name + "\\DefaultIcon", DELETE);
  ASSERT_TRUE(denial.set()) << "RegSetKeySecurity failed";
  if (!refused(class_name + "\\DefaultIcon", DELETE))
    GTEST_SKIP() << kIgnoredDenial;

  program->set_field(编辑框_后缀名, extension);
  const RegistrySnapshot before = take_classes_snapshot();
  ASSERT_NO_FATAL_FAILURE(expect_reported(kRemovalFailedBox, kRemovalFailed));

  // The verb's keys go; the icon key stays, and with it the class key that holds it.
  const std::string root = "HKCR\\" + class_name;
  EXPECT_EQ(classes_differences(before, take_classes_snapshot()),
            (Lines{"-" + root + "\\Shell", "-" + root + "\\Shell\\Open",
                   "-" + root + "\\Shell\\Open\\Command", "~HKCR\\." + extension + "|"}));
  EXPECT_EQ(raw_value("." + extension, ""), (RegistryValue{REG_SZ, text_bytes("")}));
}

TEST_F(RegistryFaults, AnExtensionItCannotWriteKeepsItsDefaultAndIsReportedAfterTheRest) {
  struct Listed {
    std::string extension, class_name;
  };
  std::vector<Listed> listed(2);
  for (Listed& entry : listed) {
    entry.extension = keys.add("." + scratch_name("hemufaultstuck")).substr(1);
    entry.class_name = keys.add(scratch_name("HemuFaultStuck"));
    put_raw_value("." + entry.extension, "", REG_SZ, text_bytes(entry.class_name));
    put_raw_value(entry.class_name + "\\Shell\\Open\\Command", "", REG_SZ, text_bytes("x.exe"));
  }
  ASSERT_NO_FATAL_FAILURE(start(HEMU_PROGRAM_FILE));

  const AccessDenied denial("." + listed[0].extension, KEY_SET_VALUE);
  ASSERT_TRUE(denial.set()) << "RegSetKeySecurity failed";
  if (!refused("." + listed[0].extension, KEY_SET_VALUE))
    GTEST_SKIP() << kIgnoredDenial;

  program->set_field(编辑框_后缀名, listed[0].extension + "|" + listed[1].extension);
  const RegistrySnapshot before = take_classes_snapshot();
  ASSERT_NO_FATAL_FAILURE(expect_reported(kRemovalFailedBox, kRemovalFailed));

  // Both classes go; the first extension keeps its default, the one after it is emptied.
  Lines expected{"~HKCR\\." + listed[1].extension + "|"};
  for (const Listed& entry : listed)
    for (const char* key : {"", "\\Shell", "\\Shell\\Open", "\\Shell\\Open\\Command"})
      expected.insert("-HKCR\\" + entry.class_name + key);
  EXPECT_EQ(classes_differences(before, take_classes_snapshot()), expected);
  EXPECT_EQ(raw_value("." + listed[0].extension, ""),
            (RegistryValue{REG_SZ, text_bytes(listed[0].class_name)}));
}

struct OddDefault {
  const char* what;
  DWORD type;
  // The value's data, made from the name of a decoy class that a read taking the data for text
  // would find and delete.
  std::vector<BYTE> (*data)(const std::string& decoy);
  bool has_decoy;
};

std::vector<BYTE> multi_text(const std::string& decoy) {
  std::vector<BYTE> data = text_bytes(decoy);
  data.push_back(0);
  return data;
}

std::vector<BYTE> undefined_variable(const std::string&) {
  return text_bytes("%HEMU_FAULTS_UNDEFINED_VARIABLE%");
}

// A number whose bytes read "HfD" and a NUL.
std::vector<BYTE> dword_text(const std::string&) {
  return {'H', 'f', 'D', 0};
}

const OddDefault kOddDefaults[] = {
    {"REG_DWORD", REG_DWORD, dword_text, true},
    {"REG_BINARY", REG_BINARY, text_bytes, true},
    {"REG_MULTI_SZ", REG_MULTI_SZ, multi_text, true},
    {"REG_NONE", REG_NONE, text_bytes, true},
    // Expands to itself: it names a class that does not exist, so nothing is deleted.
    {"REG_EXPAND_SZ", REG_EXPAND_SZ, undefined_variable, false},
};

TEST_F(RegistryFaults, ExtensionDefaultsThatAreNoTextNameNoClassAndBecomeEmptyText) {
  std::string extension_list;
  std::vector<std::string> extensions;
  for (const OddDefault& odd : kOddDefaults) {
    const std::string extension = scratch_name("hemufaultodd");
    keys.add("." + extension);
    std::string decoy = scratch_name("HemuFaultDecoy");
    if (odd.type == REG_DWORD)
      decoy = "HfD";
    if (odd.has_decoy) {
      keys.add(decoy);
      put_raw_value(decoy + "\\Shell\\Open\\Command", "", REG_SZ, text_bytes("x.exe"));
      put_raw_value(decoy + "\\DefaultIcon", "", REG_SZ, text_bytes("x.ico,0"));
    }
    put_raw_value("." + extension, "", odd.type, odd.data(decoy));
    ASSERT_TRUE(raw_value("." + extension, "")) << odd.what;
    extensions.push_back(extension);
    extension_list += (extension_list.empty() ? "" : "|") + extension;
  }
  ASSERT_NO_FATAL_FAILURE(start(HEMU_PROGRAM_FILE));

  program->set_field(编辑框_后缀名, extension_list);
  const RegistrySnapshot before = take_classes_snapshot();
  EXPECT_EQ(press(kRemoved), nullptr) << "a default that is no text was reported";
  EXPECT_EQ(program->status(), kRemoved);
  EXPECT_TRUE(program->answers());

  Lines expected;
  for (std::size_t i = 0; i < extensions.size(); ++i) {
    SCOPED_TRACE(kOddDefaults[i].what);
    expected.insert("~HKCR\\." + extensions[i] + "|");
    EXPECT_EQ(raw_value("." + extensions[i], ""), (RegistryValue{REG_SZ, text_bytes("")}));
  }
  EXPECT_EQ(classes_differences(before, take_classes_snapshot()), expected);
}

}  // namespace
}  // namespace hemu::testkit
