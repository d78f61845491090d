#include <gtest/gtest.h>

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
