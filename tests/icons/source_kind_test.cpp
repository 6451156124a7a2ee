/*
 * Checks that source_kind decides from a path's last three bytes alone, folding only A to Z: ico
 * gives an icon file; exe, dll and icl give a module; anything else, including a trailing space or
 * dot or fewer than three bytes, gives none.
 */
#include "icons/source_kind.h"

#include <gtest/gtest.h>

namespace hemu {
namespace {

TEST(SourceKind, JudgesTheLastThreeBytes) {
  const struct {
    std::string path;
    SourceKind kind;
  } cases[] = {
      {"C:\\icons\\picture.ico", SourceKind::icon_file},
      {"C:\\ICONS\\PICTURE.ICO", SourceKind::icon_file},
      {"a.IcO", SourceKind::icon_file},
      {"C:\\Windows\\notepad.exe", SourceKind::module},
      {"C:\\WINDOWS\\SYSTEM\\SHELL.DLL", SourceKind::module},
      {"moricons.icl", SourceKind::module},
      {"C:\\tools\\runexe", SourceKind::module},
      {"exe", SourceKind::module},
      {"ico", SourceKind::icon_file},
      {"C:\\arrow.cur", SourceKind::none},
      {"C:\\picture.bmp", SourceKind::none},
      {"C:\\picture.png", SourceKind::none},
      {"C:\\program.exe ", SourceKind::none},
      {"C:\\icon.ico.", SourceKind::none},
      {"xe", SourceKind::none},
      {"", SourceKind::none},
      // Only A-Z fold: a lead byte of a GBK character is no letter, whatever its value.
      {std::string("a.\xc5") + "xe", SourceKind::none},
      {std::string("a.\xa5") + "co", SourceKind::none},
  };
  // No dot is needed, so runexe counts as ending in exe.
  for (const auto& c : cases) {
    EXPECT_EQ(source_kind(c.path), c.kind) << c.path;
  }
}

}  // namespace
}  // namespace hemu
