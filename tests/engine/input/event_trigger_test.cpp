// Pointer events wired to registered methods in content.

#include "tests/engine/input/input_test_support.h"

#include "platform/log/log.h"

namespace {

using engine::GameObject;
using inputtest::InputWorld;
using inputtest::RectRaycaster;

// A mini-game's handlers as level content wires them.
class WiredGame : public engine::Component {
 public:
  // Records each call in order as text, so a test can compare a whole sequence at once.
  std::vector<std::string> calls;
  void OnPointerDown(engine::BaseEventData* data) { Take("Down", data); }
  void OnDrag(engine::BaseEventData* data) { Take("Drag", data); }
  void OnPointerUp(engine::BaseEventData* data) { Take("Up", data); }
  void Clicked() { calls.push_back("Clicked"); }

 private:
  // Writes one entry such as "Down:0@10,20 on Surface": the handler, the pointer id, the position
  // cut to whole numbers, and the object under the pointer.
  void Take(const std::string& what, engine::BaseEventData* data) {
    // The cast gives null both for a null argument and for data that is not a pointer event, and
    // both are recorded as such instead of being read.
    auto* pointer = dynamic_cast<engine::PointerEventData*>(data);
    if (!pointer) return calls.push_back(what + ":not a pointer event");
    // The object is looked up at the moment of the call and is null when the pointer is over
    // nothing.
    const GameObject* hit = pointer->pointerCurrentRaycast.gameObject.Get();
    calls.push_back(what + ":" + std::to_string(pointer->pointerId) + "@" + std::to_string(int(pointer->position.x)) +
                    "," + std::to_string(int(pointer->position.y)) + " on " + (hit ? hit->GetName() : "nothing"));
  }
};

// Content refers to the component and its methods by these strings, so they must match the names
// in LEVEL exactly.
DW_REGISTER_COMPONENT(WiredGame, "InputTest.WiredGame") {
  t.Method("OnPointerDown", &WiredGame::OnPointerDown);
  t.Method("OnDrag", &WiredGame::OnDrag);
  t.Method("OnPointerUp", &WiredGame::OnPointerUp);
  t.Method("Clicked", &WiredGame::Clicked);
}

// The trigger sits on the child Surface while the component it calls is on the root. PointerUp is
// wired twice, and the second call has a fixed argument that takes the place of the event data.
constexpr const char* LEVEL = R"({
  "name": "Level",
  "components": [ { "type": "InputTest.WiredGame" } ],
  "children": [ { "name": "Surface", "components": [ { "type": "EventTrigger", "triggers": [
    { "eventID": "PointerDown", "callback": [ { "target": "", "component": "InputTest.WiredGame", "method": "OnPointerDown" } ] },
    { "eventID": "Drag", "callback": [ { "target": "", "component": "InputTest.WiredGame", "method": "OnDrag" } ] },
    { "eventID": "PointerUp", "callback": [ { "target": "", "component": "InputTest.WiredGame", "method": "OnPointerUp" },
                                           { "target": "", "component": "InputTest.WiredGame", "method": "OnPointerUp", "arg": 3 } ] },
    { "eventID": "PointerClick", "callback": [ { "target": "", "component": "InputTest.WiredGame", "method": "Clicked" } ] }
  ] } ] } ]
})";

using EventTriggerWiring = InputWorld;

