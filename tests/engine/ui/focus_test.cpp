// Keyboard and pad focus on UI widgets: the order Tab walks, wrapping and
// skipping what cannot be pressed, pressing the focused widget, back, the
// scope the game gives, and the ring that shows while the keys are in use.

#include "engine/ui/ui_internal.h"
#include "tests/engine/ui/ui_test_support.h"

namespace uitest {
namespace {

// Buttons in three rows (canvas units, the canvas is 1080 x 1920 on a
// 540 x 960 view). Built out of order, so the hierarchy is not the focus
// order: rows from the top, left to right; a row's centres may differ a little.
class Focus : public UiWorld {
 protected:
  Focus() {
    canvas = MakeCanvas("Canvas");
    Add("F", {440, 300, 200, 100});
    Add("B", {700, 1510, 200, 100});  // 10 units above A: the same row
    Add("A", {100, 1500, 200, 100});
    Add("E", {700, 900, 200, 100});
    hidden = Add("C", {100, 900, 200, 100})->GetGameObject();
    hidden->SetActive(false);
    Add("D", {400, 900, 200, 100})->interactable = false;
    Frame();
  }
  ~Focus() override { UISystem::SetNavigationHandlers({}); }

  Button* Add(const std::string& name, Rect r) {
    Image* image = MakeImage(name, canvas, r);
    auto* button = image->GetGameObject()->AddComponent<Button>();
    button->onClick.AddListener([this, name](const Value&) { clicks.push_back(name); });
    return button;
  }
  std::string Focused() {
    Selectable* s = UISystem::Current().KeyFocus();
    return s ? s->GetGameObject()->GetName() : "";
  }
  void Press(KeyCode key) { Key(key); }
  void ShiftTab() {
    input.InjectKey(KeyCode::LeftShift, true);
    Frame();
    Key(KeyCode::Tab);
    input.InjectKey(KeyCode::LeftShift, false);
    Frame();
  }

  Canvas* canvas = nullptr;
  GameObject* hidden = nullptr;
  std::vector<std::string> clicks;
};

TEST_F(Focus, TabWalksRowsTopDownLeftToRightSkippingWhatCannotBePressedAndWraps) {
  std::vector<std::string> seen;
  for (int i = 0; i < 5; ++i) {
    Press(KeyCode::Tab);
    seen.push_back(Focused());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"A", "B", "E", "F", "A"}));
  ShiftTab();
  EXPECT_EQ(Focused(), "F") << "Shift+Tab wraps backwards";
  Press(KeyCode::PadLeftShoulder);
  EXPECT_EQ(Focused(), "E");
  Press(KeyCode::PadRightShoulder);
  EXPECT_EQ(Focused(), "F");
  // A widget that becomes pressable joins the order in its place.
  hidden->SetActive(true);
  Frame();
  Press(KeyCode::Tab);  // F -> A
  Press(KeyCode::Tab);
  Press(KeyCode::Tab);
  EXPECT_EQ(Focused(), "C");
  EXPECT_TRUE(clicks.empty()) << "moving the focus presses nothing";
}

TEST_F(Focus, ReturnAlwaysAndSpaceOrPadAInFocusModePressTheFocusedWidget) {
  Press(KeyCode::Tab);
  Press(KeyCode::Return);
  Press(KeyCode::Space);
  Press(KeyCode::PadA);
  EXPECT_EQ(clicks, (std::vector<std::string>{"A", "A", "A"}));
  // An arrow hands the keys to the cursor: Space presses where it points (nothing here).
  input.InjectKey(KeyCode::DownArrow, true);
  Frame();
  input.InjectKey(KeyCode::DownArrow, false);
  Frame();
  Press(KeyCode::Space);
  EXPECT_EQ(clicks.size(), 3u);
  Press(KeyCode::Return);
  EXPECT_EQ(clicks.size(), 4u);
  // A focused widget that stopped being pressable is not pressed.
  UISystem::Current().KeyFocus()->interactable = false;
  Frame();
  Press(KeyCode::Return);
  EXPECT_EQ(clicks.size(), 4u);
}

