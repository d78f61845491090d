// SwipeMove and SwipeMoveCamera: swipes anywhere on the screen move a node or a camera rig.

#include "tests/src/games/controls/controls_test_support.h"

namespace {

using controlstest::ControlsWorld;
using engine::GameObject;
using engine::Vector3;

// Compares each axis on its own, so a failure names the axis. The tolerance leaves room for
// pointer positions that pass through screen coordinates and for rounded expectations such as
// 1.118.
void ExpectNear(Vector3 actual, Vector3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3);
  EXPECT_NEAR(actual.y, expected.y, 1e-3);
  EXPECT_NEAR(actual.z, expected.z, 1e-3);
}

using SwipeMoving = ControlsWorld;

// The length of the swipe gives the amount and its horizontal direction gives the sign, for the y
// axis too. A swipe to the left therefore lowers y even when the finger goes up.
TEST_F(SwipeMoving, MovesByTheWholeDistanceWithTheSignOfTheHorizontalMotion) {
  struct Case {
    const char* name;
    bool isMoveX, isMoveY;
    Vector3 from, to;
    Vector3 moved;  // added to the node's local position
  };
  // The amounts are lengths: (-0.6, -0.8) is 1 long and (-0.5, 1) is the root of 1.25, about
  // 1.118. With both flags set each axis gets the full length, so (0.6, 0.8) adds 1 to x and 1 to
  // y. The dead zone case is about 0.07 long.
  const Case cases[] = {
      {"to the right moves x on", true, false, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}},
      {"down and left moves x back by the 3D distance", true, false, {1, 1, 0}, {0.4f, 0.2f, 0}, {-1, 0, 0}},
      {"up and left moves y down", false, true, {0, 0, 0}, {-0.5f, 1, 0}, {0, -1.118f, 0}},
      {"down and right moves y up", false, true, {0, 1, 0}, {0.5f, 0, 0}, {0, 1.118f, 0}},
      {"both axes by the same amount", true, true, {0, 0, 0}, {0.6f, 0.8f, 0}, {1, 1, 0}},
      {"inside the dead zone", true, true, {0, 0, 0}, {0.05f, 0.05f, 0}, {0, 0, 0}},
  };
  // The parent's offset of 5 tells local from world: a swipe that wrote world positions would miss
  // the expected local ones.
  GameObject* parent = GameObject::Create("Shelf");
  parent->GetTransform()->SetPosition({5, 0, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Transform* node = GameObject::Create("Node", parent->GetTransform())->GetTransform();
    node->SetLocalPosition({1, 2, 3});
    auto* swipe = GameObject::Create("Swipe")->AddComponent<SwipeMove>();
    swipe->tfRotate = node;
    swipe->isMoveX = c.isMoveX;
    swipe->isMoveY = c.isMoveY;
    Press(c.from);
    MoveTo(c.to);
    ExpectNear(node->GetLocalPosition(), Vector3(1, 2, 3) + c.moved);
    Release(c.to);
    // The swipe reacts to presses anywhere on the screen, so one left over from this case would
    // still respond to the input of the next.
    engine::DestroyImmediate(swipe->GetGameObject());
    engine::DestroyImmediate(node->GetGameObject());
  }
}

TEST_F(SwipeMoving, StopsWithTheRelease) {
  // A mouse still reports motion with no button held, which makes the move to x = 3 after the
  // release possible. The node must stay at the 1 it had reached.
  const int MOUSE = engine::PointerId::MOUSE_LEFT;
  engine::Transform* node = GameObject::Create("Node")->GetTransform();
  auto* swipe = GameObject::Create("Swipe")->AddComponent<SwipeMove>();
  swipe->tfRotate = node;
  Press({0, 0, 0}, MOUSE);
  MoveTo({1, 0, 0}, MOUSE);
  Release({1, 0, 0}, MOUSE);
  MoveTo({3, 0, 0}, MOUSE);  // hovering
  ExpectNear(node->GetLocalPosition(), {1, 0, 0});
}

