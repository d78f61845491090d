// The keyboard and pad cursor: speed and acceleration, the view's edges, the
// stick's dead zone, pressing with Space and PadA, the mouse taking over, and
// direct bindings.

#include <cmath>

#include "tests/engine/input/input_test_support.h"

namespace {

using engine::Input;
using engine::KeyCode;
using engine::Stick;
using engine::Vector2;

constexpr float W = 540, H = 960;

class KeyCursorTest : public inputtest::InputWorld {
 protected:
  KeyCursorTest() {
    previous_ = {engine::Screen::Width(), engine::Screen::Height()};
    engine::Screen::SetSize(int(W), int(H));
  }
  ~KeyCursorTest() override { engine::Screen::SetSize(previous_.x, previous_.y); }

  engine::KeyCursor& cursor() { return input.Cursor(); }
  void Key(KeyCode key, bool down) {
    input.InjectKey(key, down);
    Frame();
  }
  // Frames of one key held; the cursor's positions after each.
  std::vector<Vector2> Hold(KeyCode key, int frames) {
    std::vector<Vector2> at;
    input.InjectKey(key, true);
    for (int i = 0; i < frames; ++i) {
      Frame();
      at.push_back(cursor().Position());
    }
    input.InjectKey(key, false);
    Frame();
    return at;
  }

