// Any fields, registry answers, questions answered and icon state: the association command and
// its removal never set a value of a root itself, never delete a root, and write their class
// entries only below the key names the user typed. Every press ends with one of its statuses.
//
// Input: one byte of answers (bit 0: an icon was captured before; bit 1: the copy succeeds; the
// other bits pick changes that fail and the answers to questions), then the five fields and the
// texts the registry answers reads with, each ended by a NUL byte.

#include <cstdlib>
#include <string>
#include <vector>

#include "assoc/association.h"
#include "recording_services.h"
#include "recording_toolkit.h"

namespace {

using namespace hemu;

void check(bool holds) {
  if (!holds)
    std::abort();
}

unsigned next(unsigned& state) {
  state = state * 1103515245u + 12345u;
  return state >> 16;
}

// Answers every read with the input's texts in turn.
class ScriptedReader final : public testkit::RecordingReader {
 public:
  explicit ScriptedReader(std::vector<std::u16string> texts) : texts_(std::move(texts)) {}
  std::u16string read_text(RegistryRoot, const KeyPath&, std::u16string_view) override {
    return next_ < texts_.size() ? texts_[next_++] : std::u16string();
  }

 private:
  std::vector<std::u16string> texts_;
  std::size_t next_ = 0;
};

// Checks every change it is given, and fails some.
class CheckingPress final : public RegistryPress {
 public:
  explicit CheckingPress(unsigned state) : state_(state) {}
  std::vector<ChangeList> lists;

  PressOutcome apply(const ChangeList& changes) override {
    PressOutcome outcome;
    for (const RegistryChange& change : changes) {
      if (change.kind == RegistryChange::Kind::delete_item)
        check(!change.key.is_root() || !change.name.empty());
      else
        check(!change.key.is_root());
      for (const std::u16string& name : change.key.names())
        check(!name.empty());
      outcome.results.push_back(next(state_) % 5 ? ChangeResult::done : ChangeResult::failed);
    }
    lists.push_back(changes);
    return outcome;
  }

 private:
  unsigned state_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0)
    return 0;
  unsigned state = data[0];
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

  testkit::GbkStandInCodec text;
  testkit::RecordingToolkit toolkit;
  toolkit.fields[Field::编辑框_程序路径] = pieces[0];
  toolkit.fields[Field::编辑框_后缀名] = pieces[1];
  toolkit.fields[Field::编辑框_图标路径] = pieces[2];
  toolkit.fields[Field::编辑框_文件类型] = pieces[3];
  toolkit.fields[Field::编辑框_关联名] = pieces[4];
  for (int i = 0; i < 3; ++i) {
    const unsigned pick = next(state) % 3;
    toolkit.answers.push_back(pick == 0 ? Answer::yes : pick == 1 ? Answer::no : Answer::cancel);
  }
  std::vector<std::u16string> texts;
  for (std::size_t i = 5; i < pieces.size(); ++i)
    texts.push_back(text.widen(pieces[i]));
  ScriptedReader reader(texts);
  ScriptedReader survey(texts);
  survey.subkeys[u""] = {u".a", u".b"};
  CheckingPress press(state);
  testkit::RecordingPaths paths;
  testkit::RecordingFiles files;
  files.copy_succeeds = (data[0] & 2) != 0;
  testkit::RecordingShell shell;
  CachedIconPath cached;
  if (data[0] & 1)
    cached.replace("C:\\WINDOWS\\Temp\\Cache0123456789.ico", pieces[0]);
  testkit::RecordingCaptureStep capture{cached, toolkit.events};
  AssociationServices services{toolkit, text,  reader, press,  survey,
                               paths,   files, shell,  cached, capture};
  run_association_command(services);

  // An association's class entries lie below the class name's own key names.
  const std::string& extensions = pieces[1];
  if (!pieces[0].empty() && !press.lists.empty()) {
    const auto class_key =
        KeyPath::from_key_names(text.widen(pieces[4].empty() ? extensions : pieces[4]));
    check(class_key.has_value());
    for (const RegistryChange& change : press.lists[0]) {
      if (change.root == RegistryRoot::classes) {
        check(change.kind != RegistryChange::Kind::delete_item && !change.key.is_root());
        check(change.key.is_within(*class_key) || change.key.names()[0][0] == u'.');
      }
    }
  }
  if (!extensions.empty())
    check(!toolkit.events.empty() && toolkit.events.back().compare(0, 7, "status:") == 0);
  return 0;
}
