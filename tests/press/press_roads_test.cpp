// The roads a press of the associate button can take, through the real program under Wine, one
// program run per row: which file the icon comes from (typed, browsed, edited, cleared, bare,
// quoted, padded, relative, planted in the current folder), the files that are not there, the
// names and lists it refuses, and the questions it asks first (extensions Windows runs itself,
// classes other extensions share, the user's own choice of program). Each row checks the boxes
// in order with their buttons, default and icon, the final status, the whole classes root's
// difference, the user's FileExts keys, the icon cache and store, and the restore file; the
// registry ends each row as it began it.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "base/win32_handles.h"
#include "dialog_driver.h"
#include "icon_oracles.h"
#include "kept_registry_keys.h"
#include "new_restore_files.h"
#include "program_driver.h"
#include "program_texts.h"
#include "registry_import.h"
#include "registry_scratch.h"
#include "registry_snapshot.h"
#include "scratch_files.h"
#include "screen_pixels.h"

namespace hemu {
namespace {

using namespace testkit;  // the drivers, the window's children by name, the texts
using Lines = std::set<std::string>;

constexpr char kDescription[] = "禾木测试文档";
// Where Windows keeps the user's choice of program for each extension, below HKEY_CURRENT_USER.
constexpr char kFileExts[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts";
const std::string kFileExtsLine = std::string("HKCU\\") + kFileExts;
// A lead byte of code page 936 with nothing after it.
constexpr char kHalfCharacter[] = "\xb1";

std::string notepad() {
  return windows_folder() + "notepad.exe";
}
// Where a bare "notepad.exe" is found: the system folder comes before the Windows folder.
std::string system_notepad() {
  return windows_folder() + "system32\\notepad.exe";
}
std::string shell32() {
  return windows_folder() + "system32\\shell32.dll";
}
std::string open_command(const std::string& program) {
  return "\"" + program + "\" \"%1\"";
}
std::string upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
  return text;
}
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
  return text;
}

// A text of the ANSI code page from UTF-16.
std::string narrow(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1)
    return std::string();
  std::string ansi(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, ansi.data(), size, nullptr, nullptr);
  ansi.resize(ansi.size() - 1);
  return ansi;
}

// The user's FileExts folder as a snapshot; empty when it is not there.
RegistrySnapshot take_choices_snapshot() {
  UniqueKey key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kFileExts, 0, KEY_READ, key.put()) != ERROR_SUCCESS)
    return {};
  return take_snapshot(key.get(), kFileExtsLine);
}

// The whole classes root as the last row left it, compared when the guard goes: every row must
// leave it as it found it. One copy of the root serves as the end of one row and the start of
// the next, since a copy takes as long as a press.
class UnchangedSinceLastRow {
 public:
  static void take_first() { last() = take_classes_snapshot(); }
  UnchangedSinceLastRow() = default;
  UnchangedSinceLastRow(const UnchangedSinceLastRow&) = delete;
  UnchangedSinceLastRow& operator=(const UnchangedSinceLastRow&) = delete;
  ~UnchangedSinceLastRow() {
    RegistrySnapshot now = take_classes_snapshot();
    EXPECT_EQ(classes_differences(last(), now), Lines{}) << "the row changed the classes root";
    last() = std::move(now);
  }

 private:
  static RegistrySnapshot& last() {
    static RegistrySnapshot snapshot;
    return snapshot;
  }
};

// The FileExts folder copied when the guard is made and compared when it goes.
class UnchangedChoices {
 public:
  UnchangedChoices() : before_(take_choices_snapshot()) {}
  UnchangedChoices(const UnchangedChoices&) = delete;
  UnchangedChoices& operator=(const UnchangedChoices&) = delete;
  ~UnchangedChoices() {
    EXPECT_EQ(snapshot_differences(before_, take_choices_snapshot()), Lines{});
  }

 private:
  RegistrySnapshot before_;
};

// What kind of box: the program's error box with one OK button, its Yes/No warning whose
// default is No, or its Yes/No/Cancel question.
enum class Kind { error, warning, choice };
// How the test answers it; `enter` presses the Enter key, which answers with the default.
enum class Reply { ok, yes, no, enter, cancel };

struct Box {
  Kind kind;
  std::string text;
  Reply reply;
};

// What a box of the kind must look like: its buttons in order, its default and its icon.
struct Look {
  std::vector<int> buttons;
  int default_button;
  std::string icon;
  bool operator==(const Look& o) const {
    return buttons == o.buttons && default_button == o.default_button && icon == o.icon;
  }
};

std::ostream& operator<<(std::ostream& out, const Look& look) {
  out << "buttons";
  for (int id : look.buttons)
    out << " " << id;
  return out << ", default " << look.default_button << ", icon " << look.icon;
}

Look look_of(Kind kind) {
  switch (kind) {
    case Kind::error:
      return {{IDOK}, IDOK, "error"};
    case Kind::warning:
      return {{IDYES, IDNO}, IDNO, "warning"};
    case Kind::choice:
      return {{IDYES, IDNO, IDCANCEL}, IDYES, "question"};
  }
  return {};
}

// What the press does before the one the row looks at.
enum class Before {
  nothing,
  typed_press,     // a press with notepad typed and no icon path, into scratch keys of its own
  program_browse,  // the program's ... button picks `browsed`
  icon_browse,     // the icon's ... button picks `browsed`
};

