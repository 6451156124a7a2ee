#include "registry/restore_file_name.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace hemu {
namespace {

struct NameCase {
  LocalTime time;
  unsigned sequence;
  std::u16string name;
};

TEST(RestoreFileName, TimeOfThePressAndSequence) {
  const NameCase cases[] = {
      {{2026, 12, 12, 17, 30, 5}, 1, u"20261212-173005-01.reg"},
      {{2026, 12, 12, 17, 30, 5}, 2, u"20261212-173005-02.reg"},
      {{2027, 1, 2, 3, 4, 5}, 12, u"20270102-030405-12.reg"},
      {{2027, 1, 2, 0, 0, 0}, 99, u"20270102-000000-99.reg"},
      {{2027, 1, 2, 23, 59, 59}, 100, u"20270102-235959-100.reg"},
      {{999, 1, 1, 0, 0, 0}, 0, u"09990101-000000-00.reg"},
      {{12345, 10, 31, 9, 8, 7}, 4294967295u, u"123451031-090807-4294967295.reg"},
  };
  for (const NameCase& c : cases)
    EXPECT_EQ(restore_file_name(c.time, c.sequence), c.name) << c.sequence;
}

// A user looking for the file of a press finds them in the order of the presses.
TEST(RestoreFileName, NamesSortByTime) {
  const LocalTime times[] = {{2026, 9, 30, 23, 59, 59}, {2026, 10, 1, 0, 0, 0},
                             {2026, 10, 1, 0, 0, 1},    {2026, 10, 1, 9, 0, 0},
                             {2026, 10, 1, 10, 0, 0},   {2027, 1, 1, 0, 0, 0}};
  std::vector<std::u16string> names;
  for (const LocalTime& time : times) {
    names.push_back(restore_file_name(time, 1));
    names.push_back(restore_file_name(time, 2));
  }
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
}

TEST(RestoreFileName, FolderInsideTheIconStore) {
  EXPECT_EQ(restore_folder(u"C:\\windows\\"), u"C:\\windows\\QVFileRel\\RegBackup");
  // Kept out of the macros, whose texts are narrowed to the code page.
  const std::u16string outside_the_code_page = u"D:\\系统ñ\\";
  EXPECT_EQ(restore_folder(outside_the_code_page), outside_the_code_page + u"QVFileRel\\RegBackup");
  EXPECT_EQ(restore_folder(u"C:\\windows"), u"C:\\windows\\QVFileRel\\RegBackup");
  // Without a Windows folder the icon store is relative, and so is the restore folder.
  EXPECT_EQ(restore_folder(u""), u"QVFileRel\\RegBackup");
}

}  // namespace
}  // namespace hemu
