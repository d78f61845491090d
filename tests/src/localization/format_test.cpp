/*
 * Checks three text helpers without any world or manager: filling numbered placeholders, writing
 * numbers in short form, and splitting the key of a generated level into a shared key and a
 * number. The tables pair inputs with exact results, including inputs that must come through
 * unchanged.
 */
#include <gtest/gtest.h>

#include "src/localization/localization.h"

namespace {

// A doubled brace folds into one, and a placeholder that has no matching argument is copied as it
// stands. The second argument carries quotes and a percent sign to show that arguments go in
// verbatim.
TEST(FormatText, FillsPlaceholdersAndKeepsWhatItCannotFill) {
  const std::vector<std::string> args = {"7", "<size=\"80\">32%</size>"};
  struct Case {
    const char* format;
    const char* expected;
  } cases[] = {
      {"Level {0}", "Level 7"},
      {"{1} and {0}, {0} again", "<size=\"80\">32%</size> and 7, 7 again"},
      {"{{0}} is literal", "{0} is literal"},
      {"closing }} brace", "closing } brace"},
      {"{2} is out of range", "{2} is out of range"},
      {"{x} and {} stay", "{x} and {} stay"},
      {"{-1} stays", "{-1} stays"},
      {"unclosed {0", "unclosed {0"},
      {"stray } and { braces", "stray } and { braces"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatText(c.format, args), c.expected) << c.format;
}

TEST(FormatText, ArgumentsAreNotFormattedAgain) {
  // The inserted "{1}" must not be scanned again, or the result would be "xx".
  EXPECT_EQ(FormatText("{0}{1}", {"{1}", "x"}), "{1}x");
}

// 0.1f widened to double is slightly more than 0.1, yet must print as "0.1", while 1.0 / 3.0 keeps
// its 16 digits. Negative zero loses its sign.
TEST(FormatNumber, WritesTheShortestPlainForm) {
  struct Case {
    double value;
    const char* expected;
  } cases[] = {
      {1.0, "1"},           {2.5, "2.5"},       {-3.0, "-3"},  {0.0, "0"},      {-0.0, "0"},
      {100000.0, "100000"}, {0.1f, "0.1"},      {1.0 / 3.0, "0.3333333333333333"},
      {12345678.0, "12345678"},                 {1e20, "1e+20"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatNumber(c.value), c.expected) << c.value;
}

}  // namespace

TEST(SharedLevelKeys, AGeneratedLevelsKeyNamesItsGamesSharedKeyAndItsNumber) {
  struct Case {
    const char* id;
    const char* shared;  // nullptr: not a generated level's key
    int number;
  };
  const Case cases[] = {
      {"SANDWICH_GEN07", "SANDWICH_GEN", 7},
      {"HINT_DONUTCOLOR_GEN30", "HINT_DONUTCOLOR_GEN", 30},
      {"END_PIECES_GEN100", "END_PIECES_GEN", 100},
      {"SANDWICH_7", nullptr, 0},
      {"SANDWICH_GEN7", nullptr, 0},     // one digit is not the generator's name
      {"SANDWICH_GEN0X", nullptr, 0},
      {"SANDWICH_GEN", nullptr, 0},      // the shared key itself
      {"_GEN01", nullptr, 0},            // no game
      {"UI_GENERIC_GENRE", nullptr, 0},
  };
  for (const Case& c : cases) {
    const std::optional<SharedLevelKey> shared = SharedKeyOfGeneratedLevel(c.id);
    // Rows without a shared key end here, since there is no result to read.
    if (!c.shared) {
      EXPECT_FALSE(shared) << c.id;
      continue;
    }
    ASSERT_TRUE(shared) << c.id;
    EXPECT_EQ(shared->key, c.shared) << c.id;
    EXPECT_EQ(shared->number, c.number) << c.id;
  }
}
