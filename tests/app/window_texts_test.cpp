// The window's text rules: the help text, the dialog's filter list and the fatal error box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/dialog_filter.h"
#include "app/fatal_error_text.h"
#include "app/help_text.h"

namespace hemu {
namespace {

using namespace std::string_literals;

// The help text is split on CRLF; the piece after the last CRLF counts as the twelfth line.
TEST(HelpText, IsTwelveLinesOf593Bytes) {
  const std::string help = kHelpText;
  EXPECT_EQ(help.size(), 593u);
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = help.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(help.substr(start, end - start));
  lines.push_back(help.substr(start));
  ASSERT_EQ(lines.size(), 12u);
  for (int empty : {3, 5, 7, 9, 11})
    EXPECT_EQ(lines[empty - 1], "") << empty;
  EXPECT_EQ(lines[0], "程序路径:关联程序的绝对路径，如果留空则取消关联");
  EXPECT_EQ(lines[11],
            "图标预览中会显示图标的最小尺寸，关联后，程序图标会根据实际情况显示，不必太过在意，仅供"
            "参考");
  // Every LF must follow a CR; the first LF is never at index 0, since the first line is not
  // empty.
  for (std::size_t at = help.find('\n'); at != std::string::npos; at = help.find('\n', at + 1))
    EXPECT_EQ(help[at - 1], '\r') << at;
}

struct FilterCase {
  const char* name;
  std::string text;
  std::string list;
};

class DialogFilter : public ::testing::TestWithParam<FilterCase> {};

// A separator is a | that is not a GBK trail byte; each becomes NUL, and two NULs are appended
// unless the text already ended in two separators, so "A|*.a|" gains two while "A|*.a||" gains
// none.
TEST_P(DialogFilter, TurnsSeparatorsIntoNulsEndingWithAnEmptyPair) {
  EXPECT_EQ(dialog_filter_list(GetParam().text), GetParam().list);
}

// "\x81|" is one GBK character whose trail byte is "|"; it is no separator.
INSTANTIATE_TEST_SUITE_P(
    Cases, DialogFilter,
    ::testing::Values(FilterCase{"program_browse", "可执行程序exe|*.exe|所有文件|*.*",
                                 "可执行程序exe\0*.exe\0所有文件\0*.*\0\0"s},
                      FilterCase{"already_ends_with_two", "A|*.a||", "A\0*.a\0\0"s},
                      FilterCase{"ends_with_one", "A|*.a|", "A\0*.a\0\0\0"s},
                      FilterCase{"empty", "", "\0\0"s},
                      FilterCase{"trail_byte_is_no_separator", "X\x81|Y|*.y", "X\x81|Y\0*.y\0\0"s},
                      FilterCase{"trail_bytes_do_not_end_it", "A|*.\x81||", "A\0*.\x81|\0\0\0"s}),
    [](const auto& info) { return std::string(info.param.name); });

struct FatalCase {
  const char* name;
  std::string message;
  int code;
  std::string text;
};

class FatalErrorText : public ::testing::TestWithParam<FatalCase> {};

// The code line appears only for a non-zero code and the message line only for a non-empty
// message; with neither, the text is the heading and one blank line.
TEST_P(FatalErrorText, HoldsTheCodeAndMessageLinesOnlyWhenGiven) {
  EXPECT_EQ(fatal_error_text(GetParam().message, GetParam().code), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FatalErrorText,
    ::testing::Values(FatalCase{"window_not_made", "载入启动窗口失败", 0,
                                "运行时出错!\r\n\r\n错误信息：载入启动窗口失败\r\n"},
                      FatalCase{"code_and_message", "m", -5,
                                "运行时出错!\r\n\r\n错误代码：-5\r\n\r\n错误信息：m\r\n"},
                      FatalCase{"neither", "", 0, "运行时出错!\r\n\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hemu
