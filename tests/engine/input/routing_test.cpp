// How the event system routes pointers to the objects under them.

#include <climits>

#include "tests/engine/input/input_test_support.h"

namespace {

using engine::GameObject;
using engine::Rect;
using engine::Vector2;
using inputtest::Events;
using inputtest::InputWorld;
using inputtest::Names;
using inputtest::RectRaycaster;
using Strings = std::vector<std::string>;

using PointerRouting = InputWorld;

TEST_F(PointerRouting, UiLikeRaycasterTakesThePressBeforeAnObjectBehindIt) {
  RectRaycaster* ui = MakeRectRaycaster("Canvas", 0);
  auto* camera = GameObject::Create("Camera")->AddComponent<engine::Camera>();
  // The lowest possible priority puts this raycaster behind the Canvas. Only one of the two has a
  // camera, so priority decides between them.
  RectRaycaster* scene = MakeRectRaycaster("World", INT_MIN);
  scene->camera = camera;
  GameObject* button = MakeTarget("Button");
  GameObject* floor = MakeTarget("Floor");
  ui->Add(button, {100, 100, 100, 50});
  // The floor also lies under the button, so the first press at (150, 120) has two candidates,
  // while (400, 500) has the floor alone.
  scene->Add(floor, {0, 0, 540, 960}, 3.0f);  // nearer than nothing, but behind the UI

  Down(0, {150, 120});
  Up(0, {150, 120});
  // Exit follows the Click because a touch stops hovering once it is released.
  EXPECT_EQ(Names(), (Strings{"Button:Enter", "Button:Down", "Button:Up", "Button:Click", "Button:Exit"}));
  Events().clear();
  Down(0, {400, 500});
  EXPECT_EQ(Names(), (Strings{"Floor:Enter", "Floor:Down"}));
}

// Results of several raycasters merge in one order; each case puts two
// results side by side and names the one that must come first.
TEST_F(PointerRouting, MergesResultsFrontFirst) {
  struct Side {
    int priority;
    int cameraDepth;  // < -100: no camera
    int sortingOrder;
    float distance;
  };
  struct Case {
    const char* name;
    Side a, b;
    bool sameRaycaster;
    bool aFirst;
  };
  // In the first four rows the distances favor the loser, 1 against 9, so an order by distance
  // alone would fail them. Only the last row, with all else equal, is decided by distance.
  const Case cases[] = {
      {"higher priority", {0, -999, 0, 9}, {INT_MIN, -999, 0, 1}, false, true},
      {"camera depth before priority", {INT_MIN, 1, 0, 9}, {5, 0, 0, 1}, false, true},
      {"priority when one has no camera", {INT_MIN, 1, 0, 1}, {5, -999, 0, 9}, false, false},
      {"sorting order", {0, -999, 1, 9}, {0, -999, 0, 1}, true, true},
      {"nearer", {0, -999, 0, 2}, {0, -999, 0, 1}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Builds the raycaster for one side. A depth below -100, such as -999, leaves its camera null;
    // otherwise the camera goes on the raycaster's own object and is destroyed with it.
    auto make = [&](const Side& s, const char* name) {
      RectRaycaster* r = MakeRectRaycaster(name, s.priority);
      if (s.cameraDepth >= -100) {
        r->camera = r->GetGameObject()->AddComponent<engine::Camera>();
        r->camera->depth = static_cast<float>(s.cameraDepth);
      }
      return r;
    };
    RectRaycaster* ra = make(c.a, "RA");
    // With a shared raycaster, rb is ra, and side b's priority and camera depth are not used.
    RectRaycaster* rb = c.sameRaycaster ? ra : make(c.b, "RB");
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    // b registers first, so registration order alone would put it first.
    rb->Add(b, {0, 0, 10, 10}, c.b.distance, c.b.sortingOrder);
    ra->Add(a, {0, 0, 10, 10}, c.a.distance, c.a.sortingOrder);
    if (!c.sameRaycaster) {  // re-register a after b
      ra->SetEnabled(false);
      ra->SetEnabled(true);
    }
    engine::PointerEventData probe;
    // The point lies inside both 10 by 10 rectangles, so each row must give exactly two results.
    probe.position = {5, 5};
    std::vector<engine::RaycastResult> results;
    engine::EventSystem::Current().RaycastAll(probe, results);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].gameObject.Get(), c.aFirst ? a : b);
    // Each row removes its objects at once, or its raycasters would add results to the next row's
    // probe. A shared raycaster goes with ra here, hence the check before destroying rb's object.
    for (GameObject* go : {a, b, ra->GetGameObject()}) engine::DestroyImmediate(go);
    if (!c.sameRaycaster) engine::DestroyImmediate(rb->GetGameObject());
  }
}

