// Restore files on Wine's real registry: a press saves its file, changes the registry, and the
// file imported by Wine's own regedit or reg puts the whole classes root back as it was, with
// every current-user key the press or the test reached, in every key, value name, type and byte.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "assoc/association_changes.h"
#include "base/win32_handles.h"
#include "base/win32_text_codec.h"
#include "reg_file_reader.h"
#include "registry/win32_registry_press.h"
#include "registry_import.h"
#include "registry_scratch.h"
#include "registry_snapshot.h"
#include "scratch_files.h"

namespace hemu {
namespace {

using testkit::Importer;
using testkit::RegistrySnapshot;
using Bytes = std::vector<BYTE>;
using Lines = std::set<std::string>;

constexpr auto kClasses = RegistryRoot::classes;
constexpr auto kUser = RegistryRoot::current_user;

// Planted as the key alone, without a value.
constexpr DWORD kKeyOnly = 0xFFFFFFFF;

Bytes units(std::u16string_view text) {
  Bytes bytes;
  for (char16_t unit : text) {
    bytes.push_back(static_cast<BYTE>(unit & 0xFF));
    bytes.push_back(static_cast<BYTE>(unit >> 8));
  }
  return bytes;
}
// A text as stored with its closing NUL.
Bytes text(std::u16string_view value) {
  return units(std::u16string(value) + u'\0');
}
// A list of texts: each with its NUL, and the NUL that ends the list.
Bytes multi(std::initializer_list<std::u16string_view> texts) {
  std::u16string stored;
  for (std::u16string_view piece : texts)
    stored += std::u16string(piece) + u'\0';
  return units(stored + u'\0');
}

// What a row puts in the registry before the press. Names and texts may hold "{stem}", which
// stands for a scratch name of the row's own ("{stem:N}": the same name filled up to N units).
struct Planted {
  RegistryRoot root = kClasses;
  std::u16string key;
  std::u16string name;
  DWORD type = kKeyOnly;
  Bytes data;
  std::u16string linked;  // when not empty: REG_SZ naming this, as an extension names its class
};

Planted value(std::u16string key, std::u16string name, DWORD type, Bytes data) {
  return {kClasses, std::move(key), std::move(name), type, std::move(data), {}};
}
Planted link(std::u16string key, std::u16string target) {
  return {kClasses, std::move(key), u"", REG_SZ, {}, std::move(target)};
}
Planted key_only(std::u16string key) {
  return {kClasses, std::move(key), u"", kKeyOnly, {}, {}};
}
Planted user_value(std::u16string key, std::u16string name, DWORD type, Bytes data) {
  return {kUser, std::move(key), std::move(name), type, std::move(data), {}};
}

// A class with the keys an association makes and the removal deletes, each with a value.
std::vector<Planted> whole_class(const std::u16string& key) {
  return {value(key, u"", REG_SZ, text(u"A class")),
          value(key + u"\\DefaultIcon", u"", REG_SZ, text(u"C:\\i.ico,0")),
          value(key + u"\\Shell\\Open\\Command", u"", REG_SZ, text(u"x.exe \"%1\""))};
}

std::vector<Planted> joined(std::initializer_list<std::vector<Planted>> parts) {
  std::vector<Planted> all;
  for (const auto& part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

enum class Command { associate, remove };

struct Row {
  const char* label;
  Command command;
  std::vector<std::u16string> extensions;
  std::u16string class_name;  // the association's
  std::vector<Planted> planted;
  std::vector<std::u16string> untouched;  // classes root keys the press must leave as they were
  std::vector<std::u16string> deleted;    // classes root keys the press must delete
  bool unrecordable = false;              // the press must stop before it changes anything
};

void PrintTo(const Row& row, std::ostream* out) {
  *out << row.label;
}

// Two-byte characters whose second byte in code page 936 is a backslash (0x95 0x5C) or a bar
// (0x81 0x7C), which broke ANSI restore files.
constexpr char16_t kTrailBackslash[] = u"\u661e";
constexpr char16_t kTrailBar[] = u"\u4e85";

std::vector<Row> rows() {
  const std::u16string trail_backslash = kTrailBackslash, trail_bar = kTrailBar;
  const std::u16string tricky = u"名" + trail_backslash + u"\\\"" + trail_bar + u"|\\";
  const std::u16string gbk_class = u"{c}" + trail_backslash + trail_bar + u"]\"";
  const std::vector<Planted> gbk_planted = {
      value(gbk_class, u"", REG_SZ, text(tricky)),
      value(gbk_class, tricky, REG_SZ, text(tricky + u"\"\\")),
      value(gbk_class, u"\"quoted\" \\name\\", REG_EXPAND_SZ, text(u"%X%\\" + trail_backslash)),
      value(gbk_class, trail_bar, REG_MULTI_SZ, multi({trail_backslash + u"\\"})),
      value(gbk_class + u"\\DefaultIcon", u"", REG_SZ, text(u"C:\\图标" + trail_backslash)),
      value(gbk_class + u"\\DefaultIcon", tricky, REG_BINARY, {0x95, 0x5c}),
      link(u".{g}" + trail_backslash, gbk_class)};
  const std::u16string file_exts =
      u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts";

  return {
      {"NewAssociation", Command::associate, {u"{a}", u"{b}"}, u"{c}", {}, {}, {}},
      {"AssociationOverAClassWithOtherVerbsAndValuesOfEveryKind",
       Command::associate,
       {u"{o}", u"{p}", u"{q}"},
       u"{c}",
       {value(u"{c}", u"", REG_SZ, text(u"Old description")),
        value(u"{c}", u"editflags", REG_BINARY, {0, 0, 1, 0}),
        value(u"{c}", u"Expand", REG_EXPAND_SZ, text(u"%SystemRoot%\\x.exe")),
        value(u"{c}", u"Binary", REG_BINARY, Bytes(200, 0x5c)),
        value(u"{c}", u"Multi", REG_MULTI_SZ, multi({u"a", u"b"})),
        value(u"{c}", u"None", REG_NONE, {}), value(u"{c}", u"Flags", REG_DWORD, {1, 2, 3, 4}),
        value(u"{c}", u"Qword", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8}),
        value(u"{c}\\Shell\\Open\\Command", u"", REG_EXPAND_SZ, text(u"\"%1\"")),
        value(u"{c}\\Shell\\Open\\Command", u"DelegateExecute", REG_SZ, text(u"")),
        value(u"{c}\\Shell\\Edit\\Command", u"", REG_SZ, text(u"edit.exe \"%1\"")),
        value(u"{c}\\DefaultIcon", u"", REG_MULTI_SZ, multi({u"i"})), link(u".{o}", u"{other}"),
        value(u".{o}", u"Content Type", REG_SZ, text(u"text/plain")),
        value(u".{o}\\OpenWithProgids", u"{other}", REG_NONE, {}),
        value(u".{p}", u"", REG_DWORD, {7, 0, 0, 0}),
        value(u".{q}", u"Content Type", REG_SZ, text(u"text/x-hemu")),
        value(u"{other}\\Shell\\Open\\Command", u"", REG_SZ, text(u"other.exe"))},
       {u"{other}"},
       {}},
      {"AssociationOverTextsOutsideTheCodePage",
       Command::associate,
       {u"{e}"},
       u"{c}",
       {value(u"{c}", u"", REG_SZ, text(u"旧 ñ ß 😀")),
        value(u"{c}\\DefaultIcon", u"", REG_EXPAND_SZ, text(u"%X%\\ñ😀.ico,0")),
        value(u"{c}\\Shell\\Open\\Command", u"", REG_SZ, text(u"\"C:\\ß\\😀.exe\" \"%1\"")),
        value(u".{e}", u"", REG_SZ, text(u"ñß😀"))},
       {},
       {}},
      {"AssociationWithAClassNamedOutsideTheCodePage",
       Command::associate,
       {u"{e}"},
       u"{c}ñ",
       whole_class(u"{c}?"),
       {u"{c}?"},
       {}},
      {"RemovalOfAClassNamedOutsideTheCodePage",
       Command::remove,
       {u"{e}"},
       {},
       joined({whole_class(u"{c}ñ"),
               whole_class(u"{c}?"),
               {link(u".{e}", u"{c}ñ"),
                user_value(file_exts + u"\\.{e}\\UserChoice", u"Progid", REG_SZ, text(u"{c}ñ")),
                user_value(file_exts + u"\\.{e}\\OpenWithProgids", u"ñ", REG_NONE, {})}}),
       {u"{c}?"},
       {u"{c}ñ"}},
      {"RemovalOfValuesAndNamesOutsideTheCodePage",
       Command::remove,
       {u"{e}"},
       {},
       {value(u"{c}", u"", REG_SZ, text(u"ñ ß 😀")), value(u"{c}", u"名ñ", REG_SZ, text(u"ñ")),
        value(u"{c}", u"名ß", REG_SZ, text(u"ß")), value(u"{c}", u"😀", REG_BINARY, {1}),
        value(u"{c}\\DefaultIcon", u"", REG_EXPAND_SZ, text(u"%SystemRoot%\\😀.ico")),
        value(u"{c}\\DefaultIcon", u"ñ", REG_MULTI_SZ, multi({u"ñ", u"ß😀"})),
        value(u"{c}\\Shell\\Open", u"", REG_SZ, text(u"打开 ñ")),
        value(u"{c}\\Shell\\Open\\Command", u"", REG_SZ, text(u"\"C:\\ñ\\😀.exe\" \"%1\"")),
        link(u".{e}", u"{c}")},
       {},
       {u"{c}"}},
      {"RemovalOfASharedClassWithAnotherVerb",
       Command::remove,
       {u"{r}", u"{s}"},
       {},
       {link(u".{r}", u"{c}"), link(u".{s}", u"{c}"), link(u".{unlisted}", u"{c}"),
        value(u"{c}", u"", REG_SZ, text(u"Shared")),
        value(u"{c}", u"DefaultIcon", REG_SZ, text(u"a value, not the key")),
        value(u"{c}", u"Shell", REG_EXPAND_SZ, text(u"%TEMP%")),
        value(u"{c}\\DefaultIcon", u"", REG_EXPAND_SZ, text(u"%SystemRoot%\\i.ico,0")),
        value(u"{c}\\DefaultIcon", u"Bin", REG_BINARY, {1, 2, 3}),
        value(u"{c}\\DefaultIcon", u"Multi", REG_MULTI_SZ, multi({u"m"})),
        value(u"{c}\\DefaultIcon", u"None", REG_NONE, {9}),
        value(u"{c}\\DefaultIcon", u"Dword", REG_DWORD, {4, 3, 2, 1}),
        value(u"{c}\\Shell\\Open", u"Command", REG_SZ, text(u"value under Open")),
        value(u"{c}\\Shell\\Open", u"", REG_SZ, text(u"&Open")),
        value(u"{c}\\Shell\\Open\\Command", u"", REG_SZ, text(u"open.exe \"%1\"")),
        value(u"{c}\\Shell\\Edit\\Command", u"", REG_SZ, text(u"edit.exe \"%1\""))},
       {u".{unlisted}"},
       {}},
      // The entry names the class in other letter case: the file must bring back the keys as
      // they were spelled, not as the removal named them.
      {"RemovalOfAWholeClassInItsOwnLetterCase",
       Command::remove,
       {u"{e}"},
       {},
       {link(u".{e}", u"{c}case"), value(u"{c}CASE", u"", REG_SZ, text(u"Whole")),
        value(u"{c}CASE", u"EditFlags", REG_DWORD, {2, 0, 0, 0}),
        value(u"{c}CASE\\defaulticon", u"", REG_SZ, text(u"C:\\i.ico,0")),
        value(u"{c}CASE\\SHELL\\open\\Command", u"", REG_SZ, text(u"x.exe \"%1\""))},
       {},
       {u"{c}CASE"}},
      {"RemovalOfUnassociatedAndMissingExtensions",
       Command::remove,
       {u"{nokey}", u"{bare}", u"{nodefault}", u"{dword}", u"{noclass}"},
       {},
       {key_only(u".{bare}"), value(u".{nodefault}", u"Content Type", REG_SZ, text(u"text/plain")),
        value(u".{dword}", u"", REG_DWORD, {1, 0, 0, 0}), link(u".{noclass}", u"{missing}")},
       {},
       {}},
      {"RemovalWithGbkTrailBytesQuotesAndBackslashes",
       Command::remove,
       {u"{g}" + trail_backslash},
       {},
       gbk_planted,
       {},
       {}},
      {"AssociationWithGbkTrailBytesQuotesAndBackslashes",
       Command::associate,
       {u"{g}" + trail_backslash},
       gbk_class,
       gbk_planted,
       {},
       {}},
      // 242 units of name and "HKEY_CLASSES_ROOT\" fill MAX_PATH; 255 is the most a key name
      // holds.
      {"AssociationWithAClassOf242Units", Command::associate, {u"{e}"}, u"{c:242}", {}, {}, {}},
      {"AssociationWithAClassOf255Units",
       Command::associate,
       {u"{e}"},
       u"{c:255}",
       whole_class(u"{c:255}"),
       {},
       {}},
      {"RemovalOfAClassOf242Units",
       Command::remove,
       {u"{e}"},
       {},
       joined({whole_class(u"{c:242}"), {link(u".{e}", u"{c:242}")}}),
       {},
       {u"{c:242}"}},
      {"RemovalOfAClassOf255Units",
       Command::remove,
       {u"{e}"},
       {},
       joined({whole_class(u"{c:255}"), {link(u".{e}", u"{c:255}")}}),
       {},
       {u"{c:255}"}},
      // Text values that are not one clean text ending in its NUL: the importers change them,
      // so the file's own bytes are checked for them.
      {"RemovalOfTextsWithoutTheirNulOrOfOddLength",
       Command::remove,
       {u"{e}"},
       {},
       {link(u".{e}", u"{c}"), value(u"{c}", u"", REG_SZ, units(u"ab")),
        value(u"{c}", u"Odd", REG_SZ, {'a', 0, 'b', 0, 0}),
        value(u"{c}", u"Inner", REG_SZ, units(std::u16string_view(u"a\0b\0", 4))),
        value(u"{c}\\DefaultIcon", u"", REG_EXPAND_SZ, units(u"%X%")),
        value(u"{c}\\DefaultIcon", u"Odd", REG_EXPAND_SZ, {'%', 0, 'X', 0, '%'}),
        value(u"{c}\\Shell\\Open\\Command", u"", REG_MULTI_SZ, units(u"a")),
        value(u"{c}\\Shell\\Open\\Command", u"Odd", REG_MULTI_SZ, {'a', 0, 0, 0, 0}),
        value(u"{c}\\Shell\\Open\\Command", u"OneNul", REG_MULTI_SZ, text(u"a"))},
       {},
       {u"{c}"}},
      {"AssociationOverTextsWithoutTheirNulOrOfOddLength",
       Command::associate,
       {u"{e}"},
       u"{c}",
       {value(u"{c}", u"", REG_SZ, units(u"old")),
        value(u"{c}\\DefaultIcon", u"", REG_EXPAND_SZ, {'%', 0, 'X', 0, '%', 0, 0}),
        value(u".{e}", u"", REG_MULTI_SZ, {'o', 0, 0})},
       {},
       {}},
      // A key line cannot hold a line break: the file cannot be written, and nothing is done.
      {"RemovalOfAClassWithALineBreakInItsName",
       Command::remove,
       {u"{e}"},
       {},
       joined({whole_class(u"{c}\nx"), {link(u".{e}", u"{c}\nx")}}),
       {},
       {},
       true},
      {"RemovalOfANestedClassWithALineBreakInItsName",
       Command::remove,
       {u"{e}"},
       {},
       joined({whole_class(u"{c}\\line\nbreak"), {link(u".{e}", u"{c}\\line\nbreak")}}),
       {},
       {},
       true},
  };
}

// Which values the importers cannot bring back byte for byte: text values that are not one text
// ending in its NUL (Wine's regedit and reg add a NUL to such data, and drop an odd last byte).
bool importers_change(DWORD type, const Bytes& data) {
  if (type != REG_SZ && type != REG_EXPAND_SZ && type != REG_MULTI_SZ)
    return false;
  const std::size_t size = data.size();
  return size % 2 != 0 || size < 2 || data[size - 1] != 0 || data[size - 2] != 0;
}

// The scratch names of one row, each made at its first use.
class RowNames {
 public:
  std::u16string expand(std::u16string_view text) {
    std::u16string expanded;
    std::size_t at = 0;
    for (;;) {
      const std::size_t open = text.find(u'{', at);
      const std::size_t close = text.find(u'}', open);
      if (open == std::u16string_view::npos || close == std::u16string_view::npos) {
        expanded += text.substr(at);
        return expanded;
      }
      expanded += text.substr(at, open - at);
      expanded += name(text.substr(open + 1, close - open - 1));
      at = close + 1;
    }
  }

 private:
  std::u16string name(std::u16string_view token) {
    const std::size_t colon = token.find(u':');
    const std::string stem = ascii(token.substr(0, colon));
    auto found = names_.find(stem);
    if (found == names_.end()) {
      const std::string scratch = testkit::scratch_name("Hemu" + stem);
      found = names_.emplace(stem, std::u16string(scratch.begin(), scratch.end())).first;
    }
    std::u16string result = found->second;
    if (colon != std::u16string_view::npos) {
      const std::size_t length = std::stoul(ascii(token.substr(colon + 1)));
      EXPECT_LE(result.size(), length) << "the scratch name is longer than the row's name";
      result.resize(length, u'x');
    }
    return result;
  }
  static std::string ascii(std::u16string_view text) {
    return std::string(text.begin(), text.end());
  }

  std::map<std::string, std::u16string> names_;
};

// The key a row's path makes first: the path up to its first name with a scratch name in it.
std::u16string scratch_top(std::u16string_view path) {
  for (std::size_t start = 0;;) {
    const std::size_t slash = path.find(u'\\', start);
    if (slash == std::u16string_view::npos ||
        path.substr(start, slash - start).find(u'{') != std::u16string_view::npos)
      return std::u16string(path.substr(0, slash));
    start = slash + 1;
  }
}

// Key paths as snapshots spell them: the root's name, then each key name.
std::string spelled(const std::string& root_name, std::u16string_view path) {
  std::string result = root_name;
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t slash = path.find(u'\\', start);
    if (slash == std::u16string_view::npos)
      slash = path.size();
    result += "\\" + testkit::snapshot_name(to_wstring(path.substr(start, slash - start)));
    start = slash + 1;
  }
  return result;
}

// Whether a difference line is about the key or something below it.
bool touches(const std::string& line, const std::string& key) {
  if (line.compare(1, key.size(), key) != 0)
    return false;
  return line.size() == 1 + key.size() || line[1 + key.size()] == '\\' ||
         line[1 + key.size()] == '|';
}

HKEY root_key(RegistryRoot root) {
  return root == kClasses ? HKEY_CLASSES_ROOT : HKEY_CURRENT_USER;
}

bool key_exists(RegistryRoot root, const std::u16string& path) {
  UniqueKey key;
  return RegOpenKeyExW(root_key(root), wide(path), 0, KEY_READ, key.put()) == ERROR_SUCCESS;
}

// The first key on the path that is not there (a press that makes the path makes it, and the
// restore file must delete it), or the key itself.
std::u16string first_missing_or_key(RegistryRoot root, const KeyPath& path) {
  std::u16string prefix;
  for (const std::u16string& name : path.names()) {
    prefix += (prefix.empty() ? u"" : u"\\") + name;
    if (!key_exists(root, prefix))
      return prefix;
  }
  return prefix;
}

std::optional<testkit::RegistryValue> stored_value(HKEY key, const std::u16string& name) {
  DWORD type = 0, size = 0;
  if (RegQueryValueExW(key, wide(name), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
    return std::nullopt;
  Bytes data(size);
  if (RegQueryValueExW(key, wide(name), nullptr, &type, data.data(), &size) != ERROR_SUCCESS)
    return std::nullopt;
  data.resize(size);
  return testkit::RegistryValue{type, data};
}

// Trees of keys made or reached by a test, named in UTF-16; each goes with everything under it
// when the list goes.
class ScratchTrees {
 public:
  ScratchTrees() = default;
  ScratchTrees(const ScratchTrees&) = delete;
  ScratchTrees& operator=(const ScratchTrees&) = delete;
  ~ScratchTrees() {
    for (const auto& [root, path] : trees_)
      RegDeleteTreeW(root_key(root), wide(path));
  }
  void add(RegistryRoot root, const std::u16string& path) {
    if (!path.empty())  // never a root itself
      trees_.emplace_back(root, path);
  }

 private:
  std::vector<std::pair<RegistryRoot, std::u16string>> trees_;
};

struct FindTraits {
  static HANDLE invalid() { return INVALID_HANDLE_VALUE; }
  static void close(HANDLE handle) { FindClose(handle); }
};
using UniqueFind = UniqueHandle<HANDLE, FindTraits>;

std::vector<std::wstring> files_in(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found{};
  const UniqueFind search(FindFirstFileW((folder + L"\\*").c_str(), &found));
  if (!search)
    return names;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..")
      names.push_back(name);
  } while (FindNextFileW(search.get(), &found));
  return names;
}

// The file's bytes, up to the largest restore file; none when it cannot be read.
Bytes read_wide_file(const std::u16string& path) {
  const UniqueFile file(
      CreateFileW(wide(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  LARGE_INTEGER size{};
  if (!file || !GetFileSizeEx(file.get(), &size) || size.QuadPart < 0 ||
      static_cast<unsigned long long>(size.QuadPart) > kMaxRestoreFileBytes)
    return {};
  Bytes bytes(static_cast<std::size_t>(size.QuadPart));
  DWORD read = 0;
  if (!bytes.empty() &&
      (!ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) ||
       read != bytes.size()))
    return {};
  return bytes;
}

// Whether the key states read from a file put the value back exactly.
bool holds_value(const std::vector<KeyState>& states, RegistryRoot root, const std::u16string& key,
                 const std::u16string& name, DWORD type, const Bytes& data) {
  const std::optional<KeyPath> path = KeyPath::from_key_names(key);
  for (const KeyState& state : states) {
    if (state.root != root || !path || state.path != *path || !state.existed)
      continue;
    for (const ValueState& value : state.values) {
      if (value.name == name)
        return value.type == type && value.data == data;
    }
  }
  return false;
}

// The file's text as the ANSI code page shows it, for failure messages.
std::string shown(const Bytes& file) {
  std::wstring text;
  for (std::size_t i = 2; i + 1 < file.size(); i += 2)
    text += static_cast<wchar_t>(file[i] | (file[i + 1] << 8));
  return testkit::snapshot_name(text);
}

class RestoreProperty : public ::testing::TestWithParam<std::tuple<Row, Importer>> {
 protected:
  void SetUp() override {
    for (const Planted& planted : row.planted)
      trees.add(planted.root, names.expand(scratch_top(planted.key)));
    for (const std::u16string& extension : row.extensions)
      trees.add(kClasses, names.expand(scratch_top(u"." + extension)));
    if (row.command == Command::associate)
      trees.add(kClasses, names.expand(scratch_top(row.class_name)));
    ASSERT_NO_FATAL_FAILURE(plant());
  }

  void plant() {
    for (const Planted& planted : row.planted) {
      const std::u16string key_path = names.expand(planted.key);
      UniqueKey key;
      ASSERT_EQ(RegCreateKeyExW(root_key(planted.root), wide(key_path), 0, nullptr, 0,
                                KEY_ALL_ACCESS, nullptr, key.put(), nullptr),
                ERROR_SUCCESS)
          << testkit::snapshot_name(to_wstring(key_path));
      if (planted.type == kKeyOnly)
        continue;
      const std::u16string name = names.expand(planted.name);
      const Bytes data = planted.linked.empty() ? planted.data : text(names.expand(planted.linked));
      // RegSetValueExW adds a NUL to text data whose last unit is not NUL when the unit after
      // the data is (reading past it, as Windows does): a unit that is not NUL follows here.
      Bytes padded = data;
      padded.insert(padded.end(), {0xFF, 0xFF});
      ASSERT_EQ(RegSetValueExW(key.get(), wide(name), 0, planted.type, padded.data(),
                               static_cast<DWORD>(data.size())),
                ERROR_SUCCESS)
          << testkit::snapshot_name(to_wstring(name));
      ASSERT_EQ(stored_value(key.get(), name), (testkit::RegistryValue{planted.type, data}))
          << testkit::snapshot_name(to_wstring(name));
    }
  }

  std::vector<std::u16string> extensions() {
    std::vector<std::u16string> expanded;
    for (const std::u16string& extension : row.extensions)
      expanded.push_back(names.expand(extension));
    return expanded;
  }

  ChangeList changes_of_row(RegistryReader& reader) {
    if (row.command == Command::remove)
      return removal_changes(extensions(), reader);
    const std::u16string class_name = names.expand(row.class_name);
    const std::optional<KeyPath> class_key = KeyPath::from_key_names(class_name);
    EXPECT_TRUE(class_key);
    return association_changes({class_key.value_or(KeyPath()), class_name, u"Hemu 文档 ñ ß 😀",
                                open_command(u"C:\\Program Files\\Hemu ñ\\\"x\".exe"),
                                u"C:\\windows\\QVFileRel\\Cache1.ico,0", extensions()});
  }

  // The current user's keys the row planted or the changes reach, to be compared with the
  // classes root: below the first key that is missing, as the press makes the rest.
  void choose_user_trees(const ChangeList& changes) {
    for (const Planted& planted : row.planted) {
      if (planted.root == kUser)
        user_trees.insert(names.expand(scratch_top(planted.key)));
    }
    for (const RegistryChange& change : changes) {
      if (change.root == kUser && !change.key.is_root())
        user_trees.insert(first_missing_or_key(kUser, change.key));
    }
  }

  RegistrySnapshot whole() const {
    RegistrySnapshot snapshot = testkit::take_classes_snapshot();
    for (const std::u16string& path : user_trees) {
      UniqueKey key;
      if (RegOpenKeyExW(HKEY_CURRENT_USER, wide(path), 0, KEY_READ, key.put()) == ERROR_SUCCESS)
        snapshot.merge(testkit::take_snapshot(key.get(), spelled("HKCU", path)));
    }
    return snapshot;
  }

  // The difference lines of the planted values the importers change, and the values themselves.
  std::map<std::string, const Planted*> changed_by_importers() {
    std::map<std::string, const Planted*> lines;
    for (const Planted& planted : row.planted) {
      if (planted.type != kKeyOnly && planted.linked.empty() &&
          importers_change(planted.type, planted.data)) {
        const std::string key =
            spelled(planted.root == kClasses ? "HKCR" : "HKCU", names.expand(planted.key));
        lines["~" + key + "|" + testkit::snapshot_name(to_wstring(names.expand(planted.name)))] =
            &planted;
      }
    }
    return lines;
  }

  bool file_holds(const std::vector<KeyState>& states, const Planted& planted) {
    return holds_value(states, planted.root, names.expand(planted.key), names.expand(planted.name),
                       planted.type, planted.data);
  }

  const Row& row = std::get<0>(GetParam());
  const Importer importer = std::get<1>(GetParam());
  RowNames names;
  ScratchTrees trees;
  std::set<std::u16string> user_trees;
  // The press saves its files in a folder of the test's own, named outside the code page.
  const testkit::ScratchFolder folder{testkit::cache_folder() +
                                      testkit::scratch_name("HemuRestore")};
  const std::wstring restore_folder = testkit::wide(folder.path()) + to_wstring(u"\\恢复ñ");
};

TEST_P(RestoreProperty, ImportedFilePutsEverythingBack) {
  Win32RegistryPress press({}, [this] { return restore_folder; });
  const ChangeList changes = changes_of_row(press);
  choose_user_trees(changes);
  const RegistrySnapshot before = whole();

  const PressOutcome outcome = press.apply(changes);
  const Lines pressed = testkit::classes_differences(before, whole());

  if (row.unrecordable) {
    EXPECT_EQ(outcome.stop, PressOutcome::Stop::unrecordable);
    EXPECT_EQ(outcome.unrecordable.reason, UnrecordableReason::line_break_in_key_name);
    EXPECT_EQ(pressed, Lines{});
    EXPECT_EQ(files_in(restore_folder), std::vector<std::wstring>{});
    return;
  }
  ASSERT_EQ(outcome.stop, PressOutcome::Stop::none);
  EXPECT_TRUE(outcome.all_done());
  ASSERT_NE(pressed, Lines{}) << "the press changed nothing";
  for (const std::u16string& key : row.untouched) {
    const std::string spelled_key = spelled("HKCR", names.expand(key));
    for (const std::string& line : pressed)
      EXPECT_FALSE(touches(line, spelled_key)) << line;
  }
  for (const std::u16string& key : row.deleted)
    EXPECT_EQ(pressed.count("-" + spelled("HKCR", names.expand(key))), 1u);

  ASSERT_EQ(testkit::import_reg_file(to_wstring(outcome.restore_file), importer), 0);
  const Lines left = testkit::classes_differences(before, whole());

  // What the importers change is checked in the file itself.
  const std::map<std::string, const Planted*> changed = changed_by_importers();
  for (const std::string& line : left)
    EXPECT_EQ(changed.count(line), 1u) << line;
  if (changed.empty())
    return;
  const Bytes file = read_wide_file(outcome.restore_file);
  ASSERT_FALSE(file.empty());
  const std::optional<std::vector<KeyState>> parsed = testkit::read_reg_file(file);
  ASSERT_TRUE(parsed) << "the saved file does not read back";
  for (const auto& [line, planted] : changed)
    EXPECT_TRUE(file_holds(*parsed, *planted)) << line << "\n" << shown(file);
}

std::string row_name(const ::testing::TestParamInfo<std::tuple<Row, Importer>>& info) {
  return std::string(std::get<0>(info.param).label) + "_" +
         testkit::importer_name(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Rows, RestoreProperty,
                         ::testing::Combine(::testing::ValuesIn(rows()),
                                            ::testing::Values(Importer::regedit, Importer::reg)),
                         row_name);

}  // namespace
}  // namespace hemu
