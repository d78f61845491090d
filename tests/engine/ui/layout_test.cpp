// Rectangles: anchors, pivots and nesting, canvas scaling, the safe area, and
// the Transform following (and being followed by) its rectangle.

#include <cstdlib>

#include "platform/log/log.h"
#include "tests/engine/ui/ui_test_support.h"

namespace uitest {
namespace {

using Layout = UiWorld;

// The view is 540 x 960 pixels, so the canvas is 1080 x 1920 units at half a
// pixel per unit. Each case places one rectangle in a parent panel that
// covers the canvas (or in a smaller one) and names where it must land, in
// canvas units from the canvas's bottom left.
TEST_F(Layout, PlacesRectanglesByAnchorsPivotAndOffsets) {
  struct Case {
    const char* name;
    Vector2 anchorMin, anchorMax, position, size, pivot;
    Rect want;
  };
  const Case cases[] = {
      {"centre point", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {0.5f, 0.5f}, {440, 910, 200, 100}},
      {"bottom-left corner", {0, 0}, {0, 0}, {10, 20}, {100, 50}, {0, 0}, {10, 20, 100, 50}},
      {"top-right corner", {1, 1}, {1, 1}, {-10, -20}, {100, 50}, {1, 1}, {970, 1850, 100, 50}},
      {"pivot moves the box", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}, {0, 0}, {540, 960, 100, 100}},
      {"stretch with margins", {0, 0}, {1, 1}, {0, 0}, {-40, -60}, {0.5f, 0.5f}, {20, 30, 1040, 1860}},
      {"top bar", {0, 1}, {1, 1}, {0, 0}, {0, 200}, {0.5f, 1}, {0, 1720, 1080, 200}},
      {"stretch, off centre", {0, 0}, {1, 0.5f}, {100, 0}, {0, 0}, {0.5f, 0.5f}, {100, 0, 1080, 960}},
  };
  Canvas* canvas = MakeCanvas("Canvas");
  for (const Case& c : cases) {
    RectTransform* rect = MakeRect(c.name, canvas, c.anchorMin, c.anchorMax, c.position, c.size, c.pivot);
    EXPECT_TRUE(RectNear(rect->GetCanvasRect(), c.want)) << c.name;
    // The Transform sits at the pivot, in view pixels.
    const Vector3 p = rect->GetTransform()->GetPosition();
    EXPECT_NEAR(p.x * 2, c.want.x + c.want.width * c.pivot.x, 1e-3) << c.name;
    EXPECT_NEAR(p.y * 2, c.want.y + c.want.height * c.pivot.y, 1e-3) << c.name;
  }
}

TEST_F(Layout, NestsRectanglesAndDerivesOffsets) {
  Canvas* canvas = MakeCanvas("Canvas");
  RectTransform* panel = MakeRect("Panel", canvas, {0, 0}, {0, 0}, {100, 200}, {400, 300}, {0, 0});
  panel->GetTransform()->SetLocalScale({2, 2, 1});  // scales what is inside, not the panel's own rectangle
  RectTransform* inner = MakeRect("Inner", panel, {0.25f, 0.5f}, {0.75f, 1}, {0, 0}, {-20, -10});

  EXPECT_TRUE(RectNear(inner->GetRect(), {-90, -70, 180, 140}));
  // The panel's origin is at (50, 100) px and its scale undoes the canvas's half: one pixel per unit inside.
  EXPECT_TRUE(RectNear(inner->GetScreenRect(), {50 + 200 - 90, 100 + 225 - 70, 180, 140}));
  EXPECT_EQ(inner->GetOffsetMin(), Vector2(10, 5));
  EXPECT_EQ(inner->GetOffsetMax(), Vector2(-10, -5));

  inner->SetOffsetMin({0, 0});
  inner->SetOffsetMax({0, 0});
  EXPECT_TRUE(RectNear(inner->GetRect(), {-100, -75, 200, 150}));
  EXPECT_EQ(inner->anchoredPosition, Vector2(0, 0));
}

TEST_F(Layout, CanvasScalesTheReferenceResolutionToTheView) {
  struct Case {
    const char* name;
    int width, height;
    CanvasScaleMode mode;
    ScreenMatchMode match;
    float matchWidthOrHeight;
    float wantScale;
  };
  const Case cases[] = {
      {"half-size view", 540, 960, CanvasScaleMode::ScaleWithScreenSize, ScreenMatchMode::Expand, 0, 0.5f},
      {"reference-size view", 1080, 1920, CanvasScaleMode::ScaleWithScreenSize, ScreenMatchMode::Expand, 0, 1.0f},
      {"taller view, match width", 540, 1200, CanvasScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 0, 0.5f},
      {"taller view, match height", 540, 1200, CanvasScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 1, 0.625f},
      {"taller view, halfway in log space", 540, 1200, CanvasScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 0.5f, std::sqrt(0.5f * 0.625f)},
      {"taller view, expand fits all", 540, 1200, CanvasScaleMode::ScaleWithScreenSize, ScreenMatchMode::Expand, 0, 0.5f},
      {"taller view, shrink covers", 540, 1200, CanvasScaleMode::ScaleWithScreenSize, ScreenMatchMode::Shrink, 0, 0.625f},
      {"constant pixel size", 540, 960, CanvasScaleMode::ConstantPixelSize, ScreenMatchMode::Expand, 0, 1.0f},
  };
  Canvas* canvas = MakeCanvas("Canvas");
  auto* scaler = canvas->GetComponent<CanvasScaler>();
  RectTransform* full = Stretch("Full", canvas);
  RectTransform* corner = MakeRect("Corner", canvas, {1, 1}, {1, 1}, {0, 0}, {100, 100}, {1, 1});
  for (const Case& c : cases) {
    Screen::SetSize(c.width, c.height);
    scaler->uiScaleMode = c.mode;
    scaler->screenMatchMode = c.match;
    scaler->matchWidthOrHeight = c.matchWidthOrHeight;
    Frame();
    EXPECT_NEAR(canvas->ScaleFactor(), c.wantScale, 1e-5) << c.name;
    EXPECT_TRUE(RectNear(full->GetScreenRect(), {0, 0, float(c.width), float(c.height)}, 1e-2f)) << c.name;
    const float side = 100 * c.wantScale;
    EXPECT_TRUE(RectNear(corner->GetScreenRect(), {c.width - side, c.height - side, side, side}, 1e-2f)) << c.name;
  }
}

TEST_F(Layout, SafeAreaFitsItsRectangleAndFollowsChanges) {
  Screen::SetSize(1080, 1920);
  Screen::SetSafeArea({0, 60, 1080, 1780});
  Canvas* canvas = MakeCanvas("Canvas");
  RectTransform* safe = Stretch("Safe", canvas);
  safe->GetGameObject()->AddComponent<SafeArea>();
  RectTransform* bar = MakeRect("TopBar", safe, {0, 1}, {1, 1}, {0, 0}, {0, 100}, {0.5f, 1});
  Frame();
  EXPECT_TRUE(RectNear(safe->GetScreenRect(), {0, 60, 1080, 1780}));
  EXPECT_TRUE(RectNear(bar->GetScreenRect(), {0, 1740, 1080, 100}));

  Screen::SetSafeArea({40, 0, 1000, 1800});  // a notch on the side now
  Frame();
  EXPECT_TRUE(RectNear(safe->GetScreenRect(), {40, 0, 1000, 1800}));
}

TEST_F(Layout, FollowsTheTransformWhenSomethingElseMovesIt) {
  Canvas* canvas = MakeCanvas("Canvas");
  RectTransform* badge = MakeRect("Badge", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100});
  Frame();
  // A tap effect placed at a screen point, as game code does.
  badge->GetTransform()->SetPosition({100, 200, 5});
  Frame();
  EXPECT_NEAR(badge->anchoredPosition.x, (100 - 270) * 2, 1e-3);
  EXPECT_NEAR(badge->anchoredPosition.y, (200 - 480) * 2, 1e-3);
  EXPECT_EQ(badge->GetTransform()->GetPosition().z, 5.0f);

