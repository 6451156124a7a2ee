// Paths as users type or paste them.
#include "assoc/typed_path.h"

#include <gtest/gtest.h>

namespace hemu {
namespace {

TEST(TypedPath, OnePairOfQuotesAndTheBlanksAroundGo) {
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\x.exe", "C:\\x.exe"},
      {"\"C:\\Program Files\\a b.exe\"", "C:\\Program Files\\a b.exe"},
      {"  \"C:\\x.exe\"\t", "C:\\x.exe"},
      {"\" C:\\x.exe \"", "C:\\x.exe"},
      {"\"\"C:\\x.exe\"\"", "\"C:\\x.exe\""},  // one pair only
      {"\"C:\\x.exe", "\"C:\\x.exe"},          // no pair
      {"\"", "\""},
      {"\"\"", ""},
      {"   ", ""},
      // 0x81 0x22 is one (invalid) two-byte character: its second byte is no closing quote.
      {std::string("\"a\x81\""), std::string("\"a\x81\"")},
  };
  for (const auto& [typed, cleaned] : cases)
    EXPECT_EQ(clean_typed_path(typed), cleaned) << typed;
}

TEST(TypedPath, BareNamesHaveNoFolderAndNoDrive) {
  const std::pair<std::string, bool> cases[] = {
      {"notepad.exe", true},
      {"notepad", true},
      {"a b.exe", true},
      {"C:\\x.exe", false},
      {"bin\\x.exe", false},
      {"bin/x.exe", false},
      {"C:x.exe", false},
      {"", false},
      {std::string("\x95\x5c.exe"), true},  // the trail byte 0x5C is no backslash
  };
  for (const auto& [path, bare] : cases)
    EXPECT_EQ(is_bare_name(path), bare) << path;
}

}  // namespace
}  // namespace hemu
