// SwipeObjecjAndMove wired in content to a drag surface's pointer events.

#include "tests/src/games/controls/controls_test_support.h"

namespace {

using controlstest::ControlsWorld;
using engine::GameObject;
using engine::Vector3;

// The surface's front face lies in the plane z = 0, 4 units wide.
constexpr const char* LEVEL = R"({
  "name": "Level",
  "children": [
    { "name": "Ball", "position": [0.5, 3, 0] },
    { "name": "Mover", "components": [ { "type": "SwipeObjecjAndMove", "tfMove": "Ball" } ] },
    { "name": "Surface", "components": [
      { "type": "BoxCollider", "size": [4, 10, 0.2], "center": [0, 0, 0.1] },
      { "type": "EventTrigger", "triggers": [
        { "eventID": "PointerDown", "callback": [ { "target": "Mover", "component": "SwipeObjecjAndMove", "method": "OnPointerDown" } ] },
        { "eventID": "Drag", "callback": [ { "target": "Mover", "component": "SwipeObjecjAndMove", "method": "OnDrag" } ] },
        { "eventID": "PointerUp", "callback": [ { "target": "Mover", "component": "SwipeObjecjAndMove", "method": "OnPointerUp" },
                                               { "target": "Mover", "component": "SwipeObjecjAndMove", "method": "OnPointerUp", "arg": 3 } ] }
      ] } ] }
  ]
})";

// Sets up the level from the JSON above, so the pointer events reach the mover through the
// surface's EventTrigger callbacks, as they would in a real level, and not through direct calls.
class SurfaceDrag : public ControlsWorld {
 protected:
  SurfaceDrag() {
    AddRaycaster();
    auto prefab = engine::content::ParsePrefab(LEVEL, "Level.json");
    level = prefab ? engine::Instantiate(prefab.get()) : nullptr;
    // A level that fails to parse or instantiate leaves mover null. The ASSERT_NE at the head of
    // each test then reports it before anything follows the pointer.
    if (!level) return;
    mover = level->GetTransform()->Find("Mover")->GetGameObject()->GetComponent<SwipeObjecjAndMove>();
    ball = level->GetTransform()->Find("Ball");
  }
  float BallX() const { return ball->GetLocalPosition().x; }

  GameObject* level = nullptr;
  SwipeObjecjAndMove* mover = nullptr;
  engine::Transform* ball = nullptr;
};

TEST_F(SurfaceDrag, MovesByTheHitMotionAndReanchorsAfterLeavingTheSurface) {
  ASSERT_NE(mover, nullptr);
  ASSERT_EQ(mover->tfMove.Get(), ball);
  Press({0.25f, 0, 0});
  EXPECT_TRUE(mover->isDragging);
  // The press anchors the drag at the hit's x. The ball stays at 0.5, so it keeps its offset to
  // the pointer instead of jumping under it.
  EXPECT_NEAR(mover->lastDragX, 0.25f, 1e-3);
  struct Step {
    const char* name;
    Vector3 pointer;
    float ballX;
  };
  // Traced from the anchor 0.25 and the ball at 0.5: the move to 1.25 adds 1 and gives 1.5. At 2.8
  // the ray misses the surface, so nothing moves. The return at -1 just sets a new anchor, as a
  // motion of -2.25 from 1.25 would throw the ball to -0.75. From there the move to 0 adds 1 and
  // gives 2.5.
  const Step steps[] = {
      {"along the surface", {1.25f, 0, 0}, 1.5f},
      {"off the surface (it ends at x = 2)", {2.8f, 0, 0}, 1.5f},
      {"back on it far away: no jump", {-1, 0, 0}, 1.5f},
      {"along it again", {0, 0.5f, 0}, 2.5f},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    MoveTo(s.pointer);
    EXPECT_NEAR(BallX(), s.ballX, 1e-3);
  }
  Release({0, 0.5f, 0});
  EXPECT_FALSE(mover->isDragging);
  // The last step also rose by 0.5, yet the ball's height is still the 3 it has in the content.
  EXPECT_NEAR(ball->GetLocalPosition().y, 3, 1e-6);
}

TEST_F(SurfaceDrag, CountsOnlyMouseButtonsAndTheFirstTouch) {
  ASSERT_NE(mover, nullptr);
  struct Case {
    const char* name;
    int pointerId;
    float moved;
  };
  const Case cases[] = {
      {"left mouse button", engine::PointerId::MOUSE_LEFT, 1},
      {"right mouse button", engine::PointerId::MOUSE_RIGHT, 1},
      {"first touch", 0, 1},
      {"second touch", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The ball is not put back between cases, so each one measures its own motion from wherever
    // the last one left the ball.
    float before = BallX();
    if (c.pointerId == 1) Press({3, 4, 0}, 0);  // the first finger rests off the surface
    Press({0, 0, 0}, c.pointerId);
    MoveTo({1, 0, 0}, c.pointerId);
    EXPECT_NEAR(BallX() - before, c.moved, 1e-3);
    Release({1, 0, 0}, c.pointerId);
    if (c.pointerId == 1) Release({3, 4, 0}, 0);
  }
}

TEST_F(SurfaceDrag, IgnoresEventsThatAreNotPointerEvents) {
  ASSERT_NE(mover, nullptr);
  engine::BaseEventData plain;
  mover->OnPointerDown(&plain);
  mover->OnPointerDown(nullptr);
  EXPECT_FALSE(mover->isDragging);
  // Set by hand so that a drag is under way: OnDrag and OnPointerUp then have a state they could
  // change, and an untouched flag and ball show that they returned early.
  mover->isDragging = true;
  mover->OnDrag(&plain);
  mover->OnPointerUp(nullptr);
  EXPECT_TRUE(mover->isDragging);
  EXPECT_NEAR(BallX(), 0.5f, 1e-6);
}

}  // namespace