// What the press does with the icon.
enum class IconRoad {
  untouched,  // no capture and no copy
  captured,   // one new cache file, captured from icon_source, stored and named by DefaultIcon
  reused,     // the capture before the press is stored and named; no new cache file
};

// The guards of one row, made before it arranges anything and gone after the program has
// ended: the last ones named go first.
struct Guards {
  KeptKey file_exts{HKEY_CURRENT_USER, wide(kFileExts)};
  std::vector<std::unique_ptr<KeptClassesKey>> kept;
  ScratchKeys keys;
  std::vector<std::unique_ptr<ScratchFolder>> folders;
  ScratchFiles files;
  NewCacheFiles cache_files;
  NewRestoreFiles restore_files;
};

struct Row {
  explicit Row(Guards& g) : guards(g) {}
  Guards& guards;

  std::string current_folder;  // the program's; empty: the test's own
  Before before = Before::nothing;
  std::string browsed;
  std::string before_extension, before_class;  // of the typed press before
  // The fields; a field without a text keeps what the step before left in it.
  std::optional<std::string> program = notepad(), icon = std::string();
  std::string extensions, description = kDescription, association;

  std::vector<Box> boxes;    // in the order they show
  std::string status;        // once the press has ended
  Lines differences;         // of the whole classes root
  Lines choice_differences;  // of the user's FileExts folder
  IconRoad icon_road = IconRoad::untouched;
  std::string icon_source;           // the file the stored icon is the icon of
  std::string not_from;              // a file the captured icon must not be the icon of
  std::string class_key;             // whose DefaultIcon names the stored copy
  std::string command;               // its open command, when written
  bool applied = false;              // the press reached the registry: one new restore file
  std::vector<std::string> cleared;  // extensions whose user choice the press deleted
  bool import_restore = false;       // import the restore file: everything comes back
  bool half_character = false;       // the extension list ends in half a character

  // A scratch key at the top of the classes root, gone at the end of the row.
  std::string scratch(const std::string& stem) { return guards.keys.add(scratch_name(stem)); }
  // A scratch extension, without its dot.
  std::string scratch_extension(const std::string& stem) { return scratch("." + stem).substr(1); }
  // A key at the top of the classes root that is not the test's: put back exactly at the end.
  void keep(const std::string& name) {
    guards.kept.push_back(std::make_unique<KeptClassesKey>(name));
  }
  // A folder of the row's own below the Windows folder's Temp, without a trailing backslash.
  std::string scratch_folder(const std::string& stem) {
    const std::string path = cache_folder() + scratch_name(stem);
    guards.folders.push_back(std::make_unique<ScratchFolder>(path));
    CreateDirectoryA(path.c_str(), nullptr);
    return path;
  }

  void added(const std::string& key, std::initializer_list<std::string> values = {""}) {
    differences.insert("+HKCR\\" + key);
    for (const std::string& value : values)
      differences.insert("+HKCR\\" + key + "|" + value);
  }
  // The lines of an entry given this text, from what the registry holds now.
  void entry_set(const std::string& key, const std::string& text) {
    const std::string stored = narrow(stored_spelling(HKEY_CLASSES_ROOT, wide(key)));
    if (!key_exists(key)) {
      added(key);
    } else if (const auto value = raw_value(key, ""); !value) {
      differences.insert("+HKCR\\" + stored + "|");
    } else if (*value != RegistryValue{REG_SZ, text_bytes(text)}) {
      differences.insert("~HKCR\\" + stored + "|");
    }
  }
  // A whole association of the listed extension keys (with their dots) under a class name that
  // names one new key, with the icon captured from `source`.
  void associated(const std::string& cls, const std::vector<std::string>& extension_keys,
                  const std::string& program_in_command, const std::string& source) {
    added(cls, {"", "EditFlags"});
    added(cls + "\\Shell", {});
    added(cls + "\\Shell\\Open", {});
    added(cls + "\\Shell\\Open\\Command");
    added(cls + "\\DefaultIcon");
    for (const std::string& key : extension_keys)
      entry_set(key, cls);
    class_key = cls;
    command = open_command(program_in_command);
    icon_road = IconRoad::captured;
    icon_source = source;
    status = kAssociated;
    applied = true;
  }
  // An association of one new scratch extension into a new scratch class.
  void associated_scratch(const std::string& program_in_command, const std::string& source) {
    association = scratch("HemuRoad");
    const std::string extension = scratch_extension("hemuroad");
    extensions = extension;
    associated(association, {"." + extension}, program_in_command, source);
  }
  // A class with the keys an association writes, planted before the press.
  void plant_class(const std::string& cls) {
    put_raw_value(cls, "", REG_SZ, text_bytes("Hemu planted class"));
    put_raw_value(cls + "\\Shell\\Open\\Command", "", REG_SZ, text_bytes("planted.exe \"%1\""));
    put_raw_value(cls + "\\DefaultIcon", "", REG_SZ, text_bytes("planted.ico,0"));
  }
  void points_at(const std::string& extension_key, const std::string& cls) {
    put_raw_value(extension_key, "", REG_SZ, text_bytes(cls));
  }
  // The lines of a planted class that the removal deletes.
  void class_removed(const std::string& cls) {
    for (const char* key :
         {"", "\\DefaultIcon", "\\Shell", "\\Shell\\Open", "\\Shell\\Open\\Command"})
      differences.insert("-HKCR\\" + cls + key);
  }
  void removed() {
    program = std::string();
    status = kRemoved;
    applied = true;
  }
  void refused(const std::string& box, const std::string& shown_status) {
    boxes.push_back({Kind::error, box, Reply::ok});
    status = shown_status;
  }
  void refused_half_character() {
    half_character = true;
    refused(kHalfCharacterBox, kBadExtensions);
  }
  void declined() { status = kDeclined; }
  void asked(Kind kind, const std::string& text, Reply reply) {
    boxes.push_back({kind, text, reply});
  }
  void press_before() {
    before = Before::typed_press;
    before_class = scratch("HemuBefore");
    before_extension = scratch_extension("hemubefore");
  }
};

