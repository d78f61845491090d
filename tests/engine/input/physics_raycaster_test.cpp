// The 3D raycaster: pointers find physics colliders through a camera.

#include "tests/engine/input/input_test_support.h"

#include "engine/physics/physics.h"

namespace {

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;
using inputtest::Events;
using inputtest::InputWorld;
using inputtest::Names;
using Strings = std::vector<std::string>;

// A camera at z = -10 looking along +z at the origin, as level scenes have it.
class PhysicsPointer : public InputWorld {
 protected:
  // The base fixture's members, the world among them, are built before this body runs, so the
  // world is there when the camera object is created. Camera and raycaster sit on one object, and
  // a press through this raycaster is expected to report that camera.
  PhysicsPointer() {
    GameObject* go = GameObject::Create("Main Camera");
    go->SetTag("MainCamera");
    go->GetTransform()->SetPosition({0, 0, -10});
    camera = go->AddComponent<engine::Camera>();
    raycaster = go->AddComponent<engine::PhysicsRaycaster>();
  }
  // The box comes from MakeTarget, so it carries a Recorder and its events land in Events(). The
  // size is the full extent around the position: the default 2 at z = 0 puts the front face at z =
  // -1.
  GameObject* MakeBox(const std::string& name, Vector3 position, Vector3 size = {2, 2, 2}) {
    GameObject* go = MakeTarget(name);
    go->GetTransform()->SetPosition(position);
    go->AddComponent<engine::BoxCollider>()->size = size;
    return go;
  }
  // While the camera fills the view, the ray through this pixel runs along the z axis and meets a
  // box at x = y = 0.
  Vector2 Center() const { return {engine::Screen::Width() / 2.0f, engine::Screen::Height() / 2.0f}; }

  engine::Camera* camera = nullptr;
  engine::PhysicsRaycaster* raycaster = nullptr;
};

TEST_F(PhysicsPointer, PressesTheNearestColliderWithTheWorldPointOfTheHit) {
  MakeBox("Front", {0, 0, 0});
  MakeBox("Back", {0, 0, 5});
  Down(0, Center());
  ASSERT_EQ(Names(), (Strings{"Front:Enter", "Front:Down"}));
  // Hover is handled before the press within the frame, so index 0 is the Enter and index 1 the
  // Down.
  const inputtest::Seen& down = Events()[1];
  EXPECT_NEAR(down.pressWorld.x, 0, 1e-4);
  EXPECT_NEAR(down.pressWorld.y, 0, 1e-4);
  EXPECT_NEAR(down.pressWorld.z, -1, 1e-4);  // the front face

  engine::PointerEventData* data = engine::EventSystem::Current().GetPointerData(0);
  ASSERT_NE(data, nullptr);
  const engine::RaycastResult& hit = data->pointerPressRaycast;
  EXPECT_EQ(hit.module.Get(), raycaster);
  // The distance counts from the near clip plane, not from the camera: the face at z = -1 is 9
  // units from the camera at z = -10, less the near plane's own distance.
  EXPECT_NEAR(hit.distance, 9 - camera->nearClipPlane, 1e-3);
  EXPECT_NEAR(hit.worldNormal.z, -1, 1e-4);
  EXPECT_EQ(hit.screenPosition, Center());
  EXPECT_EQ(data->PressEventCamera(), camera);

  std::vector<engine::RaycastResult> all;
  // The press went to Front alone, but the full list keeps Back behind it: its front face at z = 4
  // is 14 units from the camera, against 9 for Front.
  engine::EventSystem::Current().RaycastAll(*data, all);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[1].gameObject.Get()->GetName(), "Back");
  EXPECT_LT(all[0].distance, all[1].distance);
}