TEST_F(EventTriggerWiring, CallsWiredMethodsWithThePointerEvent) {
  auto prefab = engine::content::ParsePrefab(LEVEL, "Level.json");
  ASSERT_NE(prefab, nullptr);
  GameObject* level = engine::Instantiate(prefab.get());
  GameObject* surface = level->GetTransform()->Find("Surface")->GetGameObject();
  // Only points inside this 100 by 100 rectangle hit Surface.
  MakeRectRaycaster("Canvas")->Add(surface, {0, 0, 100, 100});

  Down(0, {10, 20});
  Move(0, {10, 60});
  // The pointer leaves the rectangle while still pressed. Drag and release keep going to Surface,
  // where the press began, though the raycast now finds nothing.
  Move(0, {200, 60});
  Up(0, {200, 60});
  auto* game = level->GetComponent<WiredGame>();
  // The last entry comes from the call with the fixed argument, which hands the handler no pointer
  // event. Clicked is missing because the release happened outside Surface.
  EXPECT_EQ(game->calls, (std::vector<std::string>{"Down:0@10,20 on Surface", "Drag:0@10,60 on Surface",
                                                   "Drag:0@200,60 on nothing", "Up:0@200,60 on nothing",
                                                   "Up:not a pointer event"}));
}

TEST_F(EventTriggerWiring, CopiesCallTheCopysOwnTargets) {
  auto prefab = engine::content::ParsePrefab(LEVEL, "Level.json");
  ASSERT_NE(prefab, nullptr);
  GameObject* original = engine::Instantiate(prefab.get());
  // Copies a live object rather than the prefab, so the wiring already points at the original's
  // component and has to be redirected to the copy's own.
  GameObject* copy = engine::Instantiate(original);
  RectRaycaster* ui = MakeRectRaycaster("Canvas");
  // Only the copy's surface can be hit, so any call recorded by the original would come from
  // wiring that still leads back to it.
  ui->Add(copy->GetTransform()->Find("Surface")->GetGameObject(), {0, 0, 100, 100});

  Down(-1, {50, 50});
  Up(-1, {50, 50});
  EXPECT_TRUE(original->GetComponent<WiredGame>()->calls.empty());
  const auto& calls = copy->GetComponent<WiredGame>()->calls;
  // Press and release on the same object make exactly one click.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "Clicked"), 1);
  EXPECT_EQ(calls.front(), "Down:-1@50,50 on Surface");
}

TEST_F(EventTriggerWiring, CodeListenersJoinTheWiredCalls) {
  GameObject* button = GameObject::Create("Button");
  auto* trigger = button->AddComponent<engine::EventTrigger>();
  int clicks = 0;
  engine::PointerEventData* seen = nullptr;
  // The listener captures locals by reference, so the clicks must happen before this test returns.
  // The pointer stays null unless the conversion stores the event data in it.
  trigger->GetOrAdd(engine::EventTriggerType::PointerClick).AddListener([&](const engine::Value& v) {
    ++clicks;
    engine::ConvertValue(v, seen);
  });
  // A second request for the same event type returns the existing entry instead of adding another,
  // so listeners gather in one place.
  EXPECT_EQ(&trigger->GetOrAdd(engine::EventTriggerType::PointerClick), &trigger->triggers[0].callback);
  MakeRectRaycaster("Canvas")->Add(button, {0, 0, 10, 10});
  Down(0, {5, 5});
  Up(0, {5, 5});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(trigger->triggers.size(), 1u);
  EXPECT_NE(seen, nullptr);  // the call received the pointer's data
}

TEST_F(EventTriggerWiring, RejectsAnUnknownEventName) {
  platform::log::Capture log;
  platform::log::SetConsoleEnabled(false);
  auto prefab = engine::content::ParsePrefab(R"({"name": "X", "components": [ { "type": "EventTrigger",
      "triggers": [ { "eventID": "Hover", "callback": [] } ] } ]})", "Bad.json");
  platform::log::SetConsoleEnabled(true);
  // One bad event name rejects the whole prefab instead of dropping just that trigger.
  EXPECT_EQ(prefab, nullptr);
  // Stops the test if there is not exactly one line, because the checks below index the first.
  ASSERT_EQ(log.Lines().size(), 1u);
  // The message must name both the file and the offending value, so that the author of the content
  // can find it.
  EXPECT_NE(log.Lines()[0].text.find("Bad.json"), std::string::npos);
  EXPECT_NE(log.Lines()[0].text.find("\"Hover\""), std::string::npos);
}

}  // namespace