// The user's choice of program for the extension, planted with the values Windows keeps there,
// and a sibling key the press must leave alone.
void plant_choice(const std::string& extension, const std::string& program_id) {
  const std::string key = std::string(kFileExts) + "\\." + extension;
  if (!program_id.empty())
    put_raw_value(HKEY_CURRENT_USER, key + "\\UserChoice", "ProgId", REG_SZ,
                  text_bytes(program_id));
  put_raw_value(HKEY_CURRENT_USER, key + "\\UserChoice", "Hash", REG_SZ, text_bytes("HemuHash="));
  put_raw_value(HKEY_CURRENT_USER, key + "\\UserChoice", "HemuBytes", REG_BINARY,
                {0x00, 0x01, 0x7f, 0xfe, 0xff});
  put_raw_value(HKEY_CURRENT_USER, key + "\\OpenWithList", "a", REG_SZ, text_bytes("notepad.exe"));
}

// The user-choice question's line for an extension.
std::string choice_line(const std::string& extension, const std::string& program_id) {
  return "." + extension + "：" + program_id + "\r\n";
}

std::string choice_cleared_line(const std::string& extension) {
  return "-" + kFileExtsLine + "\\." + extension + "\\UserChoice";
}

std::string system_question(const std::string& names, bool removal, bool reg = false) {
  return names + (removal ? kSystemRemoveQuestion : kSystemAssociateQuestion) +
         (reg ? kRegNotImportable : "") + kQuestionEnd;
}

// A dangerous extension associated into a scratch class, next to a scratch extension the
// question does not name; the extension's own key is put back at the end.
void system_associated(Row& r, const std::string& extension, bool import_restore = false) {
  r.keep("." + extension);
  r.association = r.scratch("HemuSystem");
  const std::string plain = r.scratch_extension("hemusystem");
  r.extensions = plain + "|" + extension;
  r.asked(Kind::warning, system_question("." + extension, false), Reply::yes);
  r.associated(r.association, {"." + plain, "." + extension}, notepad(), notepad());
  r.import_restore = import_restore;
}

void system_association_declined(Row& r, const std::string& extension, Reply reply) {
  r.keep("." + extension);
  r.association = r.scratch("HemuSystem");
  r.extensions = extension;
  r.asked(Kind::warning, system_question("." + extension, false), reply);
  r.declined();
}

void system_removal_declined(Row& r, const std::string& extension, Reply reply) {
  r.keep("." + extension);
  r.program = std::string();
  r.extensions = extension;
  r.asked(Kind::warning, system_question("." + extension, true, lower(extension) == "reg"), reply);
  r.declined();
}

struct Case {
  const char* what;
  void (*arrange)(Row&);
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.what;
}