TEST_F(PointerRouting, DragLeavingAndReturningStaysWithThePressedObject) {
  RectRaycaster* ui = MakeRectRaycaster("Canvas");
  GameObject* surface = MakeTarget("Surface");
  ui->Add(surface, {0, 0, 100, 100});

  // Negative ids are mouse pointers, which keep hovering after a release; touches start at 0.
  Down(-1, {50, 50});
  Move(-1, {150, 50});  // off the surface, past the threshold
  Move(-1, {160, 60});
  Move(-1, {60, 50});   // back on
  Up(-1, {60, 50});
  EXPECT_EQ(Names(), (Strings{"Surface:Enter", "Surface:Down", "Surface:Exit", "Surface:BeginDrag", "Surface:Drag",
                              "Surface:Drag", "Surface:Enter", "Surface:Drag", "Surface:Up", "Surface:Click",
                              "Surface:EndDrag"}));
  // A reference to the shared list, not a copy, so it has to be read before the clear further
  // down. Indices 4, 5 and 7 are the three Drag events; 6 is the Enter on coming back.
  const auto& seen = Events();
  EXPECT_EQ(seen[4].current, nullptr);  // the drag while off hits nothing
  EXPECT_EQ(seen[4].position, Vector2(150, 50));
  EXPECT_TRUE(seen[4].dragging);
  EXPECT_EQ(seen[5].position, Vector2(160, 60));
  EXPECT_EQ(seen[7].current, surface);
  // The mouse still hovers the surface after the release.
  Events().clear();
  // The release above gave no Exit, since the mouse was still over the surface. Exit comes only
  // now, when it moves away.
  Move(-1, {300, 300});
  EXPECT_EQ(Names(), (Strings{"Surface:Exit"}));
}

TEST_F(PointerRouting, ClicksOnlyWhenReleasedOnThePressedObject) {
  struct Case {
    const char* name;
    int pointer;
    Vector2 release;
    bool cancel;
    bool click;
  };
  // The release point is not used in the canceled row, because a cancel carries no position.
  const Case cases[] = {
      {"released on it", 0, {20, 20}, false, true},
      {"right button released on it", engine::PointerId::MOUSE_RIGHT, {20, 20}, false, true},
      {"released on another object", 0, {120, 20}, false, false},
      {"released on nothing", 0, {300, 300}, false, false},
      {"canceled on it", 0, {10, 10}, true, false},
  };
  RectRaycaster* ui = MakeRectRaycaster("Canvas");
  GameObject* pressed = MakeTarget("Pressed");
  GameObject* other = MakeTarget("Other");
  ui->Add(pressed, {0, 0, 100, 100});
  ui->Add(other, {100, 0, 100, 100});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Events().clear();
    Down(c.pointer, {10, 10});
    // Both branches only inject, and the Frame after them delivers either one. The Up helper would
    // step a frame of its own.
    if (c.cancel) input.InjectPointerCancel(c.pointer);
    else input.InjectPointerUp(c.pointer, c.release);
    Frame();
    Strings names = Names();
    EXPECT_EQ(std::count(names.begin(), names.end(), "Pressed:Up"), 1);  // up goes to the pressed object always
    EXPECT_EQ(std::count(names.begin(), names.end(), "Pressed:Click"), c.click ? 1 : 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "Other:Click"), 0);
    for (const auto& s : Events())  // hover belongs to the left button's pointer
      if (!s.what.ends_with("Enter") && !s.what.ends_with("Exit")) {
        EXPECT_EQ(s.pointerId, c.pointer) << s.what;
      }
    // The mouse outlives its release and would still hover Pressed in the next row; a touch is
    // gone by then.
    if (c.pointer < 0) Move(c.pointer, {900, 900});  // park the mouse off both
  }
}