TEST_F(PhysicsPointer, DragReportsTheWorldPointUnderThePointerEachFrame) {
  // At 0.2 deep the front face lies at z = -0.1, which is 9.9 units in front of the camera. That
  // is the depth handed to ScreenToWorldPoint below, so the two must change together.
  MakeBox("Surface", {0, 0, 0}, {10, 10, 0.2f});
  Vector2 c = Center();
  Down(0, c);
  // This move gives both BeginDrag and Drag in its one frame, so the two Drag events sit at
  // indices 3 and 4.
  Move(0, {c.x + 100, c.y});
  Move(0, {c.x - 100, c.y});
  ASSERT_EQ(Names(), (Strings{"Surface:Enter", "Surface:Down", "Surface:BeginDrag", "Surface:Drag", "Surface:Drag"}));
  EXPECT_GT(Events()[3].currentWorld.x, 0.5f);
  EXPECT_LT(Events()[4].currentWorld.x, -0.5f);
  EXPECT_NEAR(Events()[4].pressWorld.x, 0, 1e-4);  // the press hit stays where it was
  // The world point is where the camera's ray through the pointer meets the surface.
  engine::Vector3 expected = camera->ScreenToWorldPoint({c.x - 100, c.y, 9.9f});
  EXPECT_NEAR(Events()[4].currentWorld.x, expected.x, 1e-3);
  EXPECT_NEAR(Events()[4].currentWorld.y, expected.y, 1e-3);
}

TEST_F(PhysicsPointer, UiLikeRaycasterComesBeforeTheColliderBehindIt) {
  MakeBox("Box", {0, 0, 0});
  GameObject* button = MakeTarget("Button");
  Vector2 c = Center();
  // The rectangle reaches 5 pixels to each side of the center, so the later press 20 pixels to the
  // right misses it. Button has no collider, so the physics raycaster cannot find it.
  MakeRectRaycaster("Canvas", 0)->Add(button, {c.x - 5, c.y - 5, 10, 10});
  Down(0, c);
  Up(0, c);
  Down(0, {c.x + 20, c.y});  // beside the button, still on the box
  EXPECT_EQ(Names(), (Strings{"Button:Enter", "Button:Down", "Button:Up", "Button:Click", "Button:Exit", "Box:Enter",
                              "Box:Down"}));
}

TEST_F(PhysicsPointer, FindsOnlyWhatTheMasksTriggersAndViewAllow) {
  struct Case {
    const char* name;
    uint32_t cullingMask;
    uint32_t eventMask;
    bool trigger;
    bool queriesHitTriggers;
    engine::Rect cameraRect;
    bool hit;
  };
  constexpr uint32_t ALL = 0xFFFFFFFFu;
  // Every bit but bit 8, the layer the box is put on, so either mask alone is enough to hide it.
  constexpr uint32_t NOT_8 = ~(1u << 8);
  const engine::Rect full{0, 0, 1, 1};
  const Case cases[] = {
      {"everything", ALL, ALL, false, true, full, true},
      {"culled by the camera", NOT_8, ALL, false, true, full, false},
      {"outside the event mask", ALL, NOT_8, false, true, full, false},
      {"a trigger while queries hit triggers", ALL, ALL, true, true, full, true},
      {"a trigger while queries skip triggers", ALL, ALL, true, false, full, false},
      {"outside the camera's part of the view", ALL, ALL, false, true, {0, 0, 0.4f, 1}, false},
  };
  GameObject* box = MakeBox("Box", {0, 0, 0}, {8, 8, 2});  // wide: a ray through a narrowed view still meets it
  box->SetLayer(8);
  for (const Case& c : cases) {
    // Each row sets all five inputs again, so nothing carries over from the row before.
    SCOPED_TRACE(c.name);
    camera->cullingMask = c.cullingMask;
    // In the last row the camera covers the left 40% of the view; the probe at 50% of the width
    // falls outside it.
    camera->rect = c.cameraRect;
    raycaster->eventMask = c.eventMask;
    box->GetComponent<engine::BoxCollider>()->isTrigger = c.trigger;
    // This switch is a static setting of the physics and not of the raycaster, so it outlasts the
    // row; the last row leaves it on.
    engine::Physics::SetQueriesHitTriggers(c.queriesHitTriggers);
    engine::PointerEventData probe;
    probe.position = Center();
    std::vector<engine::RaycastResult> results;
    engine::EventSystem::Current().RaycastAll(probe, results);
    EXPECT_EQ(results.size(), c.hit ? 1u : 0u);
  }
}

