// Level content sets the controls' fields and wires their On... methods.

#include "tests/src/games/controls/controls_test_support.h"

namespace {

using controlstest::ControlsWorld;
using controlstest::DegreesFrom;
using engine::GameObject;
using engine::Vector3;

// Builds controls from JSON text and by type name, and checks what reaches them. The first test
// parses this prefab, instantiates it and compares component fields with the values written here.
// The second instantiates a prefab whose EventTriggers call control methods, then presses and
// drags over its colliders to see the effects. The last adds controls that lack a node or a main
// camera and counts their log messages. The shared fixture supplies the camera, the input and the
// log, and its TearDown fails on warnings still in that log.
constexpr const char* FIELDS = R"({
  "name": "Level",
  "children": [
    { "name": "Cam", "position": [0, 0, -10],
      "components": [ { "type": "Camera" }, { "type": "MyPhysicsRaycaster", "eventMask": 5, "maxRayIntersections": 3 } ] },
    { "name": "Node" },
    { "name": "Controls", "components": [
      { "type": "DragMoveUp", "_cam": "Cam" },
      { "type": "DragToMove", "_cam": "Cam" },
      { "type": "DragRotate", "tfRotate": "Node", "isRotateY": false, "_cam": "Cam" },
      { "type": "SwipeRotate", "tfRotate": "Node", "isRotateY": false, "_cam": "Cam" },
      { "type": "SwipeMove", "_cam": "Cam", "tfRotate": "Node", "isMoveX": false, "isMoveY": true },
      { "type": "SwipeMoveCamera", "min": -3, "max": 4, "_cam": "Cam", "tfRotate": "Node", "isMoveY": true },
      { "type": "SwipePosition", "_cam": "Cam", "tfRotate": "Node", "minX": -1, "maxX": 1, "minY": 0.5, "maxY": 2,
        "willDrop": false, "isBlockZ": false },
      { "type": "SwipeObjecjAndMove", "tfMove": "Node" },
      { "type": "CameraShake", "camTransform": "Cam", "shakeAmount": 0.2, "decreaseFactor": 3 }
    ] }
  ]
})";

using ControlsContent = ControlsWorld;