TEST_F(PointerRouting, SecondTouchGetsItsOwnPressWhileTheFirstIsHeld) {
  RectRaycaster* ui = MakeRectRaycaster("Canvas");
  GameObject* left = MakeTarget("Left");
  GameObject* right = MakeTarget("Right");
  ui->Add(left, {0, 0, 100, 100});
  ui->Add(right, {200, 0, 100, 100});

  Down(0, {50, 50});
  Down(1, {250, 50});
  // Both moves are injected before one Frame, so the two drags begin in the same frame, the first
  // touch's events ahead of the second's. The Move helper would put a frame between them.
  input.InjectPointerMove(0, {50, 80});
  input.InjectPointerMove(1, {250, 90});
  Frame();
  Up(1, {250, 90});
  Up(0, {50, 80});
  Strings expected{"Left:Enter", "Left:Down", "Right:Enter", "Right:Down", "Left:BeginDrag", "Left:Drag",
                   "Right:BeginDrag", "Right:Drag", "Right:Up", "Right:Click", "Right:EndDrag", "Right:Exit",
                   "Left:Up", "Left:Click", "Left:EndDrag", "Left:Exit"};
  EXPECT_EQ(Names(), expected);
  // Each object must see only the touch that pressed it, from Enter to Exit.
  for (const auto& s : Events()) EXPECT_EQ(s.pointerId, s.what.starts_with("Left") ? 0 : 1) << s.what;
}

TEST_F(PointerRouting, BeginsADragOnlyPastTheThreshold) {
  RectRaycaster* ui = MakeRectRaycaster("Canvas");
  ui->Add(MakeTarget("Knob"), {0, 0, 500, 500});
  for (float threshold : {10.0f, 25.0f}) {
    SCOPED_TRACE(threshold);
    engine::EventSystem::Current().dragThreshold = threshold;
    Events().clear();
    Down(0, {100, 100});
    // For a threshold of 10 this is 6 pixels to the right and the next move 9.9 pixels up from the
    // press. The step between them is about 11.6 pixels, so measuring from the last position
    // instead of the press point would wrongly begin a drag.
    Move(0, {100 + threshold * 0.6f, 100});
    Move(0, {100, 100 + threshold * 0.99f});  // 0.99 of the threshold away from the press point
    EXPECT_EQ(Names(), (Strings{"Knob:Enter", "Knob:Down"}));
    // Exactly the threshold away from the press point, 10 or 25 pixels, and the drag begins: the
    // limit itself counts.
    Move(0, {100 - threshold, 100});
    Frame();  // no movement: no drag event
    Up(0, {100 - threshold, 100});
    EXPECT_EQ(Names(), (Strings{"Knob:Enter", "Knob:Down", "Knob:BeginDrag", "Knob:Drag", "Knob:Up", "Knob:Click",
                                "Knob:EndDrag", "Knob:Exit"}));
  }
}

TEST_F(PointerRouting, DeliversToTheNearestAncestorWithAHandlerAndHoversAlongTheChain) {
  RectRaycaster* ui = MakeRectRaycaster("Canvas");
  // Panel has no rectangle of its own, so it is reached only through its two children.
  GameObject* panel = MakeTarget("Panel");
  GameObject* iconA = GameObject::Create("IconA", panel->GetTransform());  // no handlers of its own
  GameObject* iconB = MakeTarget("IconB", panel->GetTransform());
  ui->Add(iconA, {0, 0, 50, 50});
  ui->Add(iconB, {50, 0, 50, 50});

  Down(-1, {10, 10});
  // The drag stays with Panel, which took the press, although the pointer is now over IconB.
  Move(-1, {60, 10});  // to the sibling: the shared parent stays entered
  Up(-1, {60, 10});
  EXPECT_EQ(Names(), (Strings{"Panel:Enter", "Panel:Down", "IconB:Enter", "Panel:BeginDrag", "Panel:Drag", "Panel:Up",
                              "Panel:EndDrag"}));
  // Released over IconB, whose own click handler is not the pressed Panel: no click.
}