  glm::ivec2 previous_{0, 0};
};

TEST_F(KeyCursorTest, ArrowsMoveStraightAndAccelerateToFullSpeedWhileHeld) {
  const engine::CursorSettings s = cursor().settings;
  const int frames = int(std::ceil(s.accelerationSeconds / inputtest::DT)) + 2;
  const struct {
    KeyCode key;
    Vector2 direction;
  } cases[] = {{KeyCode::RightArrow, {1, 0}}, {KeyCode::LeftArrow, {-1, 0}}, {KeyCode::UpArrow, {0, 1}},
               {KeyCode::DownArrow, {0, -1}}, {KeyCode::PadRight, {1, 0}},  {KeyCode::PadUp, {0, 1}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(engine::KeyCodeName(c.key));
    // From the edge behind it, so the way ahead is long enough to reach full
    // speed; the mouse puts the cursor where it is.
    const Vector2 start = Vector2(W / 2, H / 2) - c.direction * Vector2(W / 2, H / 2);
    input.InjectPointerMove(engine::PointerId::MOUSE_LEFT, start);
    Frame();
    EXPECT_FALSE(cursor().Visible());
    const std::vector<Vector2> at = Hold(c.key, frames);
    EXPECT_TRUE(cursor().Visible());
    std::vector<float> steps;
    Vector2 before = start;
    for (Vector2 p : at) {
      const Vector2 step = p - before;
      EXPECT_NEAR(glm::length(step - c.direction * glm::length(step)), 0.0f, 1e-3f);  // straight along the key
      steps.push_back(glm::length(step));
      before = p;
    }
    const float dtH = float(inputtest::DT) * H;
    EXPECT_NEAR(steps.front(), cursor().SpeedAfter(float(inputtest::DT)) * dtH, 1e-3f);
    EXPECT_GT(steps.front(), s.startSpeed * dtH * 0.99f);
    for (size_t i = 1; i < steps.size(); ++i) EXPECT_GE(steps[i], steps[i - 1] - 1e-4f);
    EXPECT_NEAR(steps.back(), s.maxSpeed * dtH, 1e-3f);  // full speed after the acceleration time
    // The primary pointer follows the cursor, unpressed.
    EXPECT_EQ(Vector2(Input::MousePosition()), cursor().Position());
    EXPECT_FALSE(Input::GetMouseButton(0));
  }
}

TEST_F(KeyCursorTest, TurningRoundStartsSlowAgain) {
  const float dtH = float(inputtest::DT) * H;
  input.InjectKey(KeyCode::RightArrow, true);
  for (int i = 0; i < 30; ++i) Frame();
  const Vector2 before = cursor().Position();
  input.InjectKey(KeyCode::RightArrow, false);
  input.InjectKey(KeyCode::LeftArrow, true);  // in the same frame: no frame without a key
  Frame();
  EXPECT_NEAR(before.x - cursor().Position().x, cursor().SpeedAfter(float(inputtest::DT)) * dtH, 1e-3f);
  input.InjectKey(KeyCode::LeftArrow, false);
  Frame();
}

TEST_F(KeyCursorTest, StaysInsideTheView) {
  const struct {
    KeyCode key;
    Vector2 corner;
  } cases[] = {{KeyCode::LeftArrow, {0, H / 2}}, {KeyCode::RightArrow, {W, H / 2}}, {KeyCode::UpArrow, {W / 2, H}},
               {KeyCode::DownArrow, {W / 2, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(engine::KeyCodeName(c.key));
    input.InjectPointerMove(engine::PointerId::MOUSE_LEFT, {W / 2, H / 2});
    Frame();
    Hold(c.key, 240);  // four seconds: far more than the way to the edge
    EXPECT_EQ(cursor().Position(), c.corner);
  }
}

TEST_F(KeyCursorTest, TheStickMovesInProportionPastItsDeadZone) {
  const engine::CursorSettings s = cursor().settings;
  const float dtH = float(inputtest::DT) * H;
  const struct {
    Vector2 deflection;
    Vector2 step;  // per frame
  } cases[] = {
      {{0.1f, 0.1f}, {0, 0}},                   // inside the dead zone: a worn stick drifts, the cursor does not
      {{s.deadZone, 0}, {0, 0}},                // at its edge
      {{0.6f, 0}, {(0.6f - s.deadZone) / (1 - s.deadZone) * s.maxSpeed * dtH, 0}},
      {{0, -1}, {0, -s.maxSpeed * dtH}},        // full deflection, full speed
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.deflection.x << ", " << c.deflection.y);
    input.InjectPointerMove(engine::PointerId::MOUSE_LEFT, {W / 2, H / 2});
    Frame();
    input.InjectStick(Stick::Left, c.deflection);
    Frame();
    const Vector2 first = cursor().Position();
    Frame();
    const Vector2 step = cursor().Position() - first;
    EXPECT_NEAR(step.x, c.step.x, 1e-3f);
    EXPECT_NEAR(step.y, c.step.y, 1e-3f);
    input.InjectStick(Stick::Left, {0, 0});
    Frame();
  }
  // Out-of-range values from a driver are clamped.
  input.InjectStick(Stick::Left, {5, -7});
  Frame();
  EXPECT_EQ(Input::GetStick(Stick::Left), Vector2(1, -1));
}

TEST_F(KeyCursorTest, SpaceAndPadAPressHoldAndReleaseThePrimaryPointerAtTheCursor) {
  for (KeyCode button : {KeyCode::Space, KeyCode::PadA}) {
    SCOPED_TRACE(engine::KeyCodeName(button));
    Hold(KeyCode::RightArrow, 10);
    const Vector2 at = cursor().Position();
    Key(button, true);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Vector2(Input::MousePosition()), at);
    EXPECT_TRUE(cursor().IsPressing());
    // Held while moving: a drag.
    input.InjectKey(KeyCode::UpArrow, true);
    Frame(), Frame(), Frame();
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_GT(Input::MousePosition().y, at.y);
    input.InjectKey(KeyCode::UpArrow, false);
    Key(button, false);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(cursor().IsPressing());
    Frame();
    EXPECT_FALSE(Input::GetMouseButton(0));
  }
}

TEST_F(KeyCursorTest, InFocusModeSpaceIsNoPress) {
  Key(KeyCode::Tab, true);
  Key(KeyCode::Tab, false);
  EXPECT_EQ(cursor().Mode(), engine::NavigationMode::Focus);
  EXPECT_FALSE(cursor().Visible());
  Key(KeyCode::Space, true);
  EXPECT_FALSE(Input::GetMouseButton(0));
  Key(KeyCode::Space, false);
  Hold(KeyCode::LeftArrow, 2);  // an arrow takes the cursor back
  EXPECT_EQ(cursor().Mode(), engine::NavigationMode::Pointer);
  EXPECT_TRUE(cursor().Visible());
}

TEST_F(KeyCursorTest, TheMouseHidesTheCursorAndTakesOverItsPress) {
  Hold(KeyCode::RightArrow, 5);
  Key(KeyCode::Space, true);
  ASSERT_TRUE(Input::GetMouseButton(0));
  input.InjectPointerMove(engine::PointerId::MOUSE_LEFT, {100, 200});
  Frame();
  EXPECT_FALSE(cursor().Visible());
  EXPECT_EQ(cursor().Position(), Vector2(100, 200));
  // The press now belongs to the mouse: letting go of Space does not release it.
  Key(KeyCode::Space, false);
  EXPECT_TRUE(Input::GetMouseButton(0));
  input.InjectPointerUp(engine::PointerId::MOUSE_LEFT, {100, 200});
  Frame();
  EXPECT_FALSE(Input::GetMouseButton(0));
}

TEST_F(KeyCursorTest, ADirectBindingHoldsThePointerAtItsPlaceAndDoesNotSteer) {
  cursor().SetDirectBindings({{KeyCode::LeftArrow, {0.25f, 0.3f}}, {KeyCode::RightArrow, {0.75f, 0.3f}}});
  Key(KeyCode::LeftArrow, true);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_EQ(Vector2(Input::MousePosition()), Vector2(0.25f * W, 0.3f * H));
  Frame(), Frame();
  EXPECT_EQ(Vector2(Input::MousePosition()), Vector2(0.25f * W, 0.3f * H));  // held, not steering
  EXPECT_TRUE(Input::GetMouseButton(0));
  Key(KeyCode::LeftArrow, false);
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  Key(KeyCode::RightArrow, true);
  EXPECT_EQ(Vector2(Input::MousePosition()), Vector2(0.75f * W, 0.3f * H));
  Key(KeyCode::RightArrow, false);
  // Unbound keys still steer.
  const Vector2 before = cursor().Position();
  Hold(KeyCode::UpArrow, 3);
  EXPECT_GT(cursor().Position().y, before.y);
}

TEST(KeyNames, RoundTripAndUnknownNamesAreNone) {
  for (const auto& [key, name] : engine::EnumNames(KeyCode{})) {
    if (key == KeyCode::None) continue;
    EXPECT_EQ(engine::KeyCodeFromName(name), key) << name;
  }
  EXPECT_EQ(engine::KeyCodeFromName("NoSuchKey"), KeyCode::None);
  EXPECT_EQ(engine::KeyCodeFromName("None"), KeyCode::None);
  EXPECT_STREQ(engine::KeyCodeName(static_cast<KeyCode>(9999)), "");
}

}  // namespace