// References are written as node names and resolve by the type of the field: "Cam" becomes the
// Camera component for _cam but the node's Transform for camTransform.
TEST_F(ControlsContent, ReadsEveryEditorField) {
  auto prefab = engine::content::ParsePrefab(FIELDS, "Level.json");
  ASSERT_NE(prefab, nullptr);
  // The instance is separate from the parsed prefab, so nodes are looked up below the returned
  // root and not in the prefab.
  GameObject* level = engine::Instantiate(prefab.get());
  GameObject* controls = level->GetTransform()->Find("Controls")->GetGameObject();
  engine::Transform* node = level->GetTransform()->Find("Node");
  engine::Transform* camNode = level->GetTransform()->Find("Cam");
  auto* cam = camNode->GetGameObject()->GetComponent<engine::Camera>();

  EXPECT_EQ(controls->GetComponent<DragMoveUp>()->_cam.Get(), cam);
  EXPECT_EQ(controls->GetComponent<DragToMove>()->_cam.Get(), cam);
  auto* dragRotate = controls->GetComponent<DragRotate>();
  EXPECT_EQ(dragRotate->tfRotate.Get(), node);
  // A DragRotate without this entry turns about y, as the wired prefab below relies on, so false
  // can only have come from the JSON.
  EXPECT_FALSE(dragRotate->isRotateY);
  EXPECT_EQ(dragRotate->_cam.Get(), cam);
  auto* swipeRotate = controls->GetComponent<SwipeRotate>();
  EXPECT_EQ(swipeRotate->tfRotate.Get(), node);
  EXPECT_FALSE(swipeRotate->isRotateY);
  EXPECT_EQ(swipeRotate->_cam.Get(), cam);
  auto* swipeMove = controls->GetComponent<SwipeMove>();
  EXPECT_EQ(swipeMove->tfRotate.Get(), node);
  EXPECT_EQ(swipeMove->_cam.Get(), cam);
  EXPECT_FALSE(swipeMove->isMoveX);
  EXPECT_TRUE(swipeMove->isMoveY);
  auto* rig = controls->GetComponent<SwipeMoveCamera>();
  EXPECT_EQ(rig->min, -3);
  EXPECT_EQ(rig->max, 4);
  EXPECT_EQ(rig->_cam.Get(), cam);
  EXPECT_EQ(rig->tfRotate.Get(), node);
  EXPECT_TRUE(rig->isMoveY);
  auto* position = controls->GetComponent<SwipePosition>();
  EXPECT_EQ(position->_cam.Get(), cam);
  EXPECT_EQ(position->tfRotate.Get(), node);
  EXPECT_EQ(position->minX, -1);
  EXPECT_EQ(position->maxX, 1);
  EXPECT_EQ(position->minY, 0.5f);
  EXPECT_EQ(position->maxY, 2);
  EXPECT_FALSE(position->willDrop);
  EXPECT_FALSE(position->isBlockZ);
  EXPECT_EQ(controls->GetComponent<SwipeObjecjAndMove>()->tfMove.Get(), node);
  auto* shake = controls->GetComponent<CameraShake>();
  EXPECT_EQ(shake->camTransform.Get(), camNode);
  // The JSON number has to end up as the nearest float to 0.2, since the comparison is exact.
  EXPECT_EQ(shake->shakeAmount, 0.2f);
  EXPECT_EQ(shake->decreaseFactor, 3);
  // Not a field of the JSON: the shake took it from Cam's local position, which works only if
  // camTransform was set before the component was enabled.
  EXPECT_EQ(shake->originalPos, Vector3(0, 0, -10));
  auto* raycaster = camNode->GetGameObject()->GetComponent<MyPhysicsRaycaster>();
  ASSERT_NE(raycaster, nullptr);
  EXPECT_EQ(raycaster->eventMask, 5u);
  EXPECT_EQ(raycaster->maxRayIntersections, 3);
}

// Two surfaces in the plane z = 0: the left turns a knob and shakes the
// camera when pressed, the right slides a slice and drops it on release.
constexpr const char* WIRED = R"({
  "name": "Level",
  "children": [
    { "name": "Knob" },
    { "name": "Director", "components": [ { "type": "CameraShake" } ] },
    { "name": "Left", "position": [-1.5, 0, 0], "components": [
      { "type": "BoxCollider", "size": [2.5, 8, 0.2], "center": [0, 0, 0.1] },
      { "type": "DragRotate", "tfRotate": "Knob" },
      { "type": "EventTrigger", "triggers": [
        { "eventID": "PointerDown", "callback": [ { "target": "Director", "component": "CameraShake", "method": "Shake", "arg": 0.5 } ] },
        { "eventID": "Drag", "callback": [ { "target": "Left", "component": "DragRotate", "method": "OnDrag" } ] },
        { "eventID": "PointerUp", "callback": [ { "target": "Left", "component": "DragRotate", "method": "OnResetPos" } ] }
      ] } ] },
    { "name": "Right", "position": [1.5, 1, 0], "components": [
      { "type": "BoxCollider", "size": [1, 1, 0.2], "center": [0, 0, 0.1] },
      { "type": "SwipePosition", "tfRotate": "Right" },
      { "type": "EventTrigger", "triggers": [
        { "eventID": "Drag", "callback": [ { "target": "Right", "component": "SwipePosition", "method": "OnDrag" } ] },
        { "eventID": "PointerUp", "callback": [ { "target": "Right", "component": "SwipePosition", "method": "OnOut" } ] }
      ] } ] }
  ]
})";

