// A long session with the real program: a seeded mix of over a thousand user actions (browsing
// through the open-file dialog, cancelling it, associating, removing, pressing with no
// extension), each checked as it ends. Afterwards the process holds what it held after a
// warm-up, within a small constant, and the classes root differs only by the entries that the
// presses named.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "process_counts.h"
#include "program_session.h"
#include "registry_scratch.h"
#include "registry_snapshot.h"

namespace hemu::testkit {
namespace {

constexpr char kCaption[] = "禾木文件关联修改器 v1.0";
constexpr char kProgramDialog[] = "请选择关联主程序:";
constexpr char kIconDialog[] = "请选择图标路径:";
constexpr char kWaiting[] = "等待用户输入";
constexpr char kAssociated[] = "文件关联完毕";
constexpr char kRemoved[] = "取消关联成功";
constexpr char kCopyFailedStatus[] = "保存关联图标失败";
constexpr char kCopyFailedBox[] = "保存关联图标失败！请检查程序是否拥有相关权限";
constexpr char kNoExtensionBox[] = "你还没有填写后缀名";
// No command shows this, so a status still reading it after a press was not touched.
constexpr char kMark[] = "长期使用测试标记";

// Wine 8's open-file dialog leaves one key of its own open for every confirmed choice; those
// are counted apart, as the program never sees them.
constexpr char kDialogMruKey[] = "\\ComDlg32\\LastVisitedMRU";

constexpr int kActions = 1000;
constexpr std::uint32_t kSeed = 20240611;

// Growth allowed between the warm-up and the end: a handful of objects that caches may still
// take, far below one per action of any kind.
constexpr long kHandleSlack = 10;
constexpr long kGdiSlack = 10;
constexpr long kUserSlack = 2;
constexpr SIZE_T kMemorySlack = 2 << 20;

std::string windows_folder() {
  char path[MAX_PATH] = "";
  const UINT length = GetWindowsDirectoryA(path, MAX_PATH);
  std::string folder(path, length);
  if (folder.empty() || folder.back() != '\\')
    folder += '\\';
  return folder;
}

// A 16 x 16, 32-bit icon file.
std::string icon_file_bytes() {
  std::string bytes;
  auto u16 = [&](unsigned value) {
    bytes += static_cast<char>(value & 0xFF);
    bytes += static_cast<char>((value >> 8) & 0xFF);
  };
  auto u32 = [&](unsigned value) {
    u16(value & 0xFFFF);
    u16(value >> 16);
  };
  constexpr unsigned kSide = 16, kColour = kSide * kSide * 4, kMask = kSide * 4;
  u16(0), u16(1), u16(1);
  bytes += static_cast<char>(kSide), bytes += static_cast<char>(kSide), u16(0);
  u16(1), u16(32), u32(40 + kColour + kMask), u32(22);
  u32(40), u32(kSide), u32(2 * kSide), u16(1), u16(32), u32(0), u32(kColour + kMask);
  u32(0), u32(0), u32(0), u32(0);
  for (unsigned i = 0; i < kSide * kSide; ++i)
    u32(0xFF000000u | (i * 0x010307u & 0xFFFFFFu));
  bytes.append(kMask, '\0');
  return bytes;
}

bool write_file(const std::string& path, const std::string& bytes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return false;
  DWORD written = 0;
  const bool ok =
      WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
      written == bytes.size();
  CloseHandle(file);
  return ok;
}

std::string read_file(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return {};
  std::string bytes(GetFileSize(file, nullptr), '\0');
  DWORD read = 0;
  if (!ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr))
    read = 0;
  bytes.resize(read);
  CloseHandle(file);
  return bytes;
}

std::set<std::string> files_matching(const std::string& pattern) {
  std::set<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE)
    return names;
  do {
    names.insert(found.cFileName);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

std::string text_value(const std::string& key, const std::string& name = "") {
  const auto value = raw_value(key, name);
  if (!value)
    return "<missing>";
  if (value->type != REG_SZ)
    return "<type " + std::to_string(value->type) + ">";
  return std::string(reinterpret_cast<const char*>(value->data.data()));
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
  // Whether the cached icon path has a value: a browse or a press captured an icon.
  bool captured = false;
  std::map<std::string, std::string> extension_class;  // every extension key the run made
  std::set<std::string> live_classes;
  std::set<std::string> all_classes;
  std::set<std::string> stored_copies;
};

// With no window manager on the display, Wine waits two seconds for one to withdraw every
// closing dialog. Marking the program's windows as not managed, for this program only and for
// this test's run, takes that wait away; nothing else about the windows changes.
class UnmanagedWindows {
 public:
  explicit UnmanagedWindows(const std::string& program_file)
      : key_path_("Software\\Wine\\AppDefaults\\" +
                  program_file.substr(program_file.find_last_of("/\\") + 1) + "\\X11 Driver") {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, key_path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                        nullptr, &key, &disposition_) != ERROR_SUCCESS)
      return;
    char old[16] = "";
    DWORD size = sizeof(old);
    had_value_ = RegQueryValueExA(key, "Managed", nullptr, nullptr, reinterpret_cast<BYTE*>(old),
                                  &size) == ERROR_SUCCESS;
    old_value_.assign(old, had_value_ && size ? size - 1 : 0);
    RegSetValueExA(key, "Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>("N"), 2);
    RegCloseKey(key);
  }
  ~UnmanagedWindows() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key_path_.c_str(), 0, KEY_ALL_ACCESS, &key) !=
        ERROR_SUCCESS)
      return;
    if (had_value_)
      RegSetValueExA(key, "Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>(old_value_.c_str()),
                     static_cast<DWORD>(old_value_.size() + 1));
    else
      RegDeleteValueA(key, "Managed");
    RegCloseKey(key);
    if (disposition_ == REG_CREATED_NEW_KEY) {
      // Back to what was there: the program's key goes too when this made it and it is empty.
      RegDeleteKeyA(HKEY_CURRENT_USER, key_path_.c_str());
      RegDeleteKeyA(HKEY_CURRENT_USER, key_path_.substr(0, key_path_.rfind('\\')).c_str());
    }
  }

 private:
  std::string key_path_;
  DWORD disposition_ = 0;
  bool had_value_ = false;
  std::string old_value_;
};

