/*
 * Checks the packaged manager prefab against what the layer indices rely on, then runs one
 * animated view through it from push to destruction. The second test removes the layer roots and
 * checks the fallback parent. Both use the manager that the fixture made before the test body
 * starts.
 */
#include "engine/ui/ui.h"
#include "tests/src/ui/viewstack/view_stack_test_env.h"

using namespace viewtest;
using platform::log::Level;

// The start-up scene's manager: three layer canvases drawn in layer order,
// views made under their layer's canvas, and a whole show and hide with the
// packaged controller without a single warning.
TEST_F(ViewStackTest, PackagedManagerHasTheThreeLayerCanvasesInOrder) {
  // A wrong size has to stop the test here, as the code below indexes all three roots.
  ASSERT_EQ(manager->LayerRoots.size(), 3u);
  const char* names[] = {"Background", "Foreground", "Overlay"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(names[i]);
    ASSERT_TRUE(manager->LayerRoots[i]);
    EXPECT_EQ(manager->LayerRoots[i]->GetGameObject()->GetName(), names[i]);
    auto* canvas = manager->LayerRoots[i]->GetGameObject()->GetComponent<engine::Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_TRUE(canvas->IsRootCanvas());
    EXPECT_EQ(canvas->sortingOrder, i);
  }
  EXPECT_EQ(manager->GetGameObject()->GetScene(), &world.PersistentScene());

  AddView("Splash", true, Anim::Packaged);
  UIView* shown = nullptr;
  manager->PushView("Test/Splash", UILayer::OVERLAY, [&](UIView* v) { shown = v; });
  StepUntil([&] { return manager->IsReady(); });
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->GetTransform()->GetParent(), manager->LayerRoots[2].Get());
  EXPECT_EQ(shown->GetComponent<engine::CanvasGroup>()->alpha, 1.0f);
  manager->PopView(UILayer::OVERLAY);
  StepUntil([&] { return manager->IsReady(); });
  // The popped view's object leaves the hierarchy only when a frame is stepped after the hide.
  world.Step(ViewStackTest::DT);
  EXPECT_EQ(manager->LayerRoots[2]->GetChildCount(), 0);
  // The capture exists before the fixture loads the prefab, so warnings from loading it count as
  // well.
  auto warnings = log.AtLeast(Level::Warning);
  EXPECT_TRUE(warnings.empty()) << warnings.front();
}

TEST_F(ViewStackTest, ManagerWithoutLayerRootsKeepsViewsUnderItself) {
  manager->LayerRoots.clear();
  AddView("A");
  AddView("B");
  UIView* a = PushNow("A");
  UIView* b = PushNow("B");
  EXPECT_EQ(a->GetTransform()->GetParent(), manager->GetTransform());
  EXPECT_EQ(b->GetTransform()->GetParent(), manager->GetTransform());
  // Two pushes to the same layer without a root give one line, not two.
  EXPECT_EQ(LogCount("[UIManager]No root object for layer FOREGROUND"), 1);
}
