#include <gtest/gtest.h>

#include "engine/gfx/gfx.h"

namespace engine::gfx {
namespace {

const glm::vec4 WHITE(1.0f);
const glm::vec4 RED(1.0f, 0.0f, 0.0f, 1.0f);
const glm::vec4 HALF_GREEN(0.0f, 1.0f, 0.0f, 128.0f / 255.0f);

TEST(RichText, SplitsSizeAndColourRuns) {
  struct Case {
    std::string text;
    std::vector<TextRun> runs;
  };
  const std::vector<Case> cases = {
      {"plain", {{"plain", 40, WHITE}}},
      {"a<size=80>b</size>c", {{"a", 40, WHITE}, {"b", 80, WHITE}, {"c", 40, WHITE}}},
      // Quoted values and percentages, as the game's format strings use them.
      {"<size=\"80\">32%</size>", {{"32%", 80, WHITE}}},
      {"<size=50%>x</size>", {{"x", 20, WHITE}}},
      {"<color=#FF0000>red</color> and <COLOR=#00ff0080>g</COLOR>",
       {{"red", 40, RED}, {" and ", 40, WHITE}, {"g", 40, HALF_GREEN}}},
      // Nested and crossed tags each close their own kind.
      {"<color=#FF0000>r<size=20>s</color>t</size>",
       {{"r", 40, RED}, {"s", 20, RED}, {"t", 20, WHITE}}},
      // An unclosed tag runs to the end.
      {"a<size=60>b", {{"a", 40, WHITE}, {"b", 60, WHITE}}},
      // A tag that changes nothing does not split the text.
      {"a<size=40>b</size>c", {{"abc", 40, WHITE}}},
      {"", {}},
      {"<size=10></size>", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseRichText(c.text, 40.0f, WHITE), c.runs);
  }
}

TEST(RichText, KeepsAnythingThatIsNotAWellFormedTagAsText) {
  const std::string literal[] = {
      "1 < 2 > 0",          "</size>stray close", "<b>bold</b>",       "<size=>x",
      "<size=-5>x",         "<size=abc>x",        "<color=red>x",      "<color=#12345>x",
      "<color=#GG0000>x",   "open <size=40",      "<size=nan>x",       "<colour=#FFFFFF>x",
  };
  for (const std::string& text : literal) {
    SCOPED_TRACE(text);
    const std::vector<TextRun> runs = ParseRichText(text, 40.0f, WHITE);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].text, text);
    EXPECT_EQ(runs[0].size, 40.0f);
  }
}

}  // namespace
}  // namespace engine::gfx