TEST_F(ControlsContent, WiredPointerEventsDriveTheControls) {
  // The EventTriggers get pointer events only through a raycaster on the main camera, and the
  // fixture does not add one by itself.
  AddRaycaster();
  auto prefab = engine::content::ParsePrefab(WIRED, "Level.json");
  ASSERT_NE(prefab, nullptr);
  GameObject* level = engine::Instantiate(prefab.get());
  engine::Transform* knob = level->GetTransform()->Find("Knob");
  auto* shake = level->GetTransform()->Find("Director")->GetGameObject()->GetComponent<CameraShake>();
  GameObject* right = level->GetTransform()->Find("Right")->GetGameObject();
  auto* dragRotate = level->GetTransform()->Find("Left")->GetGameObject()->GetComponent<DragRotate>();

  // The left collider spans x from -2.75 to -0.25, so the whole drag from -1.5 to -0.5 stays on it
  // and clear of the right one, which starts at x = 1.
  Press({-1.5f, 1, 0});
  // The callback passes 0.5 to Shake and one frame of 0.02 s has run since, so a little less than
  // 0.5 is left.
  EXPECT_GT(shake->shakeDuration, 0.4f);
  // The first drag event only anchors the motion at (-1.5, 1.3). The next move goes 1 unit right
  // of that, which at 10 degrees a unit turns the knob by -10 about y.
  MoveTo({-1.5f, 1.3f, 0});
  MoveTo({-0.5f, 1.3f, 0});
  EXPECT_LT(DegreesFrom(knob, {0, -10, 0}), 0.02f);
  Release({-0.5f, 1.3f, 0});
  // OnResetPos, wired to PointerUp, clears the anchor so that the next drag does not measure from
  // this one.
  EXPECT_EQ(dragRotate->vStarPos, Vector3(0, 0, 0));

  Press({1.5f, 1, 0});
  // Anchors the slice's drag at (1.5, 1.3). From there the pointer goes -0.5 in x and +1 in y,
  // taking the slice from (1.5, 1) to (1, 2). The 0.3 before the anchor does not count.
  MoveTo({1.5f, 1.3f, 0});
  MoveTo({1, 2.3f, 0});
  EXPECT_NEAR(right->GetTransform()->GetPosition().x, 1, 1e-3);
  EXPECT_NEAR(right->GetTransform()->GetPosition().y, 2, 1e-3);
  Release({1, 2.3f, 0});
  // The prefab gives the slice no Rigidbody, so finding one shows that the release reached OnOut
  // and the slice was let go.
  EXPECT_NE(right->GetComponent<engine::Rigidbody>(), nullptr);
}

using ControlsSetup = ControlsWorld;

TEST_F(ControlsSetup, AControlMissingWhatItNeedsSaysSoOnceAndDoesNothing) {
  struct Case {
    const char* type;
    bool withoutMainCamera;
  };
  // The first four are left without the node they turn or move, and the last two without a main
  // camera.
  const Case cases[] = {
      {"SwipeRotate", false}, {"SwipeMove", false},  {"SwipeMoveCamera", false},
      {"DragRotate", false},  {"DragToMove", true},  {"CameraShake", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // Hides the camera from a search by tag only. The pointer helpers hold it by pointer and go on
    // working.
    if (c.withoutMainCamera) cameraObject->SetTag("Untagged");
    GameObject* holder = MakeBox("Holder", {0, 0, 0});
    engine::Component* control = holder->AddComponent(c.type);
    ASSERT_NE(control, nullptr);
    // DragRotate acts when OnDrag is called, and no EventTrigger is wired here, so the test calls
    // it. The other types are left to react to the pointer by themselves.
    auto* drag = dynamic_cast<DragRotate*>(control);
    // Three complete presses, so a message repeated for a later press or frame would raise the
    // count above 1.
    for (int i = 0; i < 3; ++i) {
      Press({0, 0, 0});
      MoveTo({1, 1, 0});
      if (drag) drag->OnDrag();
      MoveTo({-1, 1, 0});
      if (drag) drag->OnDrag();
      Release({-1, 1, 0});
    }
    EXPECT_EQ(log.Count(std::string("Controls: ") + c.type), 1);
    EXPECT_EQ(holder->GetTransform()->GetPosition(), Vector3(0, 0, 0));
    // The expected message must not stay in the log, or TearDown could count it as a failure.
    log.Clear();
    // Removed at once, so the next case's presses meet only their own holder at the origin.
    engine::DestroyImmediate(holder);
    cameraObject->SetTag("MainCamera");
  }
}

}  // namespace
