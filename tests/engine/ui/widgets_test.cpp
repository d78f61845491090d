// Buttons and toggles driven by injected pointers, and their content wiring.

#include "engine/core/content.h"
#include "platform/log/log.h"
#include "engine/ui/ui_internal.h"
#include "tests/engine/ui/ui_test_support.h"

namespace uitest {

// Content reaches Sink only through these strings: the prefab JSON in the last test names the type
// "UiTestSink" and the methods "OnClick" and "OnBool", so a rename has to be made in both places.
DW_REGISTER_COMPONENT(Sink, "UiTestSink") {
  t.Method("OnClick", &Sink::OnClick);
  t.Method("OnBool", &Sink::OnBool);
  t.Method("OnString", &Sink::OnString);
}

namespace {

// A 200 x 100 unit button at the canvas centre: view pixels 220..320 x 455..505.
class Widgets : public UiWorld {
 protected:
  // The view is 540 x 960 pixels and the canvas comes out at half scale, so 200 x 100 units cover
  // 100 x 50 pixels around (270, 480). The closing Frame() steps the new objects once before a
  // test sends its first pointer.
  Widgets() {
    canvas = MakeCanvas("Canvas");
    RectTransform* rect = MakeRect("Button", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100});
    image = rect->GetGameObject()->AddComponent<Image>();
    button = rect->GetGameObject()->AddComponent<Button>();
    button->onClick.AddListener([this](const Value&) { ++clicks; });
    Frame();
  }