  // The anchored position is what stays when the view changes size.
  Screen::SetSize(1080, 1920);
  Frame();
  const Vector3 p = badge->GetTransform()->GetPosition();
  EXPECT_NEAR(p.x, 200, 1e-3);
  EXPECT_NEAR(p.y, 400, 1e-3);

  // And setting the anchored position moves the Transform at once.
  badge->SetAnchoredPosition({10, 0});
  EXPECT_NEAR(badge->GetTransform()->GetPosition().x, 550, 1e-3);
}

// A settled rectangle is not worked out again, so each kind of change must
// still reach it: a field written directly, its parent's rectangle, the view.
TEST_F(Layout, SettledRectanglesSeeEveryDirectChange) {
  struct Case {
    const char* name;
    void (*change)(RectTransform& child, RectTransform& panel);
    Rect want;  // the child's canvas rectangle after the change
  };
  const Case cases[] = {
      {"anchoredPosition", [](RectTransform& c, RectTransform&) { c.anchoredPosition = {30, 40}; }, {80, 140, 100, 100}},
      {"sizeDelta", [](RectTransform& c, RectTransform&) { c.sizeDelta = {60, 20}; }, {70, 140, 60, 20}},
      {"anchors", [](RectTransform& c, RectTransform&) { c.anchorMin = c.anchorMax = {1, 1}; }, {350, 250, 100, 100}},
      {"pivot", [](RectTransform& c, RectTransform&) { c.pivot = {0, 0}; }, {100, 150, 100, 100}},
      {"parent's size", [](RectTransform&, RectTransform& p) { p.sizeDelta = {200, 100}; }, {0, 0, 100, 100}},
      {"parent's place", [](RectTransform&, RectTransform& p) { p.anchoredPosition = {10, 0}; }, {60, 100, 100, 100}},
  };
  for (const Case& c : cases) {
    Canvas* canvas = MakeCanvas(c.name);
    RectTransform* panel = MakeRect("Panel", canvas, {0, 0}, {0, 0}, {0, 0}, {400, 300}, {0, 0});
    RectTransform* child = MakeRect("Child", panel, {0.25f, 0.5f}, {0.25f, 0.5f}, {0, 0}, {100, 100});
    Frame(2);  // settled: the second frame changes nothing
    ASSERT_TRUE(RectNear(child->GetCanvasRect(), {50, 100, 100, 100})) << c.name;
    c.change(*child, *panel);
    Frame();
    EXPECT_TRUE(RectNear(child->GetCanvasRect(), c.want)) << c.name;
    // The Transform follows at the frame's layout, not only when a rectangle is asked for.
    const Rect want = c.want;
    const Vector3 p = child->GetTransform()->GetPosition();
    EXPECT_NEAR(p.x * 2, want.x + want.width * child->pivot.x, 1e-3) << c.name;
    EXPECT_NEAR(p.y * 2, want.y + want.height * child->pivot.y, 1e-3) << c.name;
    Destroy(canvas->GetGameObject());
    Frame();
  }

  // The view changing size moves a settled rectangle too.
  Canvas* canvas = MakeCanvas("View");
  RectTransform* corner = MakeRect("Corner", canvas, {1, 1}, {1, 1}, {-50, -50}, {100, 100});
  Frame(2);
  Screen::SetSize(1080, 1920);
  Frame();
  EXPECT_NEAR(corner->GetTransform()->GetPosition().x, 1080 - 50, 1e-3);
  EXPECT_NEAR(corner->GetTransform()->GetPosition().y, 1920 - 50, 1e-3);
}