TEST_F(Focus, EscapeAndPadBCallTheGamesBack) {
  int backs = 0;
  UISystem::SetNavigationHandlers({{}, [&] { ++backs; }});
  Press(KeyCode::Escape);
  Press(KeyCode::PadB);
  EXPECT_EQ(backs, 2);
}

TEST_F(Focus, TheScopeLimitsTheOrderAndANewMenuTakesTheFocus) {
  // A menu over the buttons: a panel with two of its own.
  RectTransform* panel = Stretch("Panel", canvas);
  Button* yes = MakeImage("Yes", panel, {100, 100, 200, 100})->GetGameObject()->AddComponent<Button>();
  Button* no = MakeImage("No", panel, {600, 100, 200, 100})->GetGameObject()->AddComponent<Button>();
  GameObject* root = panel->GetGameObject();
  bool menu = true;
  UISystem::SetNavigationHandlers({[&] { return UISystem::FocusScope{root, menu}; }, {}});
  Press(KeyCode::Alpha1);  // any key brings the keys into use: the menu's first widget takes the focus
  EXPECT_EQ(UISystem::Current().KeyFocus(), yes);
  EXPECT_EQ(input.Cursor().Mode(), NavigationMode::Focus);
  Press(KeyCode::Tab);
  EXPECT_EQ(UISystem::Current().KeyFocus(), no);
  Press(KeyCode::Tab);
  EXPECT_EQ(UISystem::Current().KeyFocus(), yes);
  // The menu goes; a level is played: the keys steer the cursor again.
  root = nullptr;
  menu = false;
  Frame();
  EXPECT_EQ(input.Cursor().Mode(), NavigationMode::Pointer);
}

TEST_F(Focus, TheRingFollowsTheFocusedWidgetWhileKeysAreInUseAndTheMouseHidesIt) {
  EXPECT_FALSE(UISystem::Current().FocusRingRect());
  Press(KeyCode::Tab);
  std::optional<Rect> ring = UISystem::Current().FocusRingRect();
  ASSERT_TRUE(ring);
  // A is 100..300 x 1500..1600 units: 50..150 x 750..800 view pixels, and the ring lies just outside.
  EXPECT_LT(ring->x, 50);
  EXPECT_LT(ring->y, 750);
  EXPECT_GT(ring->x + ring->width, 150);
  EXPECT_GT(ring->y + ring->height, 800);
  EXPECT_LT(ring->width, 100 + 30);
  // It is drawn, over every canvas.
  std::vector<UiBatch> batches = UISystem::Current().BuildFrame();
  ASSERT_FALSE(batches.empty());
  EXPECT_FALSE(batches.back().canvas) << "the ring's batch is the last, of no canvas";
  EXPECT_FALSE(batches.back().items.empty());

  Press(KeyCode::Tab);
  std::optional<Rect> moved = UISystem::Current().FocusRingRect();
  ASSERT_TRUE(moved);
  EXPECT_GT(moved->x, 300) << "on B now";

  input.InjectPointerMove(PointerId::MOUSE_LEFT, {10, 10});
  Frame();
  EXPECT_FALSE(UISystem::Current().FocusRingRect());
  batches = UISystem::Current().BuildFrame();
  for (const UiBatch& b : batches) EXPECT_TRUE(b.canvas) << "nothing of the keys is drawn";
}

TEST_F(Focus, TheCursorIsDrawnWhileItSteers) {
  input.InjectKey(KeyCode::RightArrow, true);
  Frame();
  std::vector<UiBatch> batches = UISystem::Current().BuildFrame();
  ASSERT_FALSE(batches.empty());
  ASSERT_FALSE(batches.back().canvas);
  ASSERT_FALSE(batches.back().items.empty());
  const auto disc = batches.back().items.front().draw.rect;
  const Vector2 at = input.Cursor().Position();
  EXPECT_NEAR(disc.x + disc.width / 2, at.x, 1e-3f);
  EXPECT_NEAR(disc.y + disc.height / 2, at.y, 1e-3f);
}

}  // namespace
}  // namespace uitest