// A press handler inside a drag handler (a button in a scroll view).
class PressOnly : public engine::Component, public engine::IPointerDownHandler, public engine::IPointerUpHandler,
                  public engine::IPointerClickHandler {
 public:
  // Kept apart from Events(), so the child's presses and the parent's recorded events can be
  // checked separately.
  Strings seen;
  void OnPointerDown(engine::PointerEventData&) override { seen.push_back("Down"); }
  void OnPointerUp(engine::PointerEventData&) override { seen.push_back("Up"); }
  void OnPointerClick(engine::PointerEventData&) override { seen.push_back("Click"); }
};

TEST_F(PointerRouting, ADragTakenByAnAncestorEndsThePressWithoutAClick) {
  RectRaycaster* ui = MakeRectRaycaster("Canvas");
  GameObject* list = MakeTarget("List");
  // Item has press handlers but none for drags, so the press stops at Item while the drag goes up
  // to List.
  GameObject* item = GameObject::Create("Item", list->GetTransform());
  auto* press = item->AddComponent<PressOnly>();
  ui->Add(item, {0, 0, 100, 100});

  Down(0, {10, 10});
  // 30 pixels is enough to begin List's drag, and Item gets its Up right then, while the touch is
  // still down.
  Move(0, {10, 40});
  EXPECT_EQ(press->seen, (Strings{"Down", "Up"}));
  Move(0, {10, 20});
  // The touch is released over Item, but its press has already ended, so neither a second Up nor a
  // Click follows.
  Up(0, {10, 20});
  EXPECT_EQ(press->seen, (Strings{"Down", "Up"}));
  EXPECT_EQ(Names(), (Strings{"List:Enter", "List:BeginDrag", "List:Drag", "List:Drag", "List:EndDrag", "List:Exit"}));
}

TEST_F(PointerRouting, CountsQuickSecondPressesAsDoubleClicks) {
  RectRaycaster* ui = MakeRectRaycaster("Canvas");
  ui->Add(MakeTarget("Tile"), {0, 0, 100, 100});
  Down(-1, {10, 10});
  Up(-1, {10, 10});
  Down(-1, {10, 10});  // 2 frames later
  Up(-1, {10, 10});
  world.Run(30, inputtest::DT);  // half a second
  // This press comes 32 frames, about 0.53 seconds, after the one before, so the count starts
  // again at 1 instead of going on to 3.
  Down(-1, {10, 10});
  std::vector<int> counts;
  for (const auto& s : Events())
    if (s.what == "Tile:Down") counts.push_back(s.clickCount);
  EXPECT_EQ(counts, (std::vector<int>{1, 2, 1}));
}

TEST_F(PointerRouting, SurvivesThePressedObjectBeingDestroyed) {
  RectRaycaster* ui = MakeRectRaycaster("Canvas");
  GameObject* doomed = MakeTarget("Doomed");
  // The raycaster holds a Ref to the object and skips targets whose Ref is empty, so this entry
  // may outlast the object.
  ui->Add(doomed, {0, 0, 100, 100});
  Down(0, {10, 10});
  engine::Destroy(doomed);
  Frame();
  // Without the object this finds no target: no drag begins, and the release has nobody to send Up
  // or Click to.
  Move(0, {80, 80});
  Up(0, {80, 80});
  EXPECT_EQ(Names(), (Strings{"Doomed:Enter", "Doomed:Down"}));
  EXPECT_EQ(engine::EventSystem::Current().GetPointerData(0), nullptr);  // a released touch is gone
}

TEST_F(PointerRouting, ReachesNothingThroughADisabledRaycaster) {
  RectRaycaster* ui = MakeRectRaycaster("Canvas");
  ui->Add(MakeTarget("Button"), {0, 0, 100, 100});
  // Only the raycaster's object is switched off. Button is not its child and stays active, so the
  // missing events come from the raycaster alone.
  ui->GetGameObject()->SetActive(false);
  Down(0, {10, 10});
  EXPECT_TRUE(Events().empty());
  EXPECT_FALSE(engine::EventSystem::Current().IsPointerOverGameObject(0));
  // Ends the touch that hit nothing, so the Down after reactivation is a new press with its own
  // Enter.
  Up(0, {10, 10});
  ui->GetGameObject()->SetActive(true);
  Down(0, {10, 10});
  EXPECT_TRUE(engine::EventSystem::Current().IsPointerOverGameObject(0));
  EXPECT_EQ(Names(), (Strings{"Button:Enter", "Button:Down"}));
}

}  // namespace