// A 100 x 100 rectangle anchored a quarter across and half up its parent.
RectTransform* QuarterChild(Component* parent, const std::string& name = "Child") {
  auto* rect = GameObject::Create(name, parent->GetTransform())->AddComponent<RectTransform>();
  rect->anchorMin = rect->anchorMax = {0.25f, 0.5f};
  return rect;
}

// The frame's layout lists what a canvas holds once and keeps the list while
// the hierarchy stays as it was: each change to the tree must reach a
// settled canvas at the next frame. Every case ends with the child's centre
// at canvas units (100, 150) of the panel, view pixels (50, 75).
TEST_F(Layout, SettledCanvasesSeeEveryChangeToTheirTree) {
  struct Case {
    const char* name;
    // Builds the case's start under the panel; returns the child if it exists yet.
    RectTransform* (*prepare)(RectTransform& panel);
    RectTransform* (*change)(RectTransform& panel, RectTransform* child);
  };
  const Case cases[] = {
      {"child activated",
       [](RectTransform& p) {
         RectTransform* c = QuarterChild(&p);
         c->GetGameObject()->SetActive(false);
         return c;
       },
       [](RectTransform&, RectTransform* c) {
         c->GetGameObject()->SetActive(true);
         return c;
       }},
      {"child made", [](RectTransform&) -> RectTransform* { return nullptr; },
       [](RectTransform& p, RectTransform*) { return QuarterChild(&p); }},
      {"rectangle added to a plain object",
       [](RectTransform& p) -> RectTransform* {
         GameObject::Create("Child", p.GetTransform());
         return nullptr;
       },
       [](RectTransform& p, RectTransform*) {
         auto* rect = p.GetTransform()->Find("Child")->GetGameObject()->AddComponent<RectTransform>();
         rect->anchorMin = rect->anchorMax = {0.25f, 0.5f};
         return rect;
       }},
      {"child moved in from elsewhere",
       [](RectTransform& p) {
         RectTransform* elsewhere = QuarterChild(p.GetTransform()->GetParent(), "Elsewhere");
         elsewhere->anchoredPosition = {300, 700};
         return QuarterChild(elsewhere);
       },
       [](RectTransform& p, RectTransform* c) {
         c->GetTransform()->SetParent(p.GetTransform(), false);
         return c;
       }},
      {"nested canvas enabled",
       [](RectTransform& p) {
         auto* holder = GameObject::Create("Holder", p.GetTransform())->AddComponent<RectTransform>();
         holder->anchorMin = {0, 0};
         holder->anchorMax = {1, 1};
         holder->sizeDelta = {0, 0};
         holder->GetGameObject()->AddComponent<Canvas>()->SetEnabled(false);
         return QuarterChild(holder);
       },
       [](RectTransform&, RectTransform* c) {
         c->GetTransform()->GetParent()->GetGameObject()->GetComponent<Canvas>()->SetEnabled(true);
         return c;
       }},
      {"sibling before it destroyed",
       [](RectTransform& p) {
         QuarterChild(&p, "Sibling");
         RectTransform* c = QuarterChild(&p);
         c->GetGameObject()->SetActive(false);
         return c;
       },
       [](RectTransform& p, RectTransform* c) {
         Destroy(p.GetTransform()->Find("Sibling")->GetGameObject());
         World::Current().Step(DT);  // freed at the end of that frame
         c->GetGameObject()->SetActive(true);
         return c;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas* canvas = MakeCanvas(c.name);
    RectTransform* panel = MakeRect("Panel", canvas, {0, 0}, {0, 0}, {0, 0}, {400, 300}, {0, 0});
    RectTransform* child = c.prepare(*panel);
    Frame(2);  // settled
    child = c.change(*panel, child);
    Frame();
    const Vector3 p = child->GetTransform()->GetPosition();
    EXPECT_NEAR(p.x, 50, 1e-3);
    EXPECT_NEAR(p.y, 75, 1e-3);
    Destroy(canvas->GetGameObject());
    Frame();
  }
}

TEST_F(Layout, PlainObjectsPassTheirParentsAreaOn) {
  Canvas* canvas = MakeCanvas("Canvas");
  GameObject* group = GameObject::Create("Group", canvas->GetTransform());  // no RectTransform
  RectTransform* child = MakeRect("Child", group->GetTransform(), {0, 0}, {1, 0}, {0, 0}, {0, 100}, {0.5f, 0});
  EXPECT_TRUE(RectNear(child->GetScreenRect(), {0, 0, 540, 50}));
}

TEST(LayersPrefab, StacksThreeFullScreenCanvasesInLayerOrder) {
  const char* assets = std::getenv("DOODLEWICK_ASSETS");
  ASSERT_NE(assets, nullptr) << "DOODLEWICK_ASSETS is not set";
  const std::string previous = AssetDatabase::Root();
  AssetDatabase::SetRoot(assets);
  {
    World world;
    platform::log::Capture log;
    GameObject* layers = Instantiate(Resources::LoadPrefab("UI/Common/Layers"));
    ASSERT_NE(layers, nullptr);
    const char* names[] = {"Background", "Foreground", "Overlay"};
    for (int i = 0; i < 3; ++i) {
      Transform* t = layers->GetTransform()->Find(names[i]);
      ASSERT_NE(t, nullptr) << names[i];
      auto* canvas = t->GetGameObject()->GetComponent<Canvas>();
      ASSERT_NE(canvas, nullptr) << names[i];
      EXPECT_TRUE(canvas->IsRootCanvas());
      EXPECT_EQ(canvas->sortingOrder, i);
      EXPECT_NE(t->GetGameObject()->GetComponent<GraphicRaycaster>(), nullptr) << names[i];
      EXPECT_EQ(canvas->GetSize(), Vector2(1080, 1920)) << names[i];
    }
    const std::vector<Canvas*> order = UISystem::Current().SortingCanvases();
    ASSERT_EQ(order.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(order[i]->GetGameObject()->GetName(), names[i]);
    EXPECT_TRUE(log.AtLeast(platform::log::Level::Warning).empty());
  }
  AssetDatabase::SetRoot(previous);
}

}  // namespace
}  // namespace uitest
