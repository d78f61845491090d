// MyPhysicsRaycaster: pointer hits nearest first, and the texture coordinate of the nearest.

#include "tests/src/games/controls/controls_test_support.h"

namespace {

using controlstest::ControlsWorld;
using engine::GameObject;
using engine::RaycastResult;
using engine::Vector2;
using engine::Vector3;

// Casts the pointer's ray through a MyPhysicsRaycaster on the main camera and checks the records
// it appends and the texture coordinate it keeps. Some tests call Raycast directly with event data
// that holds only a screen position. Others press through the event system, which runs the cast
// during the frame, and then read the result. Boxes have sides of 2 unless given another size, so
// one at z = 0 shows its front face at z = -1.
class PointerRaycast : public ControlsWorld {
 protected:
  PointerRaycast() { raycaster = cameraObject->AddComponent<MyPhysicsRaycaster>(); }
  engine::PointerEventData PointerAt(Vector3 world) {
    engine::PointerEventData data;
    data.position = ScreenOf(world);
    return data;
  }
  MyPhysicsRaycaster* raycaster = nullptr;
};

TEST_F(PointerRaycast, ReportsEveryHitNearestFirstAfterTheRecordsAlreadyThere) {
  // Made far first, so the physics order of creation is not the answer.
  MakeBox("Far", {0, 0, 6});
  MakeBox("Mid", {0, 0, 3});
  MakeBox("Near", {0, 0, 0});
  // The ray runs along the z axis and meets front faces at z = -1, 2 and 5, which are 9, 12 and 15
  // units from the camera.
  engine::PointerEventData data = PointerAt({0, 0, 0});
  std::vector<RaycastResult> results(1);  // someone else's record
  raycaster->Raycast(data, results);
  ASSERT_EQ(results.size(), 4u);
  const char* names[] = {"Near", "Mid", "Far"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(names[i]);
    // Skips the record that was already in the list.
    const RaycastResult& r = results[i + 1];
    ASSERT_NE(r.gameObject.Get(), nullptr);
    EXPECT_EQ(r.gameObject.Get()->GetName(), names[i]);
    EXPECT_EQ(r.module.Get(), raycaster);
    // The index counts from the start of the whole list, so the nearest hit has index 1 here and
    // not 0.
    EXPECT_EQ(r.index, i + 1);
    EXPECT_EQ(r.depth, 0);
    EXPECT_EQ(r.sortingOrder, 0);
    EXPECT_EQ(r.screenPosition, data.position);
    EXPECT_NEAR(r.worldNormal.z, -1, 1e-4);
    // For i = 0 the record before this one is the foreign one, whose distance means nothing here.
    if (i > 0) {
      EXPECT_LT(results[i].distance, r.distance);
    }
  }
  EXPECT_NEAR(results[1].worldPosition.z, -1, 1e-3);

  // The limit has to keep the nearest hits, not the first ones made: Far was created first and is
  // the one to drop out.
  raycaster->maxRayIntersections = 2;
  results.clear();
  raycaster->Raycast(data, results);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[1].gameObject.Get()->GetName(), "Mid");
}

TEST_F(PointerRaycast, PressesTheNearestColliderThroughTheEventSystem) {
  MakeBox("Far", {0, 0, 4});
  MakeBox("Near", {0, 0, 0});
  Press({0, 0, 0});
  engine::PointerEventData* data = engine::EventSystem::Current().GetPointerData(0);
  // The lookup may find no data for the pointer, so it is checked before use.
  ASSERT_NE(data, nullptr);
  ASSERT_NE(data->pointerPressRaycast.gameObject.Get(), nullptr);
  EXPECT_EQ(data->pointerPressRaycast.gameObject.Get()->GetName(), "Near");
  EXPECT_EQ(data->pointerPressRaycast.module.Get(), raycaster);
}

TEST_F(PointerRaycast, GivesTheTextureCoordinateOfTheNearestHit) {
  EXPECT_EQ(raycaster->GetHitTexCoord(), Vector2(0, 0));  // no cast yet
  struct Case {
    const char* name;
    const char* nearest;  // in front of a box that is always behind
    Vector3 pointer;      // on the plane of the front faces, z = -1
    Vector2 expected;
  };
  // The box's face runs from -1 to 1, so x = 0.5 gives u = (0.5 + 1) / 2 = 0.75 and y = -0.5 gives
  // v = 0.25. A miss and a shape without a mapping both have to reset the coordinate to (0, 0).
  const Case cases[] = {
      {"a box: across its front face", "", {0.5f, -0.5f, -1}, {0.75f, 0.25f}},
      {"a sphere in front of the box", "Sphere", {0, 0, -1}, {0.75f, 0.5f}},
      {"a capsule has no texture mapping", "Capsule", {0, 0, -1}, {0, 0}},
      {"nothing under the pointer", "", {2.5f, 4, -1}, {0, 0}},
  };
  MakeBox("Box", {0, 0, 0}, {2, 2, 2});
  MakeBox("Back", {0, 0, 8}, {2, 2, 2});  // hit too, but never the nearest
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // First a hit elsewhere on the box, so a stale coordinate would show.
    Press({-0.5f, 0.5f, -1});
    EXPECT_NEAR(raycaster->GetHitTexCoord().x, 0.25f, 1e-3);
    EXPECT_NEAR(raycaster->GetHitTexCoord().y, 0.75f, 1e-3);
    Release({-0.5f, 0.5f, -1});

    // Made only after the first press, which has to reach the box itself.
    GameObject* front = nullptr;
    // Compared as a std::string because == on two char pointers would compare addresses.
    if (std::string(c.nearest) == "Sphere") {
      front = GameObject::Create("Sphere");
      front->GetTransform()->SetPosition({0, 0, -2});
      front->AddComponent<engine::SphereCollider>()->radius = 0.5f;
    } else if (std::string(c.nearest) == "Capsule") {
      front = GameObject::Create("Capsule");
      front->GetTransform()->SetPosition({0, 0, -2});
      front->AddComponent<engine::CapsuleCollider>();
    }
    Press(c.pointer);
    Vector2 uv = raycaster->GetHitTexCoord();
    EXPECT_NEAR(uv.x, c.expected.x, 1e-3);
    EXPECT_NEAR(uv.y, c.expected.y, 1e-3);
    Release(c.pointer);
    // Removed before the next case, whose first press needs a clear view of the box.
    if (front) engine::DestroyImmediate(front);
  }
}

}  // namespace
