// Pointer positions under letterboxing: the view keeps its portrait aspect
// inside any window, presses on the bars go nowhere, and a resize moves the
// mapping with the view.

#include <gtest/gtest.h>

#include <optional>

#include "engine/input/input.h"
#include "engine/window/window.h"

namespace {

using engine::Vector2;

engine::WindowGeometry Geometry(glm::ivec2 window, int density = 1) {
  const glm::ivec2 drawable = window * density;
  return {window, drawable, engine::gfx::Letterbox(drawable)};
}

SDL_Event Button(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = x;
  e.button.y = y;
  return e;
}

class Letterboxed : public ::testing::Test {
 protected:
  // Presses and releases the left button at a window point; the press as the game saw it, if it did.
  std::optional<Vector2> Click(const engine::WindowGeometry& g, int x, int y) {
    world.Step(1.0 / 60.0);
    translator.Translate(Button(SDL_MOUSEBUTTONDOWN, x, y), g, Input());
    world.Step(1.0 / 60.0);
    std::optional<Vector2> seen;
    for (const engine::PointerFrame& f : Input().Frames())
      if (f.id == engine::PointerId::MOUSE_LEFT && f.pressed) seen = f.position;
    translator.Translate(Button(SDL_MOUSEBUTTONUP, x, y), g, Input());
    world.Step(1.0 / 60.0);
    return seen;
  }
  bool Released() {
    for (const engine::PointerFrame& f : Input().Frames())
      if (f.id == engine::PointerId::MOUSE_LEFT && f.released) return true;
    return false;
  }
  engine::InputSystem& Input() { return engine::InputSystem::Current(); }

  engine::World world;
  engine::InputTranslator translator;
};

TEST(LetterboxGeometry, ViewKeepsThePortraitAspectInAnyWindow) {
  struct Case {
    glm::ivec2 window;
    engine::gfx::PixelRect view;
  };
  const Case cases[] = {
      {{540, 960}, {0, 0, 540, 960}},      // the game's own shape: no bars
      {{1000, 1000}, {218, 0, 563, 1000}}, // wide: bars left and right
      {{400, 1000}, {0, 144, 400, 711}},   // tall: bars above and below
      {{1920, 1080}, {656, 0, 608, 1080}}, // a landscape full screen
  };
  for (const Case& c : cases) EXPECT_EQ(Geometry(c.window).view, c.view) << c.window.x << "x" << c.window.y;
}

TEST_F(Letterboxed, PointsInsideMapToTheViewAndPointsOnTheBarsGoNowhere) {
  struct Case {
    const char* where;
    glm::ivec2 window;
    int density;
    glm::ivec2 point;
    std::optional<Vector2> seen;  // in view pixels, bottom-left origin
  };
  const Case cases[] = {
      {"centre of a wide window", {1000, 1000}, 1, {500, 500}, Vector2(282, 500)},
      {"view's top-left corner", {1000, 1000}, 1, {218, 0}, Vector2(0, 1000)},
      {"view's bottom-right corner", {1000, 1000}, 1, {781, 1000}, Vector2(563, 0)},
      {"left bar next to the view", {1000, 1000}, 1, {217, 500}, std::nullopt},
      {"right bar", {1000, 1000}, 1, {900, 10}, std::nullopt},
      {"window corner on a bar", {1000, 1000}, 1, {0, 0}, std::nullopt},
      {"tall window, inside", {400, 1000}, 1, {200, 500}, Vector2(200, 356)},
      {"tall window, top bar", {400, 1000}, 1, {200, 100}, std::nullopt},
      {"tall window, bottom bar", {400, 1000}, 1, {10, 990}, std::nullopt},
      {"dense screen, inside", {500, 500}, 2, {250, 250}, Vector2(282, 500)},
      {"dense screen, bar", {500, 500}, 2, {100, 250}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    const std::optional<Vector2> seen = Click(Geometry(c.window, c.density), c.point.x, c.point.y);
    ASSERT_EQ(seen.has_value(), c.seen.has_value());
    if (seen) {
      EXPECT_EQ(*seen, *c.seen);
    }
    // A release matches only a press the game saw.
    EXPECT_EQ(Released(), c.seen.has_value());
  }
}

TEST_F(Letterboxed, AResizeMovesTheMappingWithTheView) {
  // The same window point is on the bar of a wide window and inside once the window is narrowed.
  EXPECT_EQ(Click(Geometry({1000, 1000}), 100, 500), std::nullopt);
  EXPECT_EQ(Click(Geometry({200, 1000}), 100, 500), Vector2(100, 178));
}

TEST_F(Letterboxed, ADragThatBeganInTheViewEndsOverTheBars) {
  const engine::WindowGeometry g = Geometry({1000, 1000});
  world.Step(1.0 / 60.0);
  translator.Translate(Button(SDL_MOUSEBUTTONDOWN, 500, 500), g, Input());
  world.Step(1.0 / 60.0);
  translator.Translate(Button(SDL_MOUSEBUTTONUP, 50, 500), g, Input());
  world.Step(1.0 / 60.0);
  EXPECT_TRUE(Released());
}

}  // namespace
