// A long session with the real program: a seeded mix of over a thousand user actions (browsing
// through the open-file dialog, cancelling it, associating, removing, pressing with no
// extension), each checked as it ends. Afterwards the process holds what it held after a
// warm-up, within a small constant, and the classes root differs only by the entries that the
// presses named.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "dialog_driver.h"
#include "process_counts.h"
#include "program_driver.h"
#include "program_texts.h"
#include "registry_scratch.h"
#include "registry_snapshot.h"
#include "scratch_files.h"

namespace hemu::testkit {
namespace {

// No command shows this, so a status still reading it after a press was not touched.
constexpr char kMark[] = "长期使用测试标记";

// Wine 8's open-file dialog leaves one key of its own open for every confirmed choice; those
// are counted apart, as the program never sees them.
constexpr char kDialogMruKey[] = "\\ComDlg32\\LastVisitedMRU";

constexpr int kActions = 1000;
constexpr std::uint32_t kSeed = 20240611;

// The run waits thousands of times; it looks more often than other tests do.
constexpr Milliseconds kPoll = 4;

// Growth allowed between the warm-up and the end: a handful of objects that caches may still
// take, far below one per action of any kind.
constexpr long kHandleSlack = 10;
constexpr long kGdiSlack = 10;
constexpr long kUserSlack = 2;
constexpr SIZE_T kMemorySlack = 2 << 20;

bool poll_until(const std::function<bool()>& ready) {
  return wait_until(ready, seconds(15), kPoll);
}

// A 16 x 16, 32-bit icon file.
Bytes icon_file_bytes() {
  Bytes bytes;
  auto u16 = [&](unsigned value) {
    bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
  };
  auto u32 = [&](unsigned value) {
    u16(value & 0xFFFF);
    u16(value >> 16);
  };
  constexpr unsigned kSide = 16, kColour = kSide * kSide * 4, kMask = kSide * 4;
  u16(0), u16(1), u16(1);
  bytes.push_back(kSide), bytes.push_back(kSide), u16(0);
  u16(1), u16(32), u32(40 + kColour + kMask), u32(22);
  u32(40), u32(kSide), u32(2 * kSide), u16(1), u16(32), u32(0), u32(kColour + kMask);
  u32(0), u32(0), u32(0), u32(0);
  for (unsigned i = 0; i < kSide * kSide; ++i)
    u32(0xFF000000u | (i * 0x010307u & 0xFFFFFFu));
  bytes.insert(bytes.end(), kMask, 0);
  return bytes;
}

struct Fixture {
  std::string path;
  bool has_icon;
};

enum class Kind { program_browse, icon_browse, cancelled_browse, associate, remove, no_extension };
constexpr int kKinds = 6;
const char* const kKindNames[kKinds] = {"program browse", "icon browse", "cancelled browse",
                                        "associate",      "remove",      "no extension"};

// What the program should show and hold, kept beside it.
struct Model {
  std::string program_field, icon_field, extension_field;
  // Whether the cached icon path names a file. An extraction that writes nothing leaves it
  // unknown: cache names repeat, so its fresh name may be that of an older cache file.
  enum class Icon { missing, present, unknown } icon = Icon::missing;
  // Whether the cached icon path has a value: a browse or a press captured an icon, and from
  // which file.
  bool captured = false;
  std::string captured_from;
  std::map<std::string, std::string> extension_class;  // every extension key the run made
  std::set<std::string> live_classes;
  std::set<std::string> all_classes;
  std::set<std::string> stored_copies;
};

class LongUse : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fixture_folder_made_.ok());
    const std::string text = "plain text, no icon\r\n";
    ASSERT_TRUE(
        write_bytes(fixture_files_.add(fixture_folder_ + "picture.ico"), icon_file_bytes()));
    ASSERT_TRUE(write_bytes(fixture_files_.add(fixture_folder_ + "notes.txt"),
                            Bytes(text.begin(), text.end())));
    fixtures_ = {{windows_folder() + "notepad.exe", true},
                 {windows_folder() + "system32\\shell32.dll", true},
                 {fixture_folder_ + "picture.ico", true},
                 {fixture_folder_ + "notes.txt", false}};
    stored_copies_before_ = file_names(store_folder(), "*");
    stem_ = scratch_name("hemulong") + "x";
  }

  void TearDown() override {
    program_.reset();
    clean_up();
  }

  // Deletes every key and stored copy the run made. The cache files and the fixture files go
  // with their guards, after the program.
  void clean_up() {
    for (const auto& [extension, cls] : model_.extension_class)
      delete_tree("." + extension);
    for (const std::string& cls : model_.all_classes)
      delete_tree(cls);
    for (const std::string& copy : model_.stored_copies)
      DeleteFileA(copy.c_str());
  }

  std::string new_extension() { return stem_ + std::to_string(++names_made_); }

  void mark() { ASSERT_TRUE(program_->mark_status(kMark)); }

  void expect_status(const std::string& expected) {
    std::string status;
    EXPECT_TRUE(poll_until([&] { return (status = program_->status()) == expected; }))
        << "status " << status << ", expected " << expected;
  }

  void browse(bool program_button, const Fixture& fixture) {
    const bool extracts = !program_button || model_.icon_field.empty();
    mark();
    ASSERT_TRUE(
        testkit::browse(*program_, program_button ? 按钮1 : 按钮2, Answer::kConfirm, fixture.path));
    (program_button ? model_.program_field : model_.icon_field) = fixture.path;
    expect_status(extracts ? kWaiting : kMark);
    if (extracts) {
      model_.icon = fixture.has_icon ? Model::Icon::present : Model::Icon::unknown;
      model_.captured = true;
      model_.captured_from = fixture.path;
    }
  }

  void cancelled_browse(bool program_button) {
    mark();
    ASSERT_TRUE(testkit::browse(*program_, program_button ? 按钮1 : 按钮2, Answer::kCancel));
    expect_status(kMark);
    EXPECT_EQ(program_->field(编辑框_程序路径), model_.program_field);
    EXPECT_EQ(program_->field(编辑框_图标路径), model_.icon_field);
  }

  bool has_icon(const std::string& path) const {
    for (const Fixture& fixture : fixtures_)
      if (fixture.path == path)
        return fixture.has_icon;
    return false;
  }

  void set_extension_field(const std::string& text) {
    program_->set_field(编辑框_后缀名, text);
    model_.extension_field = text;
  }

  void associate(std::mt19937& random) {
    if (model_.program_field.empty()) {
      model_.program_field = fixtures_[0].path;
      program_->set_field(编辑框_程序路径, model_.program_field);
    }
    std::vector<std::string> extensions;
    const int count = 1 + static_cast<int>(random() % 3);
    std::string text;
    for (int i = 0; i < count; ++i) {
      extensions.push_back(new_extension());
      text += (i ? "|" : "") + extensions.back();
    }
    // Now and then the association name is left empty: the extension text names the class.
    const bool named = random() % 5 != 0;
    const std::string name = named ? "HemuLongUse" + stem_ + std::to_string(++names_made_) : "";
    const std::string cls = named ? name : text;
    const std::string description = random() % 2 ? "长期使用文档" : "";
    set_extension_field(text);
    program_->set_field(编辑框_文件类型, description);
    program_->set_field(编辑框_关联名, name);
    mark();
    program_->click(按钮3);

    // The icon comes from the file the fields name, the icon path or else the program: the
    // last capture when it came from that file, else the press captures from it first.
    const std::string& source =
        model_.icon_field.empty() ? model_.program_field : model_.icon_field;
    if (!model_.captured || model_.captured_from != source) {
      model_.icon = has_icon(source) ? Model::Icon::present : Model::Icon::unknown;
      model_.captured = true;
      model_.captured_from = source;
    }
    bool copy_fails = model_.icon == Model::Icon::missing;
    if (model_.icon == Model::Icon::unknown) {
      // Either outcome is right here; what the program shows tells which one came.
      HWND box = nullptr;
      EXPECT_TRUE(poll_until([&] {
        return (box = program_->find_dialog(kCaption)) != nullptr ||
               program_->status() == kAssociated;
      }));
      copy_fails = box != nullptr;
      ++(copy_fails ? unknown_icon_missing_ : unknown_icon_present_);
    }
    if (copy_fails) {
      ASSERT_TRUE(answer_box(*program_, kCopyFailedBox));
      expect_status(kCopyFailedStatus);
      EXPECT_FALSE(key_exists(cls));
      for (const std::string& extension : extensions)
        EXPECT_EQ(key_exists("." + extension), model_.extension_class.count(extension) == 1);
      model_.icon = Model::Icon::missing;
      return;
    }
    model_.icon = Model::Icon::present;
    expect_status(kAssociated);
    model_.all_classes.insert(cls);
    model_.live_classes.insert(cls);
    for (const std::string& extension : extensions) {
      model_.extension_class[extension] = cls;
      EXPECT_EQ(text_value("." + extension), cls);
    }
    EXPECT_EQ(text_value(cls), description);
    EXPECT_EQ(raw_value(cls, "EditFlags"), (RegistryValue{REG_DWORD, {2, 0, 0, 0}}));
    EXPECT_EQ(text_value(cls + "\\Shell\\Open\\Command"),
              "\"" + model_.program_field + "\" \"%1\"");
    const std::string icon = text_value(cls + "\\DefaultIcon");
    const std::string store = store_folder();
    ASSERT_EQ(icon.compare(0, store.size(), store), 0) << icon;
    ASSERT_GT(icon.size(), 2u);
    ASSERT_EQ(icon.substr(icon.size() - 2), ",0");
    const std::string copy = icon.substr(0, icon.size() - 2);
    const std::string copy_name = copy.substr(store.size());
    if (!stored_copies_before_.count(copy_name))
      model_.stored_copies.insert(copy);
    // The stored copy is the cache file of the same name, byte for byte, and an icon file.
    const Bytes bytes = read_bytes(copy);
    EXPECT_EQ(bytes, read_bytes(cache_folder() + copy_name)) << copy;
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + std::min<std::size_t>(bytes.size(), 4)),
              (Bytes{0, 0, 1, 0}))
        << copy;
  }

  bool deletes_a_shared_class(const std::vector<std::string>& listed) const {
    for (const std::string& extension : listed) {
      const auto entry = model_.extension_class.find(extension);
      if (entry == model_.extension_class.end() || entry->second.empty() ||
          !model_.live_classes.count(entry->second))
        continue;
      for (const auto& [other, cls] : model_.extension_class) {
        if (cls == entry->second && std::find(listed.begin(), listed.end(), other) == listed.end())
          return true;
      }
    }
    return false;
  }

  void remove(std::mt19937& random) {
    std::vector<std::string> associated;
    for (const auto& [extension, cls] : model_.extension_class)
      if (!cls.empty())
        associated.push_back(extension);
    std::vector<std::string> extensions;
    if (!associated.empty())
      extensions.push_back(associated[random() % associated.size()]);
    if (associated.size() > 1 && random() % 3 == 0)
      extensions.push_back(associated[random() % associated.size()]);
    // An extension never associated gets an empty default, like any other.
    if (extensions.empty() || random() % 6 == 0)
      extensions.push_back(new_extension());
    std::string text;
    for (const std::string& extension : extensions)
      text += (text.empty() ? "" : "|") + extension;

    program_->set_field(编辑框_程序路径, "");
    model_.program_field.clear();
    set_extension_field(text);
    mark();
    program_->click(按钮3);
    // A class that is there and that extensions outside the list also point at is asked about
    // first; the run goes on.
    if (deletes_a_shared_class(extensions)) {
      HWND box = program_->wait_for_dialog(kCaption);
      ASSERT_NE(box, nullptr) << "no question about a shared class";
      const std::string question = DrivenProgram::message_box_text(box);
      EXPECT_EQ(question.substr(question.size() - std::string(kQuestionEnd).size()), kQuestionEnd);
      DrivenProgram::dismiss(box, IDYES);
      ASSERT_TRUE(program_->wait_until_gone(box));
    }
    expect_status(kRemoved);
    for (const std::string& extension : extensions) {
      std::string& cls = model_.extension_class[extension];
      if (!cls.empty())
        model_.live_classes.erase(cls);
      cls.clear();
      EXPECT_EQ(text_value("." + extension), "");
    }
    for (const std::string& cls : model_.all_classes)
      EXPECT_EQ(key_exists(cls), model_.live_classes.count(cls) == 1) << cls;
  }

  void no_extension() {
    set_extension_field("");
    mark();
    program_->click(按钮3);
    ASSERT_TRUE(answer_box(*program_, kNoExtensionBox));
    expect_status(kMark);
  }

  void run(Kind kind, std::mt19937& random) {
    ++kind_counts_[static_cast<int>(kind)];
    switch (kind) {
      case Kind::program_browse: {
        // A user who clears the icon field first has the program's own icon captured.
        if (random() % 2 && !model_.icon_field.empty()) {
          program_->set_field(编辑框_图标路径, "");
          model_.icon_field.clear();
        }
        browse(true, fixtures_[random() % fixtures_.size()]);
        break;
      }
      case Kind::icon_browse:
        browse(false, fixtures_[random() % fixtures_.size()]);
        break;
      case Kind::cancelled_browse:
        cancelled_browse(random() % 2 == 0);
        break;
      case Kind::associate:
        associate(random);
        break;
      case Kind::remove:
        remove(random);
        break;
      case Kind::no_extension:
        no_extension();
        break;
    }
  }

  // The registry lines the run's entries account for, as classes_differences() writes them.
  std::set<std::string> expected_differences() const {
    std::set<std::string> lines;
    auto add_key = [&](const std::string& key, std::initializer_list<const char*> values) {
      lines.insert("+HKCR\\" + key);
      for (const char* value : values)
        lines.insert("+HKCR\\" + key + "|" + value);
    };
    for (const auto& [extension, cls] : model_.extension_class)
      add_key("." + extension, {""});
    for (const std::string& cls : model_.live_classes) {
      add_key(cls, {"", "EditFlags"});
      add_key(cls + "\\Shell", {});
      add_key(cls + "\\Shell\\Open", {});
      add_key(cls + "\\Shell\\Open\\Command", {""});
      add_key(cls + "\\DefaultIcon", {""});
    }
    return lines;
  }

  ProcessCounts counts() const {
    return take_counts(program_->process(), program_->process_id(), kDialogMruKey);
  }

  // The guards go after the program: the cache files of the run, the fixture files and their
  // folder.
  NewCacheFiles cache_files_;
  const std::string fixture_folder_ = cache_folder() + scratch_name("HemuLongUse") + "\\";
  FolderPresent fixture_folder_made_{fixture_folder_};
  ScratchFiles fixture_files_;
  std::unique_ptr<DrivenProgram> program_;
  Model model_;
  std::vector<Fixture> fixtures_;
  std::string stem_;
  std::set<std::string> stored_copies_before_;
  int names_made_ = 0;
  int unknown_icon_missing_ = 0, unknown_icon_present_ = 0;
  int kind_counts_[kKinds] = {};
};