TEST_F(PhysicsPointer, KeepsAtMostTheNearestHitsAskedFor) {
  // The front faces lie at z = -1, 2, 5 and 8, so the boxes are 9, 12, 15 and 18 units from the
  // camera, all on the one ray.
  for (int i = 0; i < 4; ++i) MakeBox("Box" + std::to_string(i), {0, 0, 3.0f * i});
  raycaster->maxRayIntersections = 2;
  engine::PointerEventData probe;
  probe.position = Center();
  std::vector<engine::RaycastResult> results;
  engine::EventSystem::Current().RaycastAll(probe, results);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].gameObject.Get()->GetName(), "Box0");
  EXPECT_EQ(results[1].gameObject.Get()->GetName(), "Box1");
  // The index counts a hit's place in its raycaster's own list, from 0 for the nearest.
  EXPECT_EQ(results[1].index, 1);
}

}  // namespace

namespace {

// A world point shown through a camera's part of the view and pressed there
// again meets the same object at the same place, whatever part that is.
TEST_F(PhysicsPointer, APressWhereAWorldPointIsDrawnHitsThatPoint) {
  const engine::Rect rects[] = {{0, 0, 1, 1}, {0, 0.078125f, 1, 0.921875f}, {0.25f, 0.5f, 0.5f, 0.5f}};
  // All points have z = -1, the front face of the 2 deep wall below. A point off that plane would
  // come back with another z.
  const Vector3 points[] = {{0, 0, -1}, {1.5f, -2.5f, -1}, {-2, 3, -1}};
  MakeBox("Wall", {0, 0, 0}, {40, 40, 2});
  for (const engine::Rect& rect : rects) {
    camera->rect = rect;
    for (const Vector3& point : points) {
      SCOPED_TRACE(testing::Message() << "rect y " << rect.y << " height " << rect.height << ", point " << point.x
                                      << "," << point.y);
      const Vector3 screen = camera->WorldToScreenPoint(point);
      // The screen point counts from the corner of the whole screen, so it must fall inside the
      // camera's pixel rectangle; outside it the probe would find nothing.
      EXPECT_TRUE(camera->PixelRect().Contains({screen.x, screen.y}));
      engine::PointerEventData probe;
      probe.position = {screen.x, screen.y};
      std::vector<engine::RaycastResult> results;
      engine::EventSystem::Current().RaycastAll(probe, results);
      ASSERT_EQ(results.size(), 1u);
      EXPECT_NEAR(results[0].worldPosition.x, point.x, 1e-3);
      EXPECT_NEAR(results[0].worldPosition.y, point.y, 1e-3);
      EXPECT_NEAR(results[0].worldPosition.z, point.z, 1e-3);
    }
  }
}

// Below a camera drawn above a strip, a press reaches nothing of its scene.
TEST_F(PhysicsPointer, APressUnderTheCamerasPartOfTheViewHitsNothing) {
  // The wall reaches 200 units to each side, so a miss comes from the camera's rectangle and not
  // from the wall's edge.
  MakeBox("Wall", {0, 0, 0}, {400, 400, 2});
  camera->rect = {0, 0.1f, 1, 0.9f};
  const engine::Rect view = camera->PixelRect();
  EXPECT_FLOAT_EQ(view.y, 0.1f * engine::Screen::Height());
  EXPECT_FLOAT_EQ(view.height, 0.9f * engine::Screen::Height());
  EXPECT_FLOAT_EQ(view.width, static_cast<float>(engine::Screen::Width()));
  const struct {
    float y;
    bool hit;
  } cases[] = {{view.y - 1.0f, false}, {view.y + 1.0f, true}, {1.0f, false}};
  // On a screen 1000 pixels high the view would start at y = 100: 99 misses, 101 hits, and 1 near
  // the bottom misses.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.y);
    engine::PointerEventData probe;
    probe.position = {Center().x, c.y};
    std::vector<engine::RaycastResult> results;
    engine::EventSystem::Current().RaycastAll(probe, results);
    EXPECT_EQ(!results.empty(), c.hit);
  }
}

}  // namespace