const Case kCases[] = {
    // Which file the icon comes from.
    {"a second press with shell32.dll typed as the icon path captures shell32's icon",
     [](Row& r) {
       r.press_before();
       r.icon = "shell32.dll";
       r.associated_scratch(notepad(), shell32());
     }},
    {"a second press naming the same files stores the first press's capture again",
     [](Row& r) {
       r.press_before();
       r.associated_scratch(notepad(), notepad());
       r.icon_road = IconRoad::reused;
     }},
    {"after an icon browse with the fields left as they were, the browsed icon is stored",
     [](Row& r) {
       r.before = Before::icon_browse;
       r.browsed = shell32();
       r.icon.reset();
       r.associated_scratch(notepad(), shell32());
       r.icon_road = IconRoad::reused;
       r.not_from = notepad();
     }},
    {"after a program browse with the fields left as they were, the browsed icon is stored",
     [](Row& r) {
       r.before = Before::program_browse;
       r.browsed = notepad();
       r.program.reset();
       r.associated_scratch(notepad(), notepad());
       r.icon_road = IconRoad::reused;
     }},
    {"the icon path retyped in capitals after a browse still names the browsed file",
     [](Row& r) {
       r.before = Before::icon_browse;
       r.browsed = shell32();
       r.icon = upper(shell32());
       r.associated_scratch(notepad(), shell32());
       r.icon_road = IconRoad::reused;
       r.not_from = notepad();
     }},
    {"the icon path edited after a browse captures the file it names now",
     [](Row& r) {
       r.before = Before::icon_browse;
       r.browsed = shell32();
       r.icon = notepad();
       r.associated_scratch(notepad(), notepad());
       r.not_from = shell32();
     }},
    {"the icon path cleared after a browse captures the program's icon",
     [](Row& r) {
       r.before = Before::icon_browse;
       r.browsed = shell32();
       r.icon = "";
       r.associated_scratch(notepad(), notepad());
       r.not_from = shell32();
     }},
    {"a bare notepad.exe stays bare in the command and its icon is the system's notepad",
     [](Row& r) {
       r.program = "notepad.exe";
       r.associated_scratch("notepad.exe", system_notepad());
     }},
    {"a bare name without .exe is found as a program and stays bare",
     [](Row& r) {
       r.program = "notepad";
       r.associated_scratch("notepad", system_notepad());
     }},
    {"quoted paths lose their quotes",
     [](Row& r) {
       r.program = "\"" + notepad() + "\"";
       r.icon = "\"" + shell32() + "\"";
       r.associated_scratch(notepad(), shell32());
     }},
    {"a quoted path with blanks inside names the file with the blanks",
     [](Row& r) {
       const std::string folder = r.scratch_folder("Hemu Spaced ");
       const std::string copy = folder + "\\note pad.exe";
       CopyFileA(notepad().c_str(), copy.c_str(), TRUE);
       r.program = " \"" + copy + "\" ";
       r.associated_scratch(copy, copy);
     }},
    {"blanks and tabs around the paths are taken off, also inside the quotes",
     [](Row& r) {
       r.program = " \t" + notepad() + " \t";
       r.icon = "\" shell32.dll\t\"  ";
       r.associated_scratch(notepad(), shell32());
     }},
    {"relative paths are made absolute from the program's current folder",
     [](Row& r) {
       r.current_folder = windows_folder() + "system32";
       r.program = "..\\notepad.exe";
       r.icon = ".\\shell32.dll";
       r.associated_scratch(notepad(), shell32());
     }},
    {"a notepad.exe planted in the current folder gives neither the icon nor the command",
     [](Row& r) {
       r.current_folder = r.scratch_folder("HemuPlanted");
       r.not_from = r.current_folder + "\\notepad.exe";
       CopyFileA(shell32().c_str(), r.not_from.c_str(), TRUE);
       r.program = "notepad.exe";
       r.associated_scratch("notepad.exe", system_notepad());
     }},
    {"a shell32.dll planted in the current folder does not give the icon",
     [](Row& r) {
       r.current_folder = r.scratch_folder("HemuPlanted");
       r.not_from = r.current_folder + "\\shell32.dll";
       CopyFileA(notepad().c_str(), r.not_from.c_str(), TRUE);
       r.icon = "shell32.dll";
       r.associated_scratch(notepad(), shell32());
     }},

    // Files that are not there: nothing is asked or written.
    {"a program that is not there, with .exe listed: no question, nothing written",
     [](Row& r) {
       r.keep(".exe");
       r.program = "C:\\" + scratch_name("HemuNowhere") + "\\hemu.exe";
       r.extensions = r.scratch_extension("hemumissing") + "|exe";
       r.association = r.scratch("HemuMissing");
       r.refused(kNoProgramBoxStart + *r.program + "”", kNoProgram);
     }},
    {"a missing program typed in quotes and blanks is named as cleaned",
     [](Row& r) {
       const std::string path = "C:\\" + scratch_name("Hemu Nowhere ") + "\\a b.exe";
       r.program = "  \" " + path + "\t\" ";
       r.extensions = r.scratch_extension("hemumissing");
       r.association = r.scratch("HemuMissing");
       r.refused(kNoProgramBoxStart + path + "”", kNoProgram);
     }},
    {"a bare program name found nowhere",
     [](Row& r) {
       const std::string name = scratch_name("hemunosuch") + ".exe";
       r.program = name;
       r.extensions = r.scratch_extension("hemumissing");
       r.association = r.scratch("HemuMissing");
       r.refused(kNoProgramBoxStart + name + "”", kNoProgram);
     }},
    {"a folder is no program",
     [](Row& r) {
       r.program = windows_folder() + "system32";
       r.extensions = r.scratch_extension("hemumissing");
       r.association = r.scratch("HemuMissing");
       r.refused(kNoProgramBoxStart + *r.program + "”", kNoProgram);
     }},
    {"an icon file that is not there",
     [](Row& r) {
       r.icon = "C:\\" + scratch_name("HemuNowhere") + "\\hemu.ico";
       r.extensions = r.scratch_extension("hemumissing");
       r.association = r.scratch("HemuMissing");
       r.refused(kNoIconFileBoxStart + *r.icon + "”", kNoIconFile);
     }},
    {"a bare icon name found nowhere",
     [](Row& r) {
       const std::string name = scratch_name("hemunosuch") + ".dll";
       r.icon = " \"" + name + "\"";
       r.extensions = r.scratch_extension("hemumissing");
       r.association = r.scratch("HemuMissing");
       r.refused(kNoIconFileBoxStart + name + "”", kNoIconFile);
     }},
    {"with both missing, the program is named",
     [](Row& r) {
       r.program = "C:\\" + scratch_name("HemuNowhere") + "\\hemu.exe";
       r.icon = "C:\\" + scratch_name("HemuNowhere") + "\\hemu.ico";
       r.extensions = r.scratch_extension("hemumissing");
       r.association = r.scratch("HemuMissing");
       r.refused(kNoProgramBoxStart + *r.program + "”", kNoProgram);
     }},

    // Refusals.
    {"the association name \\ is refused",
     [](Row& r) {
       r.association = "\\";
       r.extensions = r.scratch_extension("hemuslash");
       r.refused(kBadClassNameBox, kBadClassName);
     }},
    {"\\App is refused before the question about .scr",
     [](Row& r) {
       r.keep(".scr");
       r.association = "\\" + r.scratch("HemuApp");
       r.extensions = "scr";
       r.refused(kBadClassNameBox, kBadClassName);
     }},
    {"App\\ is refused before the program is looked for",
     [](Row& r) {
       r.association = r.scratch("HemuApp") + "\\";
       r.program = "C:\\" + scratch_name("HemuNowhere") + "\\hemu.exe";
       r.extensions = r.scratch_extension("hemuslash");
       r.refused(kBadClassNameBox, kBadClassName);
     }},
    {"A\\\\B is refused",
     [](Row& r) {
       r.association = r.scratch("HemuA") + "\\\\B";
       r.extensions = r.scratch_extension("hemuslash");
       r.refused(kBadClassNameBox, kBadClassName);
     }},
    {"an extension list ending in half a character is refused on the association road",
     [](Row& r) {
       r.association = r.scratch("HemuHalf");
       r.extensions = r.scratch_extension("hemuhalf") + kHalfCharacter;
       r.refused_half_character();
     }},
    {"an extension list ending in half a character is refused on the removal road",
     [](Row& r) {
       r.program = std::string();
       r.extensions =
           r.scratch_extension("hemuhalf") + "|" + r.scratch_extension("hemuhalf") + kHalfCharacter;
       r.refused_half_character();
     }},
    {"half a character is refused before the association name",
     [](Row& r) {
       r.association = "\\";
       r.extensions = r.scratch_extension("hemuhalf") + kHalfCharacter;
       r.refused_half_character();
     }},

    // Extensions Windows runs or opens itself, each answered Yes and No.
    {".exe associated after Yes", [](Row& r) { system_associated(r, "exe"); }},
    {".COM associated after Yes", [](Row& r) { system_associated(r, "COM"); }},
    {".bat associated after Yes", [](Row& r) { system_associated(r, "bat"); }},
    {".Cmd associated after Yes", [](Row& r) { system_associated(r, "Cmd"); }},
    {".lnk associated after Yes, and its restore file puts lnkfile back",
     [](Row& r) { system_associated(r, "lnk", true); }},
    {".msi associated after Yes", [](Row& r) { system_associated(r, "msi"); }},
    {".reg associated after Yes", [](Row& r) { system_associated(r, "reg"); }},
    {".scr removed after Yes, and its restore file puts it back",
     [](Row& r) {
       r.keep(".scr");
       const std::string cls = r.scratch("HemuScr");
       r.plant_class(cls);
       r.points_at(".scr", cls);
       r.extensions = "scr";
       r.asked(Kind::warning, system_question(".scr", true), Reply::yes);
       r.removed();
       r.class_removed(cls);
       r.differences.insert("~HKCR\\.scr|");
       r.import_restore = true;
     }},
    {".PIF removed after Yes: with no entry, an empty one is made",
     [](Row& r) {
       r.keep(".PIF");
       r.extensions = "PIF";
       r.asked(Kind::warning, system_question(".PIF", true), Reply::yes);
       r.entry_set(".PIF", "");
       r.removed();
     }},
    {".scr not associated after No by the Enter key",
     [](Row& r) { system_association_declined(r, "scr", Reply::enter); }},
    {".pif not associated after No",
     [](Row& r) { system_association_declined(r, "pif", Reply::no); }},
    {".exe not removed after No by the Enter key",
     [](Row& r) { system_removal_declined(r, "exe", Reply::enter); }},
    {".com not removed after No", [](Row& r) { system_removal_declined(r, "com", Reply::no); }},
    {".BAT not removed after No", [](Row& r) { system_removal_declined(r, "BAT", Reply::no); }},
    {".cmd not removed after No", [](Row& r) { system_removal_declined(r, "cmd", Reply::no); }},
    {".lnk not removed after No", [](Row& r) { system_removal_declined(r, "lnk", Reply::no); }},
    {".msi not removed after No", [](Row& r) { system_removal_declined(r, "msi", Reply::no); }},
    {".REG not removed after No, warned that restore files stop importing",
     [](Row& r) { system_removal_declined(r, "REG", Reply::no); }},
    {"six of them named five and counted",
     [](Row& r) {
       for (const char* extension : {".exe", ".Scr", ".bat", ".cmd", ".pif", ".com"})
         r.keep(extension);
       r.program = std::string();
       r.extensions = "exe|Scr|bat|" + r.scratch_extension("hemusystem") + "|cmd|pif|com";
       r.asked(Kind::warning, system_question(".exe、.Scr、.bat、.cmd、.pif 等 6 个", true),
               Reply::no);
       r.declined();
     }},
    {"two on the association road, .reg without the removal's warning",
     [](Row& r) {
       r.keep(".reg");
       r.keep(".lnk");
       r.association = r.scratch("HemuSystem");
       r.extensions = "reg|lnk";
       r.asked(Kind::warning, system_question(".reg、.lnk", false), Reply::no);
       r.declined();
     }},

    // Classes that extensions outside the list also use.
    {"a shared class removed after Yes, and its restore file puts it back",
     [](Row& r) {
       const std::string cls = r.scratch("HemuShared");
       const std::string listed = r.scratch_extension("hemusharel");
       const std::string other = r.scratch_extension("hemushareo");
       r.plant_class(cls);
       r.points_at("." + listed, cls);
       r.points_at("." + other, cls);
       r.extensions = listed;
       r.asked(Kind::warning,
               kSharedClassStart + cls + kSharedClassMiddle + "." + other + kSharedClassEnd +
                   kQuestionEnd,
               Reply::yes);
       r.removed();
       r.class_removed(cls);
       r.differences.insert("~HKCR\\." + listed + "|");
       r.import_restore = true;
     }},
    {"a class shared with two, one in other letters, kept after No",
     [](Row& r) {
       const std::string cls = r.scratch("HemuShared");
       const std::string listed = r.scratch_extension("hemusharel");
       const std::string first = r.scratch_extension("hemusharea");
       const std::string second = r.scratch_extension("hemushareb");
       r.plant_class(cls);
       r.points_at("." + listed, cls);
       r.points_at("." + first, cls);
       r.points_at("." + second, lower(cls));
       r.program = std::string();
       r.extensions = listed;
       r.asked(Kind::warning,
               kSharedClassStart + cls + kSharedClassMiddle + "." + first + "、." + second +
                   kSharedClassEnd + kQuestionEnd,
               Reply::no);
       r.declined();
     }},
    {"a class used only by listed extensions is removed without a question",
     [](Row& r) {
       const std::string cls = r.scratch("HemuShared");
       const std::string first = r.scratch_extension("hemusharea");
       const std::string second = r.scratch_extension("hemushareb");
       r.plant_class(cls);
       r.points_at("." + first, cls);
       r.points_at("." + second, cls);
       r.extensions = first + "|" + second;
       r.removed();
       r.class_removed(cls);
       r.differences.insert("~HKCR\\." + first + "|");
       r.differences.insert("~HKCR\\." + second + "|");
     }},
    {"an unshared class is removed without a question",
     [](Row& r) {
       const std::string cls = r.scratch("HemuUnshared");
       const std::string listed = r.scratch_extension("hemuunshared");
       r.plant_class(cls);
       r.points_at("." + listed, cls);
       r.extensions = listed;
       r.removed();
       r.class_removed(cls);
       r.differences.insert("~HKCR\\." + listed + "|");
     }},

    // The user's own choice of program.
    {"a choice of the same class in other letters is not asked about",
     [](Row& r) {
       r.association = r.scratch("HemuChoice");
       const std::string chosen = r.scratch_extension("hemuchoice");
       const std::string without_program = r.scratch_extension("hemuchoice");
       plant_choice(chosen, upper(r.association));
       plant_choice(without_program, "");
       r.extensions = chosen + "|" + without_program;
       r.associated(r.association, {"." + chosen, "." + without_program}, notepad(), notepad());
     }},
    {"choices of other classes cleared after Yes, and the restore file brings them back",
     [](Row& r) {
       r.association = r.scratch("HemuChoice");
       const std::string first = r.scratch_extension("hemuchoicea");
       const std::string second = r.scratch_extension("hemuchoiceb");
       const std::string settings_only = r.scratch_extension("hemuchoicec");
       const std::string unlisted = r.scratch_extension("hemuchoiced");
       plant_choice(first, "HemuOtherA");
       plant_choice(second, "HemuOtherB");
       put_raw_value(HKEY_CURRENT_USER,
                     std::string(kFileExts) + "\\." + settings_only + "\\OpenWithList", "a", REG_SZ,
                     text_bytes("notepad.exe"));
       plant_choice(unlisted, "HemuOtherD");
       r.extensions = first + "|" + second + "|" + settings_only;
       r.asked(Kind::choice,
               kUserChoiceQuestionStart + choice_line(first, "HemuOtherA") +
                   choice_line(second, "HemuOtherB") + kUserChoiceQuestionEnd,
               Reply::yes);
       r.associated(r.association, {"." + first, "." + second, "." + settings_only}, notepad(),
                    notepad());
       r.choice_differences = {choice_cleared_line(first), choice_cleared_line(second)};
       r.cleared = {first, second};
       r.import_restore = true;
     }},
    {"choices of other classes kept after No, and the status names them",
     [](Row& r) {
       r.association = r.scratch("HemuChoice");
       const std::string first = r.scratch_extension("hemuchoicea");
       const std::string second = r.scratch_extension("hemuchoiceb");
       plant_choice(first, "HemuOtherA");
       plant_choice(second, "HemuOtherB");
       r.extensions = first + "|" + second;
       r.asked(Kind::choice,
               kUserChoiceQuestionStart + choice_line(first, "HemuOtherA") +
                   choice_line(second, "HemuOtherB") + kUserChoiceQuestionEnd,
               Reply::no);
       r.associated(r.association, {"." + first, "." + second}, notepad(), notepad());
       r.status = kStillChosenStart + ("." + first + "、." + second) + kStillChosenEnd;
     }},
    {"Cancel on the choice question changes nothing",
     [](Row& r) {
       r.association = r.scratch("HemuChoice");
       const std::string chosen = r.scratch_extension("hemuchoice");
       plant_choice(chosen, "HemuOther");
       r.extensions = chosen;
       r.asked(Kind::choice,
               kUserChoiceQuestionStart + choice_line(chosen, "HemuOther") + kUserChoiceQuestionEnd,
               Reply::cancel);
       r.declined();
     }},
    {".lnk with a choice: the question about .lnk first, then the one about the choice",
     [](Row& r) {
       r.keep(".lnk");
       r.association = r.scratch("HemuChoice");
       plant_choice("lnk", "HemuOtherLink");
       r.extensions = "lnk";
       r.asked(Kind::warning, system_question(".lnk", false), Reply::yes);
       r.asked(
           Kind::choice,
           kUserChoiceQuestionStart + choice_line("lnk", "HemuOtherLink") + kUserChoiceQuestionEnd,
           Reply::cancel);
       r.declined();
     }},
};

