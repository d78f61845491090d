// World-space text: its size and anchor without a device, and how it draws.

#include <gtest/gtest.h>

#include "tests/engine/render/render_fixture.h"

namespace rendertest {
namespace {

// Sets only the string and the position; font, sizes, anchor and colours keep the component's
// defaults, so each test states the settings it depends on.
TextMesh* MakeText(const std::string& text, Vector3 position = {0, 0, 0}) {
  GameObject* o = GameObject::Create("Text");
  o->GetTransform()->SetPosition(position);
  auto* t = o->AddComponent<TextMesh>();
  t->text = text;
  return t;
}

TEST(TextMeshLayout, SizeFollowsFontSizeTimesCharacterSize) {
  World world;
  TextMesh* text = MakeText("Pancakes");
  text->fontSize = 50;
  const Vector2 base = text->GetLocalSize();
  // One em is half a unit: a line of this font is a little taller than that.
  EXPECT_GT(base.y, 0.5f);
  EXPECT_LT(base.y, 0.7f);
  EXPECT_GT(base.x, 2 * base.y) << "a word is wider than it is tall";

  // Character size and font size are doubled one at a time, with the first put back to 1 in
  // between, so each comparison with the base size shows one factor alone.
  text->characterSize = 2;
  EXPECT_NEAR(text->GetLocalSize().y, 2 * base.y, 1e-4f);
  text->characterSize = 1;
  text->fontSize = 100;
  // Looser than the check on character size: doubling the font size need not double the line
  // height exactly.
  EXPECT_NEAR(text->GetLocalSize().y, 2 * base.y, 0.03f);
  text->text = "Pancakes\nSyrup";
  // The font size is still 100, so one line is about 2 * base.y tall; two lines must pass 1.8
  // times that, or 3.6 * base.y.
  EXPECT_GT(text->GetLocalSize().y, 1.8f * 2 * base.y) << "two lines";
  text->text = "";
  EXPECT_EQ(text->GetLocalSize(), Vector2(0, 0));
}

TEST(TextMeshLayout, AnchorPicksThePointOfTheBlockAtTheObject) {
  World world;
  TextMesh* text = MakeText("Waffle");
  const Vector2 size = text->GetLocalSize();
  struct Case {
    TextAnchor anchor;
    Vector2 corner;  // the rectangle's lower left, in block sizes
  };
  // The corner is relative to the object. UpperLeft is {0, -1}: the block starts at the object's x
  // and one block height below it, which puts its top edge at the object. UpperRight also moves it
  // left by its full width.
  const Case cases[] = {
      {TextAnchor::UpperLeft, {0, -1}},         {TextAnchor::UpperRight, {-1, -1}},
      {TextAnchor::MiddleCenter, {-0.5f, -0.5f}}, {TextAnchor::MiddleLeft, {0, -0.5f}},
      {TextAnchor::LowerCenter, {-0.5f, 0}},    {TextAnchor::LowerRight, {-1, 0}},
  };
  for (const Case& c : cases) {
    text->anchor = c.anchor;
    const Rect r = text->GetLocalRect();
    EXPECT_NEAR(r.x, c.corner.x * size.x, 1e-5f) << static_cast<int>(c.anchor);
    EXPECT_NEAR(r.y, c.corner.y * size.y, 1e-5f) << static_cast<int>(c.anchor);
    // Compared exactly: an anchor moves the block but must not change its size.
    EXPECT_EQ(Vector2(r.width, r.height), size);
  }
}

TEST(TextMeshLayout, AMissingFontIsReportedOnceAndMeasuresNothing) {
  World world;
  TextMesh* text = MakeText("Jam");
  text->font = "NoSuchFont.ttf";
  // Capturing starts before the first measurement, which is where the missing font gets reported.
  platform::log::Capture log;
  EXPECT_EQ(text->GetLocalSize(), Vector2(0, 0));
  // Asked a second time on purpose: the count of 1 below shows that the failure is not reported
  // again.
  EXPECT_EQ(text->GetLocalSize(), Vector2(0, 0));
  EXPECT_EQ(log.Count("NoSuchFont.ttf"), 1);
}

class TextMeshDrawing : public DeviceTest {};

// Pixels close to `color` inside and outside a screen rectangle.
std::pair<int, int> CountColour(const gfx::Image& frame, Rect inside, Color color) {
  int in = 0, out = 0;
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x) {
      // The tolerance of 40 per channel also takes in glyph edges slightly blended with the
      // background. A channel of 0.2 is 51, so values from 11 to 91 match.
      if (!Near(PixelAt(frame, x, y), color, 40)) continue;
      (inside.Contains({float(x), float(y)}) ? in : out) += 1;
    }
  return {in, out};
}

TEST_F(TextMeshDrawing, DrawsTheTextInItsColourInsideItsRectangle) {
  Camera* camera = MakeCamera(Color(0, 0, 0));
  TextMesh* text = MakeText("Blueberry", {-1, 1, 0});
  text->color = Color(0.2f, 0.9f, 0.3f);
  text->anchor = TextAnchor::UpperLeft;
  const gfx::Image frame = Frames();

  const Rect local = text->GetLocalRect();
  // Two opposite corners are enough, since neither the text nor the camera is rotated and the
  // rectangle stays upright on screen.
  const Vector3 lowerLeft = camera->WorldToScreenPoint(text->GetTransform()->TransformPoint({local.x, local.y, 0}));
  const Vector3 upperRight = camera->WorldToScreenPoint(
      text->GetTransform()->TransformPoint({local.x + local.width, local.y + local.height, 0}));
  // Two pixels of margin on each side, hence 4 more in width and height, so edge pixels are not
  // counted as stray. The anchor checks below take the 2 off again.
  Rect screen{lowerLeft.x - 2, lowerLeft.y - 2, upperRight.x - lowerLeft.x + 4, upperRight.y - lowerLeft.y + 4};
  // Anchored at its upper left corner: the block hangs right and down from the object.
  const Vector3 anchor = camera->WorldToScreenPoint(text->GetTransform()->GetPosition());
  EXPECT_NEAR(screen.x + 2, anchor.x, 1.0f);
  EXPECT_NEAR(screen.y + screen.height - 2, anchor.y, 1.0f);

  const auto [in, out] = CountColour(frame, screen, text->color);
  EXPECT_GT(in, int(screen.width * screen.height * 0.08f)) << "glyph pixels in the text's rectangle";
  EXPECT_EQ(out, 0) << "nothing of the text's colour outside it";

  text->color.a = 0.0f;
  // Draws a new frame but searches the old rectangle, where the same colour was found before the
  // alpha went to 0.
  EXPECT_EQ(CountColour(Frames(), screen, Color(0.2f, 0.9f, 0.3f)).first, 0) << "a clear text draws nothing";
}

TEST_F(TextMeshDrawing, OutlineFromItsWidthAndColourSurroundsTheGlyphs) {
  Camera* camera = MakeCamera(Color(0, 0, 0));
  TextMesh* text = MakeText("Toffee");
  // At this size one em is one unit, so an outline width of 0.08 adds 0.16 units to the block's
  // width.
  text->fontSize = 100;
  text->color = Color(1, 1, 1);
  const Color red(1, 0, 0);
  text->outlineColor = red;
  const Vector2 plainSize = text->GetLocalSize();
  // The rectangle is far larger than the frame, so the inside count covers the whole picture. The
  // outline colour is already set, which shows that the colour alone draws nothing.
  EXPECT_EQ(CountColour(Frames(), {0, 0, 1e6f, 1e6f}, red).first, 0) << "no outline while its width is 0";

  text->outlineWidth = 0.08f;
  // The block grows by the outline on each side: 8% of an em (one unit here).
  EXPECT_NEAR(text->GetLocalSize().x - plainSize.x, 2 * 0.08f, 0.03f);
  const gfx::Image frame = Frames();
  // Read after the outline is set, so the rectangle includes the growth; the one behind plainSize
  // would leave outline pixels outside.
  const Rect local = text->GetLocalRect();
  const Vector3 lowerLeft = camera->WorldToScreenPoint(text->GetTransform()->TransformPoint({local.x, local.y, 0}));
  const Vector3 upperRight = camera->WorldToScreenPoint(
      text->GetTransform()->TransformPoint({local.x + local.width, local.y + local.height, 0}));
  const Rect screen{lowerLeft.x - 2, lowerLeft.y - 2, upperRight.x - lowerLeft.x + 4, upperRight.y - lowerLeft.y + 4};
  const auto [outline, stray] = CountColour(frame, screen, red);
  // Fill and outline cannot be mixed up: near white needs green of at least 215, near red at most
  // 40.
  const int fill = CountColour(frame, screen, text->color).first;
  EXPECT_GT(outline, int(screen.width * screen.height * 0.05f)) << "outline pixels around the glyphs";
  EXPECT_EQ(stray, 0);
  EXPECT_GT(fill, int(screen.width * screen.height * 0.03f)) << "the glyphs still show over their outline";
}

TEST_F(TextMeshDrawing, RasterisesAgainOnlyWhenItsScreenSizeChangesNoticeably) {
  Camera* camera = MakeCamera(Color(0, 0, 0));
  MakeText("Cinnamon");
  // Each call draws one frame and returns the count for that frame alone, so the expectations
  // below depend on their order: every call meets the blocks cached by the ones before.
  const auto rasterised = [&] {
    Frames();
    return RenderSystem::Current().LastStats().textsRasterised;
  };
  EXPECT_EQ(rasterised(), 1);
  EXPECT_EQ(rasterised(), 0) << "cached";
  camera->GetTransform()->SetPosition({0, 0, -9.9f});  // one per cent nearer
  EXPECT_EQ(rasterised(), 0) << "within one size step";
  // The distance falls from 10 to 4, which makes the glyphs 2.5 times as large on screen, against
  // about 1.01 times in the step before.
  camera->GetTransform()->SetPosition({0, 0, -4});
  EXPECT_EQ(rasterised(), 1) << "much nearer: sharper glyphs";
}

TEST_F(TextMeshDrawing, KeepsBlocksWhileTheyAreDrawnAndReleasesForgottenOnes) {
  MakeCamera(Color(0, 0, 0));
  MakeText("Nutmeg", {0, 1, 0});  // drawn all along
  TextMesh* hidden = MakeText("Clove", {0, -1, 0});
  Frames();
  EXPECT_EQ(RenderSystem::Current().LastStats().textsRasterised, 2);
  // Disabling stops the drawing without destroying the component, so the same text can come back
  // later and need its block again.
  hidden->SetEnabled(false);
  Frames(400);  // about seven seconds at 60 frames per second
  hidden->SetEnabled(true);
  // Exactly one frame, because the stats describe the last frame. A count of 2 would mean that
  // Nutmeg's block, drawn during the whole wait, had been dropped as well.
  Frames();
  EXPECT_EQ(RenderSystem::Current().LastStats().textsRasterised, 1) << "only the forgotten block is made again";
}

}  // namespace
}  // namespace rendertest
