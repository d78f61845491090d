// The vertical scroll view: dragging, its ends, inertia, and what a drag does to buttons in it.

#include "tests/engine/ui/ui_test_support.h"

namespace uitest {

// A 400 x 400 unit viewport at the canvas's bottom left (view pixels 0..200)
// holding content 1200 units tall, pinned to the viewport's top: 800 units
// of it are hidden below at the start.
class ScrollView : public UiWorld {
 protected:
  ScrollView() {
    canvas = MakeCanvas("Canvas");
    Image* viewImage = MakeImage("Viewport", canvas, {0, 0, 400, 400});
    viewport = viewImage->GetRectTransform();
    viewport->GetGameObject()->AddComponent<RectMask>();
    content = MakeRect("Content", viewport, {0, 1}, {1, 1}, {0, 0}, {0, 1200}, {0.5f, 1});
    scroll = viewport->GetGameObject()->AddComponent<ScrollRect>();
    scroll->content = content;
    scroll->viewport = viewport;
    Frame();
  }

  // Presses at `from`, moves past the drag threshold to `from` + (0, 10), then
  // by `dy` pixels in `steps` frames; the content follows the last move.
  void Drag(Vector2 from, float dy, int steps = 4, bool release = true) {
    Down(from);
    Move(from + Vector2(0, 10));
    for (int i = 1; i <= steps; ++i) Move(from + Vector2(0, 10 + dy * i / steps));
    if (release) Up(from + Vector2(0, 10 + dy));
  }
  float Y() const { return content->anchoredPosition.y; }

  Canvas* canvas = nullptr;
  RectTransform* viewport = nullptr;
  RectTransform* content = nullptr;
  ScrollRect* scroll = nullptr;
};

namespace {

TEST_F(ScrollView, DragMovesTheContentWithThePointer) {
  EXPECT_NEAR(scroll->GetVerticalNormalizedPosition(), 1.0f, 1e-5);  // showing the top
  scroll->inertia = false;
  Drag({100, 50}, 100, 4, false);
  EXPECT_TRUE(scroll->IsDragging());
  EXPECT_NEAR(Y(), 200, 1e-3);  // 100 px is 200 units
  EXPECT_NEAR(scroll->GetVerticalNormalizedPosition(), 0.75f, 1e-4);
  Up({100, 160});
  Frame(30);
  EXPECT_NEAR(Y(), 200, 1e-3) << "without inertia it stays where it was let go";
}

TEST_F(ScrollView, EndsHoldTheContentElasticallyOrFirmly) {
  struct Case {
    ScrollMovementType type;
    bool staysInside;
  };
  for (Case c : {Case{ScrollMovementType::Elastic, false}, Case{ScrollMovementType::Clamped, true}}) {
    content->SetAnchoredPosition({0, 0});
    scroll->movementType = c.type;
    scroll->inertia = false;
    Drag({100, 150}, -100, 4, false);  // pulls the top down past its end by 200 units
    if (c.staysInside) {
      EXPECT_NEAR(Y(), 0, 1e-3);
    } else {
      EXPECT_LT(Y(), -20);
      EXPECT_GT(Y(), -200) << "follows the pointer less than all the way";
    }
    Up({100, 60});
    Frame(60);
    EXPECT_NEAR(Y(), 0, 0.5f) << "back at the end after the release";
    EXPECT_EQ(scroll->GetVelocity(), Vector2(0, 0));
  }
}

TEST_F(ScrollView, FlickCarriesOnAndStopsWithinTheEnds) {
  Drag({100, 20}, 150, 3);  // fast: 50 px a frame
  const float released = Y();
  EXPECT_GT(scroll->GetVelocity().y, 1000.0f);
  Frame();
  EXPECT_GT(Y(), released) << "keeps moving after the release";
  Frame(180);
  EXPECT_NEAR(Y(), 800, 0.5f) << "settles at the bottom end";
  EXPECT_NEAR(scroll->GetVerticalNormalizedPosition(), 0.0f, 1e-3);
}

TEST_F(ScrollView, ADragStartingOnAButtonScrollsWithoutClicking) {
  RectTransform* row = MakeRect("Row", content, {0, 1}, {1, 1}, {0, -100}, {0, 100}, {0.5f, 1});
  row->GetGameObject()->AddComponent<Image>();
  auto* button = row->GetGameObject()->AddComponent<Button>();
  int clicks = 0;
  button->onClick.AddListener([&](const Value&) { ++clicks; });
  Frame();
  const Vector2 onRow{100, 125};  // row spans 200..300 units from the bottom: 100..150 px
  Tap(onRow);
  EXPECT_EQ(clicks, 1);
  scroll->inertia = false;
  Drag(onRow, 30);
  EXPECT_EQ(clicks, 1);
  EXPECT_NEAR(Y(), 60, 1e-3);
}

TEST_F(ScrollView, NormalizedPositionScrollsToAPlace) {
  scroll->SetVerticalNormalizedPosition(0.0f);
  EXPECT_NEAR(Y(), 800, 1e-3);
  scroll->SetVerticalNormalizedPosition(0.5f);
  EXPECT_NEAR(Y(), 400, 1e-3);
  std::vector<Vector2> seen;
  scroll->onValueChanged.AddListener([&](const Value& v) { seen.push_back(std::get<Vector2>(v)); });
  Frame();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NEAR(seen[0].y, 0.5f, 1e-4);
}

}  // namespace
}  // namespace uitest
