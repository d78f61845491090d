// DragRotate and SwipeRotate: drags turn a node about its local y or x.

#include "tests/src/games/controls/controls_test_support.h"

namespace {

using controlstest::ControlsWorld;
using controlstest::DegreesFrom;
using engine::GameObject;
using engine::Transform;
using engine::Vector3;

// A drag surface in the plane z = 0 whose drag and release reach a DragRotate
// on it, and the knob it turns.
class Rotating : public ControlsWorld {
 protected:
  Rotating() {
    AddRaycaster();
    knob = GameObject::Create("Knob")->GetTransform();
    GameObject* surface = MakeBox("Surface", {0, 0, 0}, {20, 20, 0.2f});
    drag = surface->AddComponent<DragRotate>();
    drag->tfRotate = knob;
    auto* trigger = surface->AddComponent<engine::EventTrigger>();
    trigger->GetOrAdd(engine::EventTriggerType::Drag).AddListener([this](const engine::Value&) { drag->OnDrag(); });
    trigger->GetOrAdd(engine::EventTriggerType::PointerUp).AddListener([this](const engine::Value&) {
      drag->OnResetPos();
    });
  }
  // Presses a little below `from`, so the drag begins at `from`, then drags to `to`.
  void DragAcross(Vector3 from, Vector3 to) {
    Press(from - Vector3(0, 0.3f, 0));
    MoveTo(from);
    MoveTo(to);
  }
  engine::Transform* knob = nullptr;
  DragRotate* drag = nullptr;
};

TEST_F(Rotating, TurnsByTenDegreesPerUnitWithTheSignOfOneAxis) {
  struct Case {
    const char* name;
    bool isRotateY;
    Vector3 from, to;
    float dragRotateDegrees;   // capped at 5 units
    float swipeRotateDegrees;  // not capped
  };
  const Case cases[] = {
      {"to the right turns y back", true, {0, 1, 0}, {1, 1, 0}, -10, -10},
      {"to the left turns y on by the whole distance", true, {0, -1, 0}, {-0.3f, 1, 0}, 20.224f, 20.224f},
      {"upwards turns x back", false, {0, -1, 0}, {0, 1, 0}, -20, -20},
      {"down and sideways turns x on", false, {0.5f, 1, 0}, {0, 0.5f, 0}, 7.071f, 7.071f},
      {"a jump of 8 units", false, {0, 4, 0}, {0, -4, 0}, 50, 80},
      {"inside the dead zone", true, {1, 1, 0}, {1.08f, 1, 0}, 0, 0},
  };
  auto axisAngles = [](bool isRotateY, float degrees) {
    return isRotateY ? Vector3(0, degrees, 0) : Vector3(degrees, 0, 0);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    knob->SetLocalRotation({1, 0, 0, 0});
    drag->isRotateY = c.isRotateY;
    DragAcross(c.from, c.to);
    EXPECT_LT(DegreesFrom(knob, axisAngles(c.isRotateY, c.dragRotateDegrees)), 0.02f) << "DragRotate";
    Release(c.to);

    knob->SetLocalRotation({1, 0, 0, 0});
    auto* swipe = GameObject::Create("Swipe")->AddComponent<SwipeRotate>();
    swipe->tfRotate = knob;
    swipe->isRotateY = c.isRotateY;
    drag->SetEnabled(false);
    Press(c.from);
    MoveTo(c.to);
    EXPECT_LT(DegreesFrom(knob, axisAngles(c.isRotateY, c.swipeRotateDegrees)), 0.02f) << "SwipeRotate";
    Release(c.to);
    engine::DestroyImmediate(swipe->GetGameObject());
    drag->SetEnabled(true);
  }
}

TEST_F(Rotating, ReleaseMakesTheNextDragStartFresh) {
  DragAcross({0, 1, 0}, {1, 1, 0});
  Release({1, 1, 0});
  EXPECT_EQ(drag->vStarPos, Vector3(0, 0, 0));
  // Far from where the last drag ended: the first drag event only anchors.
  DragAcross({-2, 2, 0}, {-1, 2, 0});
  EXPECT_LT(DegreesFrom(knob, {0, -20, 0}), 0.02f);
}

TEST_F(Rotating, IgnoresDragCallsWhileThePointerIsUp) {
  drag->vStarPos = {1, 0, 0};
  drag->OnDrag();  // the pointer world point would read as the origin, 1 unit away
  EXPECT_EQ(drag->vStarPos, Vector3(1, 0, 0));
  EXPECT_LT(DegreesFrom(knob, {0, 0, 0}), 1e-4f);
}

TEST_F(Rotating, MeasuresTheMotionThroughItsOwnCameraWhenSet) {
  GameObject* side = GameObject::Create("Side Camera");
  side->GetTransform()->SetPosition({0, 0, -10});
  auto* narrow = side->AddComponent<engine::Camera>();
  narrow->fieldOfView = 30;
  drag->_cam = narrow;
  // One unit on the main camera's z = 0 plane is tan(15) / tan(30) units through the narrow one.
  DragAcross({0, 1, 0}, {1, 1, 0});
  EXPECT_LT(DegreesFrom(knob, {0, -4.641f, 0}), 0.02f);
}

using SwipeRotating = ControlsWorld;

TEST_F(SwipeRotating, SlowMotionTurnsInStepsOncePastTheDeadZone) {
  Transform* node = GameObject::Create("Node")->GetTransform();
  auto* swipe = GameObject::Create("Swipe")->AddComponent<SwipeRotate>();
  swipe->tfRotate = node;
  Press({0, 0, 0});
  std::vector<float> seen;
  for (int i = 1; i <= 10; ++i) {
    MoveTo({0.04f * i, 0, 0});
    seen.push_back(node->GetLocalEulerAngles().y - 360.0f);
  }
  const float expected[] = {0, 0, -1.2f, -1.2f, -1.2f, -2.4f, -2.4f, -2.4f, -3.6f, -3.6f};
  ASSERT_EQ(seen.size(), std::size(expected));
  for (size_t i = 0; i < seen.size(); ++i) {
    float angle = seen[i] <= -180 ? seen[i] + 360 : seen[i];
    EXPECT_NEAR(angle, expected[i], 0.01f) << "frame " << i + 1;
  }
}

TEST_F(SwipeRotating, TurnsAboutXPastAQuarterTurnAndAfterOtherTurns) {
  Transform* node = GameObject::Create("Node")->GetTransform();
  auto* swipe = GameObject::Create("Swipe")->AddComponent<SwipeRotate>();
  swipe->tfRotate = node;
  swipe->isRotateY = false;
  auto swipeDown = [&] {  // five units down: +50 degrees about x
    Press({0, 3, 0});
    MoveTo({0, -2, 0});
    Release({0, -2, 0});
  };
  swipeDown();
  swipeDown();
  EXPECT_LT(DegreesFrom(node, {100, 0, 0}), 0.05f);
  swipeDown();
  EXPECT_LT(DegreesFrom(node, {150, 0, 0}), 0.05f);
  // A turn made by something else is where the next swipe goes on from.
  node->SetLocalEulerAngles({0, 0, 20});
  swipeDown();
  EXPECT_LT(DegreesFrom(node, {50, 0, 20}), 0.05f);
}

}  // namespace