using SwipeMovingCamera = ControlsWorld;

TEST_F(SwipeMovingCamera, MovesTheRigByTheVerticalMotionWithinItsBounds) {
  struct Case {
    const char* name;
    bool isMoveY;
    float min, max;
    Vector3 from, to;
    Vector3 rigAfter;  // the rig starts at (1, 2, -5)
  };
  // From (1, 2, -5) an upward swipe of 2 takes z to -3, and a downward one of 1.5 takes y to 0.5.
  // The bounds apply to the resulting coordinate, not to the motion: -5 + 3 = -2 is cut to -4, and
  // -5 - 3 = -8 is raised to -6. Equal bounds of 0 are obeyed like any others and do not mean
  // unlimited.
  const Case cases[] = {
      {"z follows an upward swipe", false, -10, 10, {0, -1, 0}, {0, 1, 0}, {1, 2, -3}},
      {"y follows a downward swipe", true, -10, 10, {0, 1, 0}, {0, -0.5f, 0}, {1, 0.5f, -5}},
      {"min = max = 0 pins the moved coordinate", true, 0, 0, {0, -1, 0}, {0, 2, 0}, {1, 0, -5}},
      {"clamped at max", false, -10, -4, {0, -1, 0}, {0, 2, 0}, {1, 2, -4}},
      {"clamped at min", false, -6, 10, {0, 1, 0}, {0, -2, 0}, {1, 2, -6}},
      {"no dead zone, sideways motion ignored", true, -10, 10, {0, 0, 0}, {0.5f, 0.05f, 0}, {1, 2.05f, -5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* rig = GameObject::Create("Rig");
    rig->GetTransform()->SetPosition({1, 2, -5});
    auto* swipe = rig->AddComponent<SwipeMoveCamera>();
    swipe->tfRotate = rig->GetTransform();
    swipe->isMoveY = c.isMoveY;
    swipe->min = c.min;
    swipe->max = c.max;
    Press(c.from);
    MoveTo(c.to);
    ExpectNear(rig->GetTransform()->GetPosition(), c.rigAfter);
    Release(c.to);
    EXPECT_FALSE(swipe->isTouch);
    engine::DestroyImmediate(rig);
  }
}

TEST_F(SwipeMovingCamera, ARigCarryingItsCameraStopsWhenTheFingerStops) {
  GameObject* rig = GameObject::Create("Rig");
  // With the camera on the rig, a resting finger lies over a new world point after each move of
  // the rig. Motion measured against an old world point would then feed itself and the rig would
  // drift on.
  cameraObject->GetTransform()->SetParent(rig->GetTransform());
  auto* swipe = rig->AddComponent<SwipeMoveCamera>();
  swipe->tfRotate = rig->GetTransform();
  swipe->isMoveY = true;
  // Wide enough that the 1 unit of motion is not clamped, so a stop at y = 1 comes from the swipe
  // itself.
  swipe->min = -10;
  swipe->max = 10;
  // Both screen points are fixed up front and injected directly, because converting a world point
  // after the rig has moved would give a different place on the screen.
  engine::Vector2 start = ScreenOf({0, 0, 0});
  engine::Vector2 oneUp = ScreenOf({0, 1, 0});  // taken before the camera moves
  input.InjectPointerDown(0, start);
  Frame();
  input.InjectPointerMove(0, oneUp);
  Frame();
  EXPECT_NEAR(rig->GetTransform()->GetPosition().y, 1, 1e-3);
  Frame(5);  // the finger rests
  EXPECT_NEAR(rig->GetTransform()->GetPosition().y, 1, 1e-3);
  input.InjectPointerUp(0, oneUp);
  Frame();
  EXPECT_FALSE(swipe->isTouch);
  // The release clears the anchor to zero, so the next swipe cannot measure its motion from where
  // this one ended.
  EXPECT_EQ(swipe->vStarPos, Vector3(0, 0, 0));
  EXPECT_NEAR(rig->GetTransform()->GetPosition().y, 1, 1e-3);
}

}  // namespace