int button_of(Reply reply) {
  switch (reply) {
    case Reply::ok:
      return IDOK;
    case Reply::yes:
      return IDYES;
    case Reply::no:
    case Reply::enter:
      return IDNO;
    case Reply::cancel:
      return IDCANCEL;
  }
  return IDCANCEL;
}

// The answer to a box the row did not expect that changes the least.
int least_answer(const std::vector<int>& buttons) {
  for (int id : {IDCANCEL, IDNO, IDOK})
    if (std::find(buttons.begin(), buttons.end(), id) != buttons.end())
      return id;
  return IDCANCEL;
}

struct Shown {
  std::string title, text;
  Look look;
};

std::wstring file_text(const Bytes& bytes) {
  if (bytes.size() < 2 || bytes[0] != 0xff || bytes[1] != 0xfe)
    return std::wstring();
  std::wstring text((bytes.size() - 2) / 2, L'\0');
  for (std::size_t i = 0; i < text.size(); ++i)
    text[i] = static_cast<wchar_t>(bytes[2 + 2 * i] | bytes[3 + 2 * i] << 8);
  return text;
}

class PressRoads : public ::testing::TestWithParam<Case> {
 protected:
  // Presses the associate button and answers each box as the row says, until the status reads
  // the row's; every box shown, in order.
  std::vector<Shown> press(const Row& row) {
    std::vector<Shown> shown;
    program->click(按钮3);
    for (std::size_t i = 0; i < 8; ++i) {
      HWND box = nullptr;
      wait_until(
          [&] {
            return (box = program->message_box()) != nullptr || program->status() == row.status;
          },
          seconds(60));
      if (!box)
        break;
      Shown seen{program->text(box),
                 DrivenProgram::message_box_text(box),
                 {DrivenProgram::box_buttons(box), DrivenProgram::default_button(box),
                  DrivenProgram::box_icon(box)}};
      shown.push_back(seen);
      if (i < row.boxes.size() && row.boxes[i].reply == Reply::enter)
        DrivenProgram::press_in(box, VK_RETURN);
      else
        DrivenProgram::dismiss(box, i < row.boxes.size() ? button_of(row.boxes[i].reply)
                                                         : least_answer(seen.look.buttons));
      if (!program->wait_until_gone(box))
        break;
    }
    // The program answers a sent message only back in its message loop: the command has ended,
    // its notification included.
    program->answers(15000);
    return shown;
  }

