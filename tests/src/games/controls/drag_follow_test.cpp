// DragMoveUp and DragToMove: an object follows the pointer while a press on it is held.

#include "tests/src/games/controls/controls_test_support.h"

namespace {

using controlstest::ControlsWorld;
using engine::GameObject;
using engine::Vector3;

// Presses on a crate, moves the pointer and compares the crate's position with the expected one,
// within 0.001 on each axis. DragMoveUp changes only the height, while DragToMove puts the crate
// at the pointer's point in the plane z = 0. The tests also cover which press may start a drag:
// the nearest collider under the pointer has to belong to the object, either directly or through
// its Rigidbody.
void ExpectNear(Vector3 actual, Vector3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3);
  EXPECT_NEAR(actual.y, expected.y, 1e-3);
  EXPECT_NEAR(actual.z, expected.z, 1e-3);
}

using DragFollow = ControlsWorld;

TEST_F(DragFollow, FollowsThePointerFromAPressOnTheObjectUntilRelease) {
  struct Case {
    const char* type;
    Vector3 afterFirstMove;  // pointer over (2, 3, 0)
    Vector3 afterSecondMove;  // pointer over (-1, 0.5, 0)
  };
  const Case cases[] = {
      {"DragMoveUp", {1, 3, 2}, {1, 0.5f, 2}},  // only y follows
      {"DragToMove", {2, 3, 0}, {-1, 0.5f, 0}},
  };
  // The left mouse button's pointer can still move after its release, which the hovering step
  // below needs.
  const int MOUSE = engine::PointerId::MOUSE_LEFT;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    GameObject* crate = MakeBox("Crate", {1, 1, 2}, {1, 1, 1});
    ASSERT_NE(crate->AddComponent(c.type), nullptr);

    Press({1, 1, 2}, MOUSE);
    ExpectNear(crate->GetTransform()->GetPosition(), {1, 1, 2});  // the press itself moves nothing
    MoveTo({2, 3, 0}, MOUSE);
    // The crate's centre goes to the pointer without keeping a grab offset. DragToMove also brings
    // it from z = 2 to z = 0, while DragMoveUp leaves x and z as they were.
    ExpectNear(crate->GetTransform()->GetPosition(), c.afterFirstMove);
    MoveTo({-1, 0.5f, 0}, MOUSE);
    ExpectNear(crate->GetTransform()->GetPosition(), c.afterSecondMove);
    Release({-1, 0.5f, 0}, MOUSE);
    MoveTo({0, -3, 0}, MOUSE);  // hovering after the release
    Frame(3);
    ExpectNear(crate->GetTransform()->GetPosition(), c.afterSecondMove);
    engine::DestroyImmediate(crate);
  }
}

TEST_F(DragFollow, APressThatFindsSomethingElseFirstStartsNoDrag) {
  GameObject* crate = MakeBox("Crate", {1, 1, 2}, {1, 1, 1});
  crate->AddComponent<DragToMove>();
  // The ray from the camera at z = -10 to (1, 1, 2) crosses z = 0 near (0.83, 0.83). That is
  // inside the shield, which spans 0.5 to 1.5 in x and y, so the shield is hit first.
  GameObject* shield = MakeBox("Shield", {1, 1, 0}, {1, 1, 0.2f});
  struct Case {
    const char* name;
    Vector3 pressAt;
    bool shieldActive;
  };
  const Case cases[] = {
      {"a press beside the object", {-1.5f, -2, 0}, false},
      {"a press on a collider in front of it", {1, 1, 2}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shield->SetActive(c.shieldActive);
    Press(c.pressAt);
    MoveTo({2, 3, 0});
    MoveTo({-2, -3, 0});
    Release({-2, -3, 0});
    ExpectNear(crate->GetTransform()->GetPosition(), {1, 1, 2});
  }
  // The same press without the shield takes the crate.
  shield->SetActive(false);
  Press({1, 1, 2});
  MoveTo({2, 3, 0});
  ExpectNear(crate->GetTransform()->GetPosition(), {2, 3, 0});
}

TEST_F(DragFollow, AChildColliderOfTheBodyCountsAsTheObject) {
  GameObject* crate = GameObject::Create("Crate");
  crate->GetTransform()->SetPosition({0, 0, 2});
  auto* body = crate->AddComponent<engine::Rigidbody>();
  // Kinematic, so gravity does not move the crate and only the drag can change its height.
  body->isKinematic = true;
  crate->AddComponent<DragMoveUp>();
  GameObject* lid = GameObject::Create("Lid", crate->GetTransform());
  lid->GetTransform()->SetLocalPosition({0, 1, 0});
  // The only collider here. The crate has none of its own, so the press can reach it only through
  // the body that the lid belongs to.
  lid->AddComponent<engine::BoxCollider>()->size = {1, 0.5f, 1};

  Press({0, 1, 2});
  MoveTo({0, -2, 0});
  // The crate's own origin takes the pointer's height, although the press was on the lid 1 unit
  // above it.
  ExpectNear(crate->GetTransform()->GetPosition(), {0, -2, 2});
}

}  // namespace
