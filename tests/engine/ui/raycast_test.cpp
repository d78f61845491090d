// Which UI element a pointer hits: front to back, the opt-outs, masks,
// canvases in sorting order, and UI before the 3D scene behind it.

#include "engine/physics/physics.h"
#include "tests/engine/ui/ui_test_support.h"

namespace uitest {
namespace {

using GraphicHits = UiWorld;

// Canvas units are two per pixel: the point (100, 100) px is (200, 200) units.
constexpr Vector2 POINT{100, 100};

// Peels a stack of overlapping images at one point, from the front down. Hierarchy order puts
// them, back to front, as Back, Child, Middle, Front.
TEST_F(GraphicHits, TopMostGraphicWinsAndOptOutsAreSkipped) {
  Canvas* canvas = MakeCanvas("Canvas");
  Image* back = MakeImage("Back", canvas, {0, 0, 400, 400});
  Image* middle = MakeImage("Middle", canvas, {100, 100, 200, 200});
  Image* child = MakeImage("Child", back, {150, 150, 100, 100});  // under Middle: Back is an earlier sibling
  Image* front = MakeImage("Front", canvas, {180, 180, 40, 40});
  Frame();
  EXPECT_EQ(TopAt(POINT), front->GetGameObject());
  // (60, 60) px is (120, 120) units: inside Middle, which starts at 100, but short of Child at 150
  // and Front at 180.
  EXPECT_EQ(TopAt({60, 60}), middle->GetGameObject());
  EXPECT_EQ(TopAt({10, 10}), back->GetGameObject());
  EXPECT_EQ(TopAt({300, 300}), nullptr);

  front->raycastTarget = false;
  EXPECT_EQ(TopAt(POINT), middle->GetGameObject());

  auto* group = middle->GetGameObject()->AddComponent<CanvasGroup>();
  group->blocksRaycasts = false;
  // With Middle letting rays through, Child is next, since a child lies in front of its parent
  // Back.
  EXPECT_EQ(TopAt(POINT), child->GetGameObject());
  group->blocksRaycasts = true;
  group->alpha = 0.0f;  // invisible, still in the way
  EXPECT_EQ(TopAt(POINT), middle->GetGameObject());

  middle->GetGameObject()->SetActive(false);
  // Only the Image component goes off here, while Middle's whole object was deactivated above;
  // either way the graphic stops taking hits.
  child->SetEnabled(false);
  EXPECT_EQ(TopAt(POINT), back->GetGameObject());
}

// The mask covers 0..100 px across and the row 0..200 px, so x = 50 is inside both and x = 150 is
// on the row alone.
TEST_F(GraphicHits, RectMaskClipsHitsOfItsSubtree) {
  Canvas* canvas = MakeCanvas("Canvas");
  RectTransform* viewport = MakeImage("Viewport", canvas, {0, 0, 200, 200})->GetRectTransform();
  viewport->GetGameObject()->AddComponent<RectMask>();
  Image* row = MakeImage("Row", viewport, {0, 100, 400, 50});  // runs past the mask's right edge
  Frame();
  EXPECT_EQ(TopAt({50, 60}), row->GetGameObject());
  EXPECT_EQ(TopAt({150, 60}), nullptr);  // on the row, outside the mask
}

TEST_F(GraphicHits, HitsFollowRotationAndScale) {
  Canvas* canvas = MakeCanvas("Canvas");
  RectTransform* bar = MakeRect("Bar", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 40});
  bar->GetGameObject()->AddComponent<Image>();
  bar->GetTransform()->SetLocalEulerAngles({0, 0, 90});  // now upright: 20 px wide, 200 px tall
  Frame();
  // The bar now spans x 260..280 and y 380..580 px. This point would miss the unrotated bar, and
  // the next one would hit it.
  EXPECT_EQ(TopAt({270, 560}), bar->GetGameObject());
  EXPECT_EQ(TopAt({350, 480}), nullptr);
  bar->GetTransform()->SetLocalScale({0, 1, 1});  // a zero scale is hit nowhere
  // The point is the bar's own pivot, which a bar of any other scale would cover.
  EXPECT_EQ(TopAt({270, 480}), nullptr);
}

// The canvases are made out of order on purpose, so creation order cannot give the right answer by
// chance.
TEST_F(GraphicHits, HigherSortingOrderCanvasWinsWhateverTheCreationOrder) {
  Canvas* overlay = MakeCanvas("Overlay", 2);
  Canvas* background = MakeCanvas("Background", 0);
  Canvas* foreground = MakeCanvas("Foreground", 1);
  Image* inBackground = MakeImage("B", background, {0, 0, 400, 400});
  Image* inForeground = MakeImage("F", foreground, {0, 0, 400, 400});
  Image* inOverlay = MakeImage("O", overlay, {0, 0, 100, 100});
  Frame();
  EXPECT_EQ(TopAt({20, 20}), inOverlay->GetGameObject());
  // POINT is (200, 200) units, beyond Overlay's 100-unit image, so the choice is between the two
  // lower canvases.
  EXPECT_EQ(TopAt(POINT), inForeground->GetGameObject());
  // Drops Foreground below Background's 0, which swaps the winner at the same point.
  foreground->sortingOrder = -1;
  Frame();
  EXPECT_EQ(TopAt(POINT), inBackground->GetGameObject());
  background->SetEnabled(false);
  EXPECT_EQ(TopAt(POINT), inForeground->GetGameObject());
}

// Popup sits inside Low (order 0), yet its own order of 9 must lift it above High's cover at 5,
// both for hits and in the sorted list.
TEST_F(GraphicHits, NestedCanvasWithItsOwnSortingDrawsAndHitsInItsPlace) {
  Canvas* low = MakeCanvas("Low", 0);
  Canvas* high = MakeCanvas("High", 5);
  MakeImage("Cover", high, {0, 0, 400, 400});
  RectTransform* popupRect = Stretch("Popup", low);
  auto* popup = popupRect->GetGameObject()->AddComponent<Canvas>();
  popup->overrideSorting = true;
  popup->sortingOrder = 9;
  popupRect->GetGameObject()->AddComponent<GraphicRaycaster>();
  Image* inPopup = MakeImage("InPopup", popup, {0, 0, 100, 100});
  Frame();
  EXPECT_EQ(TopAt({20, 20}), inPopup->GetGameObject());
  std::vector<std::string> order;
  for (Canvas* c : UISystem::Current().SortingCanvases()) order.push_back(c->GetGameObject()->GetName());
  // The list runs from the lowest order to the highest, and the nested canvas has its own entry in
  // it.
  EXPECT_EQ(order, (std::vector<std::string>{"Low", "High", "Popup"}));
}

TEST_F(GraphicHits, UiTakesThePressBeforeAColliderBehindIt) {
  GameObject* cameraObject = GameObject::Create("Camera");
  cameraObject->GetTransform()->SetPosition({0, 0, -10});
  cameraObject->AddComponent<Camera>();
  cameraObject->AddComponent<PhysicsRaycaster>();
  GameObject* box = GameObject::Create("Box");
  box->AddComponent<BoxCollider>()->size = {20, 20, 1};  // fills the whole view
  Frame();
  // With no canvas yet, the press goes through the camera to the collider, which shows the box can
  // be hit at this point.
  EXPECT_EQ(TopAt({270, 480}), box);

  Canvas* canvas = MakeCanvas("Canvas");
  Image* button = MakeImage("Button", canvas, {440, 860, 200, 200});
  Frame();
  EXPECT_EQ(TopAt({270, 480}), button->GetGameObject());
  // The button covers only 220..320 x 430..530 px; where the canvas holds no graphic, the box
  // behind is still hit.
  EXPECT_EQ(TopAt({20, 20}), box);
}

}  // namespace
}  // namespace uitest