  // ON is the button's centre. OFF keeps the same x but lies at y 700, well above the button's top
  // edge at 505.
  static constexpr Vector2 ON{270, 480};
  static constexpr Vector2 OFF{270, 700};
  Canvas* canvas = nullptr;
  Image* image = nullptr;
  Button* button = nullptr;
  int clicks = 0;
};

TEST_F(Widgets, ButtonClicksOnceForAPressAndReleaseOnIt) {
  Tap(ON);
  EXPECT_EQ(clicks, 1);
  Frame(3);
  EXPECT_EQ(clicks, 1);

  // Only one end of each gesture lies on the button, so the count has to stay at the 1 left by the
  // first tap.
  Down(ON);
  Move(OFF);
  Up(OFF);
  EXPECT_EQ(clicks, 1) << "released outside";
  Down(OFF);
  Move(ON);
  Up(ON);
  EXPECT_EQ(clicks, 1) << "pressed outside";

  // A press on the button's label reaches the button above it.
  RectTransform* label = Stretch("Label", button);
  label->GetGameObject()->AddComponent<Text>()->text = "Play";
  Tap(ON);
  EXPECT_EQ(clicks, 2);
}

TEST_F(Widgets, ButtonThatIsNotInteractableIgnoresClicksAndShowsDisabled) {
  button->interactable = false;
  Tap(ON);
  EXPECT_EQ(clicks, 0);
  // Tap has already stepped two frames, so twelve in all, 0.2 s, have passed and the fade to the
  // disabled colour is over.
  Frame(10);
  EXPECT_EQ(image->GetTint(), button->colors.disabledColor);

  // The button's own flag goes back on first, so that the group is the only thing left to refuse
  // the tap.
  button->interactable = true;
  auto* group = canvas->GetGameObject()->AddComponent<CanvasGroup>();
  group->interactable = false;
  Tap(ON);
  EXPECT_EQ(clicks, 0) << "a group above refuses interaction";
  group->interactable = true;
  Tap(ON);
  EXPECT_EQ(clicks, 1);
}

TEST_F(Widgets, ButtonShowsThePressWithATintAndAScaleThatEaseInAndOut) {
  const Color pressed = button->colors.pressedColor;
  Down(ON, 0);  // a touch: no hover before or after
  EXPECT_TRUE(button->IsPressed());
  // One frame is about 0.017 s of a 0.1 s fade, so red must lie strictly between the normal 1.0
  // and the pressed value.
  const Color early = image->GetTint();
  EXPECT_LT(early.r, 1.0f);
  EXPECT_GT(early.r, pressed.r) << "fades rather than jumps";
  Frame(6);  // past the 0.1 s fade
  EXPECT_EQ(image->GetTint(), pressed);
  EXPECT_NEAR(button->GetTransform()->GetLocalScale().x, 0.95f, 1e-5);

  // With no pointer left hovering, the button settles on normalColor; a mouse released here would
  // still be over it and highlight it. The scale is compared exactly, so easing back must end on 1
  // and not merely near it.
  Up(ON, 0);
  Frame(6);
  EXPECT_EQ(image->GetTint(), button->colors.normalColor);
  EXPECT_EQ(button->GetTransform()->GetLocalScale(), Vector3(1, 1, 1));

  // The tint multiplies the colour code gave the image; it does not replace it.
  image->color = Color(1, 0, 0, 1);
  Down(ON, 0);
  Frame(6);
  // The fixture has one canvas and one graphic, so the first item of the first entry is the
  // button's image. Red is 1 x pressed.r, while green is 0 x pressed.g and stays 0; a tint that
  // replaced the colour would show pressed.g.
  UiDrawItem drawn = UISystem::Current().BuildFrame().front().items.front();
  EXPECT_NEAR(drawn.draw.color.x, pressed.r, 1e-5);
  EXPECT_EQ(drawn.draw.color.y, 0.0f);
}

TEST_F(Widgets, MouseOverHighlightsAndLeavingReturnsToNormal) {
  Move(ON);
  Frame(6);
  EXPECT_EQ(button->CurrentState(), Selectable::State::Highlighted);
  EXPECT_EQ(image->GetTint(), button->colors.highlightedColor);
  Move(OFF);
  Frame(6);
  EXPECT_EQ(image->GetTint(), button->colors.normalColor);
}

TEST_F(Widgets, ToggleFlipsOnClickAndShowsItsMark) {
  // At half scale the toggle covers view pixels 245..295 x 25..75, clear of the fixture's button;
  // its centre is the point tapped below.
  RectTransform* rect = MakeRect("Toggle", canvas, {0.5f, 0}, {0.5f, 0}, {0, 100}, {100, 100});
  rect->GetGameObject()->AddComponent<Image>();
  auto* toggle = rect->GetGameObject()->AddComponent<Toggle>();
  auto* mark = Stretch("Checkmark", rect)->GetGameObject()->AddComponent<Image>();
  toggle->graphic = mark;
  std::vector<bool> changes;
  toggle->onValueChanged.AddListener([&](const Value& v) { changes.push_back(std::get<bool>(v)); });
  Frame();
  // Nothing above sets isOn, so this also pins the default of a new toggle to on.
  ASSERT_TRUE(toggle->isOn);
  EXPECT_EQ(mark->GetTint().a, 1.0f);

  const Vector2 at{270, 50};
  Tap(at);
  EXPECT_FALSE(toggle->isOn);
  Frame(6);
  EXPECT_EQ(mark->GetTint().a, 0.0f);
  Tap(at);
  EXPECT_TRUE(toggle->isOn);
  EXPECT_EQ(changes, (std::vector<bool>{false, true}));

  // Set from code: shown at the next frame, nobody told.
  toggle->isOn = false;
  // A single frame must be enough here, whereas the tap above is given six more for the mark to
  // fade.
  Frame();
  EXPECT_EQ(mark->GetTint().a, 0.0f);
  // isOn is already false, so this is no change. The count of 2 also shows that the plain
  // assignment above reported nothing.
  toggle->SetIsOn(false);
  EXPECT_EQ(changes.size(), 2u) << "no change, no call";
}

TEST_F(Widgets, ContentWiresClicksAndValuesToNamedMethods) {
  // The capture starts before parsing so that the last check covers warnings from parsing,
  // instantiation and the wired calls alike.
  platform::log::Capture log;
  auto prefab = content::ParsePrefab(R"({
    "name": "Panel",
    "components": [ { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
                    { "type": "UiTestSink" } ],
    "children": [
      { "name": "Ok", "components": [
          { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
            "anchoredPosition": [0, 0], "sizeDelta": [200, 200] },
          { "type": "Image", "color": "#3366CC", "imageType": "Sliced", "cornerRadius": 24 },
          { "type": "Button", "onClick": [ { "target": "", "component": "UiTestSink", "method": "OnClick" } ],
            "colors": { "pressedColor": "#808080", "fadeDuration": 0 } } ] },
      { "name": "Sound", "components": [
          { "type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0],
            "anchoredPosition": [0, 0], "sizeDelta": [200, 200] },
          { "type": "Image" },
          { "type": "Toggle", "isOn": false,
            "onValueChanged": [ { "target": "", "component": "UiTestSink", "method": "OnBool" } ] } ] }
    ] })",
                                     "Panel.json");
  ASSERT_NE(prefab, nullptr);
  GameObject* panel = Instantiate(prefab.get(), canvas->GetTransform());
  auto* sink = panel->GetComponent<Sink>();
  Frame();
  // Ok fills view pixels 0..100 x 0..100 and Sound 440..540 x 0..100. Sound starts off in the
  // JSON, so its two taps deliver "true" and then "false".
  Tap({50, 50});
  Tap({500, 50});
  Tap({500, 50});
  EXPECT_EQ(sink->calls, (std::vector<std::string>{"click", "true", "false"}));
  auto* ok = panel->GetTransform()->Find("Ok")->GetGameObject()->GetComponent<Button>();
  EXPECT_EQ(ok->colors.pressedColor, *Color::FromHex("#808080"));
  // The JSON names no target graphic, so the button must have picked the Image on its own object.
  EXPECT_EQ(ok->targetGraphic.Get(), ok->GetComponent<Image>());
  EXPECT_TRUE(log.AtLeast(platform::log::Level::Warning).empty());
}

}  // namespace
}  // namespace uitest
