#include <gtest/gtest.h>

#include <algorithm>

#include "engine/gfx/gfx.h"
#include "platform/log/log.h"

namespace engine::gfx {
namespace {

class FontLibraryTest : public testing::Test {
 protected:
  void SetUp() override {
    latin_.path = FindSystemFont("DejaVuSans.ttf");
    cjk_.path = FindSystemFont("NotoSansCJK-Regular.ttc");
    ASSERT_FALSE(latin_.path.empty()) << "DejaVu Sans is part of the build's packages";
  }

  TextStyle Style(float size = 32.0f) const {
    TextStyle s;
    s.font = latin_;
    s.size = size;
    return s;
  }

  FontLibrary fonts_;
  FontFace latin_, cjk_;
};

TEST_F(FontLibraryTest, MeasuresOneLineAndGrowsWithSize) {
  const TextMetrics small = fonts_.Measure("Hello", Style(20));
  const TextMetrics large = fonts_.Measure("Hello", Style(40));
  EXPECT_EQ(small.lineCount, 1);
  EXPECT_GT(small.size.x, 20);
  EXPECT_GT(small.size.y, 15);
  EXPECT_NEAR(float(large.size.x) / float(small.size.x), 2.0f, 0.2f);
  // Sizes scale by pixels per unit, as the UI asks at the view's real size.
  EXPECT_EQ(fonts_.Measure("Hello", Style(20), 2.0f).size, large.size);
}

TEST_F(FontLibraryTest, WrapsAtWordsWithinTheWidth) {
  TextStyle style = Style();
  const TextMetrics oneLine = fonts_.Measure("one two three four five six", style);
  style.wrapWidth = float(oneLine.size.x) / 2.5f;
  const TextMetrics wrapped = fonts_.Measure("one two three four five six", style);
  EXPECT_GE(wrapped.lineCount, 3);
  EXPECT_LE(float(wrapped.size.x), style.wrapWidth);
  EXPECT_GT(wrapped.size.y, oneLine.size.y * 2);
  // A word longer than the width is broken between letters rather than overflowing.
  style.wrapWidth = 40.0f;
  const TextMetrics broken = fonts_.Measure("Incomprehensibilities", style);
  EXPECT_GT(broken.lineCount, 3);
  EXPECT_LE(broken.size.x, 40);
}

TEST_F(FontLibraryTest, HonoursNewlinesAndLineSpacing) {
  TextStyle style = Style();
  const TextMetrics three = fonts_.Measure("a\nb\n\nc", style);
  EXPECT_EQ(three.lineCount, 4);
  style.lineSpacing = 2.0f;
  const TextMetrics spaced = fonts_.Measure("a\nb\n\nc", style);
  EXPECT_EQ(spaced.lineCount, 4);
  EXPECT_GT(spaced.size.y, three.size.y + 2 * 32);
}

TEST_F(FontLibraryTest, WrapsTextWithoutSpacesBetweenCharacters) {
  if (cjk_.path.empty()) GTEST_SKIP() << "no CJK font on this machine";
  TextStyle style = Style();
  style.font = cjk_;
  const std::string text = "今日はいい天気ですね。明日も晴れるでしょう。";
  const TextMetrics one = fonts_.Measure(text, style);
  style.wrapWidth = float(one.size.x) / 3.0f;
  const TextMetrics wrapped = fonts_.Measure(text, style);
  EXPECT_GE(wrapped.lineCount, 3);
  EXPECT_LE(float(wrapped.size.x), style.wrapWidth);
}

TEST_F(FontLibraryTest, RichSizeTagsMakeTallerLines) {
  const TextMetrics plain = fonts_.Measure("Score 32%", Style());
  const TextMetrics rich = fonts_.Measure("Score <size=\"80\">32%</size>", Style());
  EXPECT_EQ(rich.lineCount, 1);
  EXPECT_GT(rich.size.y, plain.size.y * 2);
  TextStyle literal = Style();
  literal.richText = false;
  EXPECT_GT(fonts_.Measure("Score <size=\"80\">32%</size>", literal).size.x, rich.size.x);
}

TEST_F(FontLibraryTest, RendersAlignedColouredLines) {
  TextStyle style = Style(40);
  style.color = {1.0f, 0.0f, 0.0f, 1.0f};
  style.horizontal = HorizontalAlign::Right;
  TextMetrics metrics;
  const Image block = fonts_.Render("WWWWWW\nI", style, 1.0f, &metrics);
  ASSERT_FALSE(block.Empty());
  EXPECT_EQ(glm::ivec2(block.width, block.height), metrics.size);
  // The short second line sits at the right edge: ink only in its right part.
  int leftInk = 0, rightInk = 0, redInk = 0;
  for (int y = block.height / 2 + 4; y < block.height; ++y) {
    for (int x = 0; x < block.width; ++x) {
      const glm::u8vec4 p = block.At(x, y);
      if (p.w < 128) continue;
      (x < block.width / 2 ? leftInk : rightInk) += 1;
      if (p.x > 200 && p.y < 40 && p.z < 40) ++redInk;
    }
  }
  EXPECT_EQ(leftInk, 0);
  EXPECT_GT(rightInk, 20);
  EXPECT_EQ(redInk, rightInk);
}

TEST_F(FontLibraryTest, OutlineIsDrawnInItsColourAroundTheGlyphs) {
  TextStyle plain = Style(64);
  TextStyle outlined = plain;
  constexpr int WIDTH = 5;
  outlined.outlineWidth = float(WIDTH);
  outlined.outlineColor = {1.0f, 0.0f, 0.0f, 1.0f};
  const Image fill = fonts_.Render("I", plain);
  TextMetrics metrics;
  const Image both = fonts_.Render("I", outlined, 1.0f, &metrics);
  ASSERT_FALSE(fill.Empty());
  // The block grows by the outline on every side, and measuring says so.
  EXPECT_EQ(both.width, fill.width + 2 * WIDTH);
  EXPECT_EQ(both.height, fill.height + 2 * WIDTH);
  EXPECT_EQ(metrics.size, fonts_.Measure("I", outlined).size);

  // Across the stem's middle row: white inside, red just outside on both sides,
  // where the plain block is transparent.
  const int y = fill.height / 2;
  int left = -1, right = -1;
  for (int x = 0; x < fill.width; ++x)
    if (fill.At(x, y).w > 250) {
      if (left < 0) left = x;
      right = x;
    }
  ASSERT_GE(left, 3) << "the stem should not touch the block's edge";
  const auto red = [](glm::u8vec4 p) { return p.w > 200 && p.x > 200 && p.y < 60 && p.z < 60; };
  const auto white = [](glm::u8vec4 p) { return p.w > 200 && p.x > 230 && p.y > 230 && p.z > 230; };
  EXPECT_TRUE(white(both.At((left + right) / 2 + WIDTH, y + WIDTH)));
  for (const int outside : {left - 3, right + 3}) {
    EXPECT_TRUE(red(both.At(outside + WIDTH, y + WIDTH))) << "at x " << outside;
    EXPECT_EQ(fill.At(std::clamp(outside, 0, fill.width - 1), y).w, 0) << "at x " << outside;
  }
  // Nothing but outline and fill: the corners stay clear.
  EXPECT_EQ(both.At(0, 0).w, 0);
}

// A single character drawn through a fallback is the same picture as the
// character drawn with the face that has it; the face that lacks it draws
// something else (its missing-glyph box).
TEST_F(FontLibraryTest, FallbackDrawsEachCharacterWithTheFirstFaceThatHasIt) {
  if (cjk_.path.empty()) GTEST_SKIP() << "no CJK font on this machine";
  platform::log::Capture capture;
  platform::log::SetConsoleEnabled(false);
  const auto style = [&](const FontFace& font, std::vector<FontFace> fallbacks) {
    TextStyle s = Style(40);
    s.font = font;
    s.fallbacks = std::move(fallbacks);
    return s;
  };
  const struct {
    const char* text;
    FontFace primary, fallback;
  } cases[] = {
      {"\xE3\x81\x93", latin_, cjk_},      // a kana inside Latin text
      {"\xE2\x9A\x99", cjk_, latin_},      // the settings gear inside Japanese text
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Image through = fonts_.Render(c.text, style(c.primary, {{"no-such-font.ttf", 0}, c.fallback}));
    const Image direct = fonts_.Render(c.text, style(c.fallback, {}));
    const Image missing = fonts_.Render(c.text, style(c.primary, {}));
    ASSERT_FALSE(through.Empty());
    EXPECT_EQ(through.width, direct.width);
    EXPECT_EQ(through.height, direct.height);
    EXPECT_TRUE(through.pixels == direct.pixels);
    EXPECT_FALSE(missing.width == direct.width && missing.pixels == direct.pixels);
  }
  // In a mixed line each part keeps its own face's width.
  const int latinWidth = fonts_.Measure("Ab", style(latin_, {})).size.x;
  const int kanaWidth = fonts_.Measure("\xE3\x81\x93", style(cjk_, {})).size.x;
  EXPECT_NEAR(fonts_.Measure("Ab\xE3\x81\x93", style(latin_, {cjk_})).size.x, latinWidth + kanaWidth, 2);
  platform::log::SetConsoleEnabled(true);
  // A fallback that cannot be opened is skipped with one line, not retried per character.
  EXPECT_EQ(capture.Count("Gfx: cannot open font 'no-such-font.ttf'"), 1);
}

TEST_F(FontLibraryTest, UnusableFontLogsOnceAndGivesNothing) {
  platform::log::Capture capture;
  platform::log::SetConsoleEnabled(false);
  TextStyle style = Style();
  style.font = {"no-such-font.ttf", 0};
  EXPECT_FALSE(fonts_.CanOpen(style.font));
  EXPECT_EQ(fonts_.Measure("text", style).size, glm::ivec2(0));
  EXPECT_TRUE(fonts_.Render("text", style).Empty());
  platform::log::SetConsoleEnabled(true);
  EXPECT_EQ(capture.Count("Gfx: cannot open font 'no-such-font.ttf'"), 1);
}

TEST_F(FontLibraryTest, EmptyTextIsAnEmptyBlock) {
  EXPECT_EQ(fonts_.Measure("", Style()).lineCount, 0);
  EXPECT_TRUE(fonts_.Render("", Style()).Empty());
  EXPECT_TRUE(fonts_.Render("<size=40></size>", Style()).Empty());
}

}  // namespace
}  // namespace engine::gfx