class LongUse : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string temp = windows_folder() + "Temp\\";
    fixture_folder_ = temp + "HemuLongUse" + std::to_string(GetCurrentProcessId()) + "\\";
    CreateDirectoryA(fixture_folder_.c_str(), nullptr);
    ASSERT_TRUE(write_file(fixture_folder_ + "picture.ico", icon_file_bytes()));
    ASSERT_TRUE(write_file(fixture_folder_ + "notes.txt", "plain text, no icon\r\n"));
    fixtures_ = {{windows_folder() + "notepad.exe", true},
                 {windows_folder() + "system32\\shell32.dll", true},
                 {fixture_folder_ + "picture.ico", true},
                 {fixture_folder_ + "notes.txt", false}};
    cache_files_before_ = files_matching(temp + "Cache*.ico");
    stored_copies_before_ = files_matching(windows_folder() + "QVFileRel\\*");
    // Process ids repeat between runs under Wine; the tick count keeps a run's names its own.
    stem_ = "hemulong" + std::to_string(GetCurrentProcessId()) + "t" +
            std::to_string(GetTickCount()) + "x";
  }

  void TearDown() override { clean_up(); }

  // Deletes every key, stored copy, cache file and fixture the run made.
  void clean_up() {
    for (const auto& [extension, cls] : model_.extension_class)
      delete_tree("." + extension);
    for (const std::string& cls : model_.all_classes)
      delete_tree(cls);
    for (const std::string& copy : model_.stored_copies)
      DeleteFileA(copy.c_str());
    const std::string temp = windows_folder() + "Temp\\";
    for (const std::string& name : files_matching(temp + "Cache*.ico"))
      if (!cache_files_before_.count(name))
        DeleteFileA((temp + name).c_str());
    for (const char* name : {"picture.ico", "notes.txt"})
      DeleteFileA((fixture_folder_ + name).c_str());
    RemoveDirectoryA(fixture_folder_.c_str());
  }

  std::string new_extension() { return stem_ + std::to_string(++names_made_); }

  void mark() { ASSERT_TRUE(session_->mark_status(kMark)); }

  void expect_status(const std::string& expected) {
    std::string status;
    EXPECT_TRUE(poll_until([&] { return (status = session_->status()) == expected; }))
        << "status " << status << ", expected " << expected;
  }

  // Waits for the box, checks it and presses its OK.
  void answer_box(const std::string& text) {
    HWND box = session_->wait_for_dialog(kCaption);
    ASSERT_NE(box, nullptr) << "no box saying " << text;
    EXPECT_EQ(DrivenProgram::message_box_text(box), text);
    DrivenProgram::dismiss(box);
    ASSERT_TRUE(session_->wait_until_gone(box));
  }

  void browse(bool program_button, const Fixture& fixture) {
    const bool extracts = !program_button || model_.icon_field.empty();
    mark();
    session_->click(program_button ? Child::按钮1 : Child::按钮2);
    HWND dialog = session_->wait_for_dialog(program_button ? kProgramDialog : kIconDialog);
    ASSERT_NE(dialog, nullptr) << "the open-file dialog did not show";
    ProgramSession::choose_file(dialog, fixture.path);
    ASSERT_TRUE(session_->wait_until_gone(dialog));
    const Child field = program_button ? Child::编辑框_程序路径 : Child::编辑框_图标路径;
    ASSERT_TRUE(poll_until([&] { return session_->field(field) == fixture.path; }))
        << session_->field(field);
    (program_button ? model_.program_field : model_.icon_field) = fixture.path;
    expect_status(extracts ? kWaiting : kMark);
    if (extracts) {
      model_.icon = fixture.has_icon ? Model::Icon::present : Model::Icon::unknown;
      model_.captured = true;
    }
  }

  void cancelled_browse(bool program_button) {
    mark();
    session_->click(program_button ? Child::按钮1 : Child::按钮2);
    HWND dialog = session_->wait_for_dialog(program_button ? kProgramDialog : kIconDialog);
    ASSERT_NE(dialog, nullptr) << "the open-file dialog did not show";
    ProgramSession::cancel(dialog);
    ASSERT_TRUE(session_->wait_until_gone(dialog));
    expect_status(kMark);
    EXPECT_EQ(session_->field(Child::编辑框_程序路径), model_.program_field);
    EXPECT_EQ(session_->field(Child::编辑框_图标路径), model_.icon_field);
  }

  bool has_icon(const std::string& path) const {
    for (const Fixture& fixture : fixtures_)
      if (fixture.path == path)
        return fixture.has_icon;
    return false;
  }

  void set_extension_field(const std::string& text) {
    session_->set_field(Child::编辑框_后缀名, text);
    model_.extension_field = text;
  }

  void associate(std::mt19937& random) {
    if (model_.program_field.empty()) {
      model_.program_field = fixtures_[0].path;
      session_->set_field(Child::编辑框_程序路径, model_.program_field);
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
    session_->set_field(Child::编辑框_文件类型, description);
    session_->set_field(Child::编辑框_关联名, name);
    mark();
    session_->click(Child::按钮3);

    // Before any capture the press captures itself, from the icon path or else the program.
    if (!model_.captured) {
      const std::string& source =
          model_.icon_field.empty() ? model_.program_field : model_.icon_field;
      model_.icon = has_icon(source) ? Model::Icon::present : Model::Icon::unknown;
      model_.captured = true;
    }
    bool copy_fails = model_.icon == Model::Icon::missing;
    if (model_.icon == Model::Icon::unknown) {
      // Either outcome is right here; what the program shows tells which one came.
      HWND box = nullptr;
      EXPECT_TRUE(poll_until([&] {
        return (box = session_->find_dialog(kCaption)) != nullptr ||
               session_->status() == kAssociated;
      }));
      copy_fails = box != nullptr;
      ++(copy_fails ? unknown_icon_missing_ : unknown_icon_present_);
    }
    if (copy_fails) {
      answer_box(kCopyFailedBox);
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
    const std::string store = windows_folder() + "QVFileRel\\";
    ASSERT_EQ(icon.compare(0, store.size(), store), 0) << icon;
    ASSERT_GT(icon.size(), 2u);
    ASSERT_EQ(icon.substr(icon.size() - 2), ",0");
    const std::string copy = icon.substr(0, icon.size() - 2);
    const std::string copy_name = copy.substr(store.size());
    if (!stored_copies_before_.count(copy_name))
      model_.stored_copies.insert(copy);
    // The stored copy is the cache file of the same name, byte for byte, and an icon file.
    const std::string bytes = read_file(copy);
    EXPECT_EQ(bytes, read_file(windows_folder() + "Temp\\" + copy_name)) << copy;
    EXPECT_EQ(bytes.compare(0, 4, std::string("\0\0\1\0", 4)), 0) << copy;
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

    session_->set_field(Child::编辑框_程序路径, "");
    model_.program_field.clear();
    set_extension_field(text);
    mark();
    session_->click(Child::按钮3);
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
    session_->click(Child::按钮3);
    answer_box(kNoExtensionBox);
    expect_status(kMark);
  }

  void run(Kind kind, std::mt19937& random) {
    ++kind_counts_[static_cast<int>(kind)];
    switch (kind) {
      case Kind::program_browse: {
        // A user who clears the icon field first has the program's own icon captured.
        if (random() % 2 && !model_.icon_field.empty()) {
          session_->set_field(Child::编辑框_图标路径, "");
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
    return take_counts(session_->process(), session_->program().process_id(), kDialogMruKey);
  }

  UnmanagedWindows unmanaged_{HEMU_PROGRAM_FILE};
  std::unique_ptr<ProgramSession> session_;
  Model model_;
  std::vector<Fixture> fixtures_;
  std::string fixture_folder_, stem_;
  std::set<std::string> cache_files_before_, stored_copies_before_;
  int names_made_ = 0;
  int unknown_icon_missing_ = 0, unknown_icon_present_ = 0;
  int kind_counts_[kKinds] = {};
};

TEST_F(LongUse, AThousandMixedActionsLeaveNoTrace) {
  const auto started = std::chrono::steady_clock::now();
  const RegistrySnapshot before = take_classes_snapshot();
  session_ = std::make_unique<ProgramSession>(HEMU_PROGRAM_FILE);
  ASSERT_EQ(session_->start_problem(), "");
  ASSERT_TRUE(poll_until([&] { return session_->status() == kWaiting; }));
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
  PostMessageA(session_->program().window(), WM_CLOSE, 0, 0);
  DWORD exit_code = 12345;
  EXPECT_TRUE(session_->program().wait_for_exit(&exit_code));
  EXPECT_EQ(exit_code, 0u);

  clean_up();
  EXPECT_EQ(classes_differences(before, take_classes_snapshot()), std::set<std::string>{});
  std::printf("run time %.1f s\n",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
}

}  // namespace
}  // namespace hemu::testkit
