// Any fields, registry answers and icon state: the association command and its removal never
// name a value of the classes root itself, nor a key reached from it through an empty key name
// (the root's own default value, "\Shell\Open\Command" ...). Whatever they name lies below a
// key name that the user typed or the registry held.
//
// Input: one byte of answers (bit 0: an icon was captured before; bit 1: the copy succeeds; the
// other bits pick registry operations that fail), then the five fields and the texts that the
// extension entries hold, each ended by a NUL byte.

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "assoc/association.h"
#include "assoc/item_path.h"
#include "base/gbk.h"
#include "recording_services.h"
#include "recording_toolkit.h"

namespace {

using namespace hemu;

// The key names of a key path, divided at every backslash that stands as a character of its own
// (the empty path is one empty name: the root).
std::vector<std::string_view> key_names(std::string_view path) {
  std::vector<std::string_view> names;
  std::size_t start = 0;
  for (std::size_t pos = 0; pos < path.size(); pos += gbk_character_size(path, pos)) {
    if (path[pos] == '\\') {
      names.push_back(path.substr(start, pos - start));
      start = pos + 1;
    }
  }
  names.push_back(path.substr(start));
  return names;
}

bool has_empty_name(std::string_view path) {
  for (std::string_view name : key_names(path))
    if (name.empty())
      return true;
  return false;
}

void check(bool holds) {
  if (!holds)
    std::abort();
}

// Answers from the input and checks every path it is given.
class CheckingRegistry final : public RegistryItems {
 public:
  CheckingRegistry(unsigned failures, std::vector<std::string> texts)
      : failures_(failures), texts_(std::move(texts)) {}

  int writes = 0;
  std::vector<std::string> written_keys;

  bool write_text(int root, const std::string& path, const std::string&) override {
    return write(root, path);
  }
  bool write_integer(int root, const std::string& path, std::uint32_t) override {
    return write(root, path);
  }
  std::string read_text(int root, const std::string& path) override {
    check(root == kClassesRoot);
    check(path.size() >= 2 && path[0] == '.');
    return next_ < texts_.size() ? texts_[next_++] : std::string();
  }
  Deletion delete_item(int root, const std::string& path) override {
    check(root == kClassesRoot);
    // One backslash from the root, then a key of names that all hold something: the value it
    // may name lies in a key below the root, and the key it may name is never the root.
    check(path.size() >= 2 && path[0] == '\\');
    check(!has_empty_name(std::string_view(path).substr(1)));
    return static_cast<Deletion>(answer() % 4);
  }

 private:
  bool write(int root, const std::string& path) {
    check(root == kClassesRoot);
    const ItemPath item = divide_item_path(path);
    // The key written into begins with a name: never the root, never a key reached from the
    // root through an empty name.
    check(!key_names(item.key_path).front().empty());
    written_keys.push_back(item.key_path);
    ++writes;
    return answer() % 5 != 0;
  }
  unsigned answer() {
    failures_ = failures_ * 1103515245u + 12345u;
    return failures_ >> 16;
  }

  unsigned failures_;
  std::vector<std::string> texts_;
  std::size_t next_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0)
    return 0;
  const unsigned flags = data[0];
  std::vector<std::string> pieces;
  std::string piece;
  for (std::size_t i = 1; i < size; ++i) {
    if (data[i] == 0) {
      pieces.push_back(piece);
      piece.clear();
    } else {
      piece += static_cast<char>(data[i]);
    }
  }
  pieces.push_back(piece);
  pieces.resize(pieces.size() < 5 ? 5 : pieces.size());

  testkit::RecordingToolkit toolkit;
  toolkit.fields[Control::编辑框_程序路径] = pieces[0];
  toolkit.fields[Control::编辑框_后缀名] = pieces[1];
  toolkit.fields[Control::编辑框_图标路径] = pieces[2];
  toolkit.fields[Control::编辑框_文件类型] = pieces[3];
  toolkit.fields[Control::编辑框_关联名] = pieces[4];
  CheckingRegistry registry(flags >> 2, std::vector<std::string>(pieces.begin() + 5, pieces.end()));
  testkit::RecordingFiles files;
  files.copy_succeeds = (flags & 2) != 0;
  testkit::RecordingShell shell;
  CachedIconPath cached;
  if (flags & 1)
    cached.replace("C:\\WINDOWS\\Temp\\Cache0123456789.ico");
  testkit::RecordingCaptureStep capture{cached, toolkit.events};
  testkit::RecordingRestore restore;
  AssociationServices services{toolkit, registry, files, shell, cached, capture, restore};
  run_association_command(services);

  // An association writes its class entries only under a class name of key names that all hold
  // something; every press ends with one of its statuses, and a box only ever before it.
  const std::string& extensions = pieces[1];
  if (!pieces[0].empty() && !extensions.empty()) {
    const std::string& class_name = pieces[4].empty() ? extensions : pieces[4];
    if (registry.writes > 0)
      check(!has_empty_name(class_name));
    for (const std::string& key : registry.written_keys)
      check(key.compare(0, class_name.size(), class_name) == 0 || key[0] == '.');
  }
  check(toolkit.boxes.size() <= 1);
  if (!extensions.empty())
    check(!toolkit.events.empty() && toolkit.events.back().compare(0, 7, "status:") == 0);
  return 0;
}