  static void SetUpTestSuite() { UnchangedSinceLastRow::take_first(); }

  // First made, last gone: the registry at the end of the row is the one at its start.
  UnchangedSinceLastRow unchanged_classes;
  UnchangedChoices unchanged_choices;
  Guards guards;
  std::optional<DrivenProgram> program;
};

TEST_P(PressRoads, AsksShowsAndLeavesExactlyItsOutcome) {
  SCOPED_TRACE(GetParam().what);
  Row row(guards);
  GetParam().arrange(row);
  // With no association name the class is named by the extension list: gone at the end, should
  // a press make it by mistake.
  if (!row.extensions.empty() && !key_exists(row.extensions))
    guards.keys.add(row.extensions);
  program.emplace(HEMU_PROGRAM_FILE, "", row.current_folder);
  ASSERT_TRUE(program->ready()) << "the program's window did not show";

  switch (row.before) {
    case Before::nothing:
      break;
    case Before::typed_press:
      program->set_field(编辑框_程序路径, notepad());
      program->set_field(编辑框_后缀名, row.before_extension);
      program->set_field(编辑框_关联名, row.before_class);
      program->click(按钮3);
      ASSERT_TRUE(wait_until([&] { return program->status() == kAssociated; }, seconds(60)))
          << "the press before: " << program->status();
      ASSERT_TRUE(program->answers(15000));
      break;
    case Before::program_browse:
      ASSERT_TRUE(browse(*program, 按钮1, testkit::Answer::kConfirm, row.browsed));
      break;
    case Before::icon_browse:
      ASSERT_TRUE(browse(*program, 按钮2, testkit::Answer::kConfirm, row.browsed));
      break;
  }
  const std::set<std::string> captured_before = guards.cache_files.names();
  ASSERT_EQ(captured_before.size(), row.before == Before::nothing ? 0u : 1u);

  if (row.program)
    program->set_field(编辑框_程序路径, *row.program);
  if (row.icon)
    program->set_field(编辑框_图标路径, *row.icon);
  program->set_field(编辑框_后缀名, row.extensions);
  program->set_field(编辑框_文件类型, row.description);
  program->set_field(编辑框_关联名, row.association);
  if (row.half_character && program->field(编辑框_后缀名) != row.extensions) {
    // Wine's edit controls keep their text in UTF-16 whatever the window's character set: a lead
    // byte with nothing after it comes back as "?", so no field can end in half a character.
    GTEST_SKIP() << "the field cannot hold half a character here: it reads "
                 << program->field(编辑框_后缀名);
  }
  ASSERT_EQ(program->field(编辑框_后缀名), row.extensions);
  ASSERT_EQ(program->field(编辑框_关联名), row.association);
  if (row.program) {
    ASSERT_EQ(program->field(编辑框_程序路径), *row.program);
  }
  if (row.icon) {
    ASSERT_EQ(program->field(编辑框_图标路径), *row.icon);
  }

  const RegistrySnapshot before = take_classes_snapshot();
  const RegistrySnapshot choices_before = take_choices_snapshot();
  const std::set<std::string> restore_files_before = guards.restore_files.names();
  const std::set<std::string> stored_before = file_names(store_folder(), "Cache*.ico");
  ASSERT_TRUE(program->mark_status("HemuPressRoadsMark"));

  const std::vector<Shown> shown = press(row);

  // The boxes, in order.
  ASSERT_EQ(shown.size(), row.boxes.size()) << (shown.empty() ? "" : shown.back().text);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    SCOPED_TRACE("box " + std::to_string(i + 1));
    EXPECT_EQ(shown[i].title, kCaption);
    EXPECT_EQ(shown[i].text, row.boxes[i].text);
    EXPECT_EQ(shown[i].look, look_of(row.boxes[i].kind));
  }
  EXPECT_EQ(program->message_box(), nullptr) << "a box stayed";
  EXPECT_EQ(program->status(), row.status);

  // The registry.
  const RegistrySnapshot after = take_classes_snapshot();
  const RegistrySnapshot choices_after = take_choices_snapshot();
  EXPECT_EQ(classes_differences(before, after), row.differences);
  EXPECT_EQ(snapshot_differences(choices_before, choices_after), row.choice_differences);
  if (!row.command.empty()) {
    EXPECT_EQ(raw_value(row.class_key + "\\Shell\\Open\\Command", ""),
              (RegistryValue{REG_SZ, text_bytes(row.command)}));
  }

  // The icon.
  std::set<std::string> captured;
  for (const std::string& name : guards.cache_files.names())
    if (!captured_before.count(name))
      captured.insert(name);
  switch (row.icon_road) {
    case IconRoad::untouched:
      EXPECT_EQ(captured, std::set<std::string>{}) << "a cache file was written";
      EXPECT_EQ(file_names(store_folder(), "Cache*.ico"), stored_before);
      break;
    case IconRoad::captured:
    case IconRoad::reused: {
      const bool reused = row.icon_road == IconRoad::reused;
      ASSERT_EQ(captured.size(), reused ? 0u : 1u);
      const std::string name = reused ? *captured_before.begin() : *captured.begin();
      const Bytes icon = read_bytes(cache_folder() + name);
      ASSERT_FALSE(icon.empty());
      EXPECT_EQ(icon, browse_capture_of(row.icon_source)) << "not the icon of " << row.icon_source;
      if (!row.not_from.empty()) {
        EXPECT_NE(icon, browse_capture_of(row.not_from)) << "the icon of " << row.not_from;
      }
      EXPECT_EQ(read_bytes(store_folder() + name), icon);
      EXPECT_EQ(raw_value(row.class_key + "\\DefaultIcon", ""),
                (RegistryValue{REG_SZ, text_bytes(store_folder() + name + ",0")}));
      const Pixels expected = expected_preview(icon);
      EXPECT_TRUE(wait_until([&] { return client_pixels(program->child(图片框)) == expected; },
                             seconds(10)))
          << "the preview does not show the stored icon";
      break;
    }
  }

  // The restore file: one for a press that reached the registry, holding the user's choices it
  // cleared, and putting back everything the press changed.
  std::set<std::string> restore_files;
  for (const std::string& name : guards.restore_files.names())
    if (!restore_files_before.count(name))
      restore_files.insert(name);
  ASSERT_EQ(restore_files.size(), row.applied ? 1u : 0u);
  if (!row.applied)
    return;
  const std::string restore_file = restore_folder() + *restore_files.begin();
  const std::wstring text = file_text(read_bytes(restore_file));
  EXPECT_EQ(text.rfind(L"Windows Registry Editor Version 5.00\r\n", 0), 0u)
      << "no UTF-16 regedit 5 file: " << restore_file;
  EXPECT_EQ(text.find(L"HKEY_CURRENT_USER") != std::wstring::npos, !row.cleared.empty());
  for (const std::string& extension : row.cleared) {
    EXPECT_NE(text.find(L"[HKEY_CURRENT_USER\\" + wide(kFileExts) + L"\\." + wide(extension) +
                        L"\\UserChoice]"),
              std::wstring::npos)
        << extension;
  }
  if (row.import_restore) {
    ASSERT_EQ(import_reg_file(wide(restore_file), Importer::regedit), 0);
    EXPECT_EQ(classes_differences(before, take_classes_snapshot()), Lines{});
    EXPECT_EQ(snapshot_differences(choices_before, take_choices_snapshot()), Lines{});
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, PressRoads, ::testing::ValuesIn(kCases));

}  // namespace
}  // namespace hemu
