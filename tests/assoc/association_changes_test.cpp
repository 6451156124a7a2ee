// The two change lists on plain values: exactly the writes and deletions the roads make, in
// their order.
#include "assoc/association_changes.h"

#include <gtest/gtest.h>

#include "change_list_text.h"
#include "recording_services.h"

namespace hemu {
namespace {

using testkit::describe;
using Lines = std::vector<std::u16string>;

// Each extension gets a dot put before it as typed, so the empty member gives "." and ".x" gives
// "..x", and "a\\b" stays one member.
TEST(AssociationChanges, ClassEntriesThenOneEntryPerExtension) {
  const AssociationEntries entries{*KeyPath::from_key_names(u"App\\Doc"),
                                   u"App\\Doc",
                                   u"Doc\u00f1",
                                   open_command(u"C:\\Mu\u00f1oz\\app.exe"),
                                   u"C:\\W\\QVFileRel\\Cache1.ico,0",
                                   {u"txt", u"", u".x", u"a\\b"}};
  // In each line the text after "|" is the value name, and an empty name there is the key's
  // default value; the class's four entries come before any extension's entry.
  EXPECT_EQ(describe(association_changes(entries)),
            (Lines{
                u"set App\\Doc| = Doc\u00f1",
                u"int App\\Doc|EditFlags = 2",
                u"set App\\Doc\\Shell\\Open\\Command| = \"C:\\Mu\u00f1oz\\app.exe\" \"%1\"",
                u"set App\\Doc\\DefaultIcon| = C:\\W\\QVFileRel\\Cache1.ico,0",
                u"set .txt| = App\\Doc",
                u"set .| = App\\Doc",
                u"set ..x| = App\\Doc",
                u"set .a\\b| = App\\Doc",
            }));
}

// Only "Cls" names a class, so only it is deleted; the empty and "x\\\\y" entries are still
// emptied, after all deletions.
TEST(RemovalChanges, ReadsEachEntryAndDeletesItsClassDeepestFirst) {
  testkit::RecordingReader reader;
  reader.texts[u".a|"] = u"Cls";
  reader.texts[u".b|"] = u"";
  reader.texts[u".c|"] = u"x\\\\y";  // an empty key name: names nothing
  const ChangeList changes = removal_changes({u"a", u"b", u"c"}, reader);
  // Each extension's default value is read once, in the order given.
  EXPECT_EQ(reader.reads, (Lines{u".a|", u".b|", u".c|"}));
  // A "del" line names the parent key, then the subkey, so every key goes after its children and
  // "del |Cls" comes last.
  EXPECT_EQ(describe(changes),
            (Lines{u"del Cls|DefaultIcon", u"del Cls\\Shell\\Open|Command", u"del Cls\\Shell|Open",
                   u"del Cls|Shell", u"del |Cls", u"set .a| = ", u"set .b| = ", u"set .c| = "}));
}

TEST(OpenCommand, QuotesTheProgramPathAsGiven) {
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"C:\\Windows\\notepad.exe", u"\"C:\\Windows\\notepad.exe\" \"%1\""},
      {u"C:\\Program Files\\a b.exe", u"\"C:\\Program Files\\a b.exe\" \"%1\""},
      {u"", u"\"\" \"%1\""},
  };
  for (const auto& [path, command] : cases) {
    EXPECT_EQ(open_command(path), command);
    // The two quotes, the space and the four characters of "%1" in quotes add 7; the empty path
    // gives "" "%1", which is 7 characters.
    EXPECT_EQ(open_command(path).size(), path.size() + 7);
  }
}

}  // namespace
}  // namespace hemu
