#include <gtest/gtest.h>

#include "engine/gfx/gfx.h"

namespace engine::gfx {
namespace {

TEST(Letterbox, FitsTheViewCentredWithBars) {
  struct Case {
    glm::ivec2 drawable;
    PixelRect expected;
  };
  const Case cases[] = {
      {{540, 960}, {0, 0, 540, 960}},        // exact
      {{1080, 1920}, {0, 0, 1080, 1920}},    // exact, larger
      {{1920, 1080}, {656, 0, 608, 1080}},   // landscape: bars left and right (607.5 rounds up)
      {{1000, 1000}, {218, 0, 563, 1000}},   // square: 562.5 rounds up
      {{1080, 2400}, {0, 240, 1080, 1920}},  // tall phone: bars top and bottom
      {{1, 1}, {0, 0, 1, 1}},                // never smaller than a pixel
      {{0, 960}, {0, 0, 0, 0}},              // minimised window
      {{-4, 10}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.drawable.x << "x" << c.drawable.y);
    EXPECT_EQ(Letterbox(c.drawable), c.expected);
  }
}

TEST(Letterbox, NonPositiveAspectFillsTheDrawable) {
  EXPECT_EQ(Letterbox({800, 600}, 0.0f), (PixelRect{0, 0, 800, 600}));
  EXPECT_EQ(Letterbox({800, 600}, -1.0f), (PixelRect{0, 0, 800, 600}));
}

TEST(Letterbox, MapsWindowPointsToViewPixelsFromTheBottomLeft) {
  // A landscape window on a double-density screen: 960x540 units, 1920x1080 pixels.
  const glm::ivec2 window(960, 540), drawable(1920, 1080);
  const PixelRect view = Letterbox(drawable);  // x 656, width 608
  struct Case {
    glm::vec2 windowPoint, viewPoint;
    bool inside;
  };
  const Case cases[] = {
      {{480, 270}, {304, 540}, true},   // window centre = view centre
      {{328, 540}, {0, 0}, true},       // view's bottom-left corner
      {{632, 0}, {608, 1080}, true},    // view's top-right corner
      {{100, 270}, {-456, 540}, false}, // over the left bar
      {{900, 10}, {1144, 1060}, false}, // over the right bar
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.windowPoint.x << "," << c.windowPoint.y);
    const glm::vec2 p = WindowToView(c.windowPoint, window, drawable, view);
    EXPECT_NEAR(p.x, c.viewPoint.x, 1e-3f);
    EXPECT_NEAR(p.y, c.viewPoint.y, 1e-3f);
    EXPECT_EQ(ViewContains(view, p), c.inside);
  }
}

TEST(Letterbox, EmptyWindowMapsOutsideTheView) {
  const PixelRect view = Letterbox({540, 960});
  EXPECT_FALSE(ViewContains(view, WindowToView({10, 10}, {0, 0}, {540, 960}, view)));
}

}  // namespace
}  // namespace engine::gfx