TEST_F(LongUse, AThousandMixedActionsLeaveNoTrace) {
  const ULONGLONG started = GetTickCount64();
  const RegistrySnapshot before = take_classes_snapshot();
  program_ = std::make_unique<DrivenProgram>(HEMU_PROGRAM_FILE);
  ASSERT_TRUE(program_->started()) << "the program's window did not show";
  ASSERT_TRUE(program_->ready()) << "the window has " << program_->controls().size() << " controls";
  program_->set_poll_interval(kPoll);
  ASSERT_TRUE(poll_until([&] { return program_->status() == kWaiting; }));
  const ProcessCounts at_start = counts();
  std::printf("after start:   %s\n", describe(at_start).c_str());

  // Warm-up: every kind of action a few times, as first use loads libraries and fills caches.
  std::mt19937 warm_random(1);
  const Kind warm_up[] = {Kind::no_extension,     Kind::associate,    Kind::program_browse,
                          Kind::associate,        Kind::remove,       Kind::icon_browse,
                          Kind::cancelled_browse, Kind::associate,    Kind::remove,
                          Kind::cancelled_browse, Kind::icon_browse,  Kind::program_browse,
                          Kind::associate,        Kind::no_extension, Kind::remove};
  for (int round = 0; round < 2; ++round)
    for (Kind kind : warm_up) {
      run(kind, warm_random);
      ASSERT_FALSE(HasFatalFailure()) << "warm-up action " << kKindNames[static_cast<int>(kind)];
    }
  const int warm_up_actions = 2 * static_cast<int>(std::size(warm_up));
  const ProcessCounts after_warm_up = counts();
  std::printf("after warm-up: %s\n", describe(after_warm_up).c_str());

  // The mix, weighted towards the actions a user repeats most.
  const int weights[kKinds] = {18, 18, 10, 26, 16, 12};
  std::mt19937 random(kSeed);
  for (int action = 1; action <= kActions; ++action) {
    int pick = static_cast<int>(random() % 100), kind = 0;
    while (pick >= weights[kind])
      pick -= weights[kind++];
    run(static_cast<Kind>(kind), random);
    ASSERT_FALSE(HasFatalFailure()) << "action " << action << ": " << kKindNames[kind];
    if (::testing::Test::HasFailure())
      FAIL() << "stopped after action " << action << ": " << kKindNames[kind];
    if (action % 250 == 0)
      std::printf("after %4d:    %s\n", action, describe(counts()).c_str());
  }
  const ProcessCounts at_end = counts();
  std::printf("at the end:    %s\n", describe(at_end).c_str());
  std::printf("%d warm-up and %d mixed actions (seed %u):", warm_up_actions, kActions,
              static_cast<unsigned>(kSeed));
  for (int kind = 0; kind < kKinds; ++kind)
    std::printf(" %s %d%s", kKindNames[kind], kind_counts_[kind], kind + 1 < kKinds ? "," : "\n");

  std::printf(
      "associations after an extraction that wrote nothing: %d found no icon, %d found an older "
      "cache file of the same name\n",
      unknown_icon_missing_, unknown_icon_present_);

  for (const Count* count :
       {&at_end.handles, &at_end.gdi_objects, &at_end.user_objects, &after_warm_up.handles,
        &after_warm_up.gdi_objects, &after_warm_up.user_objects})
    ASSERT_GE(count->value, 0) << count->source << " gave nothing";
  ASSERT_GE(at_end.named_keys, 0);
  ASSERT_GE(after_warm_up.named_keys, 0);
  EXPECT_LE(at_end.handles.value - at_end.named_keys,
            after_warm_up.handles.value - after_warm_up.named_keys + kHandleSlack);
  EXPECT_LE(at_end.gdi_objects.value, after_warm_up.gdi_objects.value + kGdiSlack);
  EXPECT_LE(at_end.user_objects.value, after_warm_up.user_objects.value + kUserSlack);
  EXPECT_LE(at_end.private_bytes, after_warm_up.private_bytes + kMemorySlack);
  EXPECT_LE(at_end.working_set, after_warm_up.working_set + kMemorySlack);

  EXPECT_EQ(classes_differences(before, take_classes_snapshot()), expected_differences());

  // The program still ends as it should after the long session.
  PostMessageA(program_->window(), WM_CLOSE, 0, 0);
  DWORD exit_code = 12345;
  EXPECT_TRUE(program_->wait_for_exit(&exit_code));
  EXPECT_EQ(exit_code, 0u);

  clean_up();
  EXPECT_EQ(classes_differences(before, take_classes_snapshot()), std::set<std::string>{});
  std::printf("run time %.1f s\n", static_cast<double>(GetTickCount64() - started) / 1000);
}

}  // namespace
}  // namespace hemu::testkit
