/*
 * Feeds text to ParseLanguageFile and checks the table it fills, one "key|text" entry per line.
 * The parser returns the number of faulty lines and adds to whatever the table already holds. The
 * parameterised cases cover lines that load without a fault; the plain tests cover faulty lines
 * and a table that is not empty.
 */
#include <gtest/gtest.h>

#include "platform/log/log.h"
#include "src/localization/localization.h"

namespace {

struct LineCase {
  const char* name;
  std::string file;
  std::string key;
  std::string expected;
};

class LanguageFileLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(LanguageFileLines, ReadsTheTextOfTheKey) {
  LocalizationTable table;
  // Zero means that no line was faulty, so odd forms such as extra bars or an empty text are still
  // valid.
  EXPECT_EQ(ParseLanguageFile(GetParam().file, table), 0);
  auto it = table.find(GetParam().key);
  // Must stop the test, since the next line reads through the iterator.
  ASSERT_NE(it, table.end()) << "key \"" << GetParam().key << "\" missing";
  EXPECT_EQ(it->second, GetParam().expected);
}

// The lambda makes each case's name part of its test name, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Format, LanguageFileLines,
    ::testing::Values(
        LineCase{"Plain", "UI_NEXT|Next\n", "UI_NEXT", "Next"},
        LineCase{"TwoBarsKeepOnlyTheMiddle", "UI_NEXT|Next|ignored part\n", "UI_NEXT", "Next"},
        LineCase{"ThreeBars", "A|one|two|three", "A", "one"},
        LineCase{"BackslashNIsALineBreak", "HINT|Drag\\nand drop\n", "HINT", "Drag\nand drop"},
        LineCase{"LoneBackslashStays", "PATH|a\\b\\", "PATH", "a\\b\\"},
        LineCase{"CarriageReturnStays", "UI_OK|OK\r\nUI_NO|No\r\n", "UI_OK", "OK\r"},
        LineCase{"NothingIsTrimmed", " KEY |  spaced  \n", " KEY ", "  spaced  "},
        LineCase{"FirstDuplicateWins", "UI_OK|first\nUI_OK|second\n", "UI_OK", "first"},
        LineCase{"EmptyText", "EMPTY|\n", "EMPTY", ""},
        LineCase{"LastLineWithoutLineFeed", "A|1\nB|2", "B", "2"},
        LineCase{"ByteOrderMarkIsNotPartOfTheKey", "\xEF\xBB\xBFUI_LEVEL|Level {0}\n", "UI_LEVEL", "Level {0}"},
        LineCase{"Utf8Text", "JP|\xE3\x83\xAC\xE3\x83\x99\xE3\x83\xAB {0}\n", "JP", "\xE3\x83\xAC\xE3\x83\x99\xE3\x83\xAB {0}"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LanguageFile, SkipsBlankLinesAndFaultyLinesButLoadsTheRest) {
  // The errors are expected, so they are kept off the console; the capture still records them. The
  // setting outlives this test and is switched back right after the call.
  platform::log::SetConsoleEnabled(false);
  platform::log::Capture log;
  LocalizationTable table;
  const int faults = ParseLanguageFile("A|1\n\n   \n\t\r\nno bar here\r\nB|2\nalso broken\n", table);
  platform::log::SetConsoleEnabled(true);

  EXPECT_EQ(faults, 2);
  EXPECT_EQ(table.size(), 2u);
  EXPECT_EQ(table["A"], "1");
  EXPECT_EQ(table["B"], "2");
  // One error per faulty line, naming the line (without its carriage return).
  EXPECT_EQ(log.Count("[Localization]"), 2);
  EXPECT_TRUE(log.Contains("[Localization]no bar here-"));
  EXPECT_TRUE(log.Contains("[Localization]also broken-"));
  EXPECT_EQ(log.AtLeast(platform::log::Level::Error).size(), 2u);
}

TEST(LanguageFile, KeepsWhatTheTableAlreadyHeld) {
  LocalizationTable table{{"A", "old"}};
  // Entries are added and never overwritten, so replacing a language calls for an empty table.
  ParseLanguageFile("A|new\nB|2\n", table);
  EXPECT_EQ(table["A"], "old");
  EXPECT_EQ(table["B"], "2");
}

}  // namespace
