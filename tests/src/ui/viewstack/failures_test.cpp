/*
 * Feeds the view manager requests it cannot finish and checks that each one leaves a usable stack
 * and the expected number of log lines. Most tests put a faulty view or path next to ordinary
 * ones, step the world until the manager is ready, then read the stack, the callbacks and the
 * captured log. Log counts go by fragments of text, so a changed message breaks these tests even
 * when the behaviour stays the same. Views without a playable animator finish inside the call; the
 * others need frames to pass.
 */
#include "tests/src/ui/viewstack/view_stack_test_env.h"

using namespace viewtest;
using platform::log::Level;

namespace {

struct BadPush {
  const char* name;
  const char* path;
  UILayer layer;
  const char* line;  // what the one log line says
};

// The fixture is rebuilt for each BadPush, so the log starts empty and the counts below belong to
// one case.
class BadPushTest : public ViewStackTest, public ::testing::WithParamInterface<BadPush> {};

}  // namespace

// A push that cannot make its view logs one line, calls back with none, and
// the queue goes on with the next request.
TEST_P(BadPushTest, LogsOneLineCallsBackWithNoneAndTheQueueGoesOn) {
  const BadPush& bad = GetParam();
  // A is animated so that its show is still running when the next two requests arrive. The bad
  // push is then handled from the queue, not inside its own call.
  AddView("A", false, Anim::Packaged);
  AddView("B");
  world.Assets().Add("Test/NoView", engine::content::ParsePrefab(R"({"name": "NoView"})", "Test/NoView"));

  std::vector<std::string> calls;
  manager->PushView("Test/A", UILayer::FOREGROUND, [&](UIView* v) { calls.push_back("A " + NameOf(v)); });
  manager->PushView(bad.path, bad.layer, [&](UIView* v) { calls.push_back("bad " + NameOf(v)); });
  manager->PushView("Test/B", UILayer::FOREGROUND, [&](UIView* v) { calls.push_back("B " + NameOf(v)); });
  StepUntil([&] { return manager->IsReady(); });
  // One more frame lets objects whose destruction was only requested go away before the children
  // are counted.
  world.Step(ViewStackTest::DT);

  EXPECT_EQ(calls, (std::vector<std::string>{"A A", "bad none", "B B"}));
  EXPECT_EQ(StackOf(UILayer::FOREGROUND), "A+ B+");
  // One line in all carries the manager's tag, and one line carries the tag with this path, so
  // they are the same line.
  EXPECT_EQ(LogCount("[UIManager]"), 1);
  EXPECT_EQ(LogCount(std::string("[UIManager]Cannot push \"") + bad.path + "\": "), 1);
  EXPECT_EQ(LogCount(bad.line), 1);
  // Only the foreground root, index 1, may have children: A and B make 2. The other roots must
  // have 0.
  for (const engine::Ref<engine::Transform>& layerRoot : manager->LayerRoots)
    EXPECT_EQ(layerRoot->GetChildCount(), layerRoot.Get() == manager->LayerRoots[1].Get() ? 2 : 0)
        << "nothing is left behind in " << layerRoot->GetGameObject()->GetName();
}

// NotALayer names a template that exists, so the layer value alone makes that push fail. The name
// field becomes part of the test name, so it must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    ViewStack, BadPushTest,
    ::testing::Values(BadPush{"MissingTemplate", "UI/Views/DoesNotExist", UILayer::FOREGROUND, "there is no view template"},
                      BadPush{"TemplateWithoutView", "Test/NoView", UILayer::FOREGROUND, "its root object has no UIView"},
                      BadPush{"NotALayer", "Test/B", UILayer::COUNT, "UILayer(3) is not a layer"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ViewStackTest, MissingTemplateIsLookedUpOnceAndSaidOnEveryPush) {
  for (int i = 0; i < 2; ++i) {
    bool called = false;
    manager->PushView("UI/Views/DoesNotExist", UILayer::OVERLAY, [&](UIView* v) {
      called = true;
      EXPECT_EQ(v, nullptr);
    });
    // The flag is local to this pass of the loop, so the callback has to run before PushView
    // returns.
    EXPECT_TRUE(called);
  }
  EXPECT_TRUE(manager->IsReady());
  // Two pushes give one line from the content loader but two from the manager: the failed look-up
  // is remembered, the complaint is not.
  EXPECT_EQ(LogCount("Content: cannot read prefab \"UI/Views/DoesNotExist\""), 1);
  EXPECT_EQ(LogCount("[UIManager]Cannot push \"UI/Views/DoesNotExist\""), 2);
}

// An animator that cannot play would never report the end of its clip; such
// a view shows and hides at once instead of holding the stack.
TEST_F(ViewStackTest, ViewsWhoseAnimatorCannotPlayShowAndHideAtOnce) {
  struct Case {
    const char* name;
    Anim anim;
    int warnings;
  };
  const Case cases[] = {
      {"DisabledAnimator", Anim::Disabled, 0},
      {"NoController", Anim::NoController, 0},
      {"NoTrigger", Anim::NoTrigger, 2},  // once for "Show", once for "Hide"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing here makes the warning counts belong to one case. Each case also pops its view, so
    // the next starts on an empty layer.
    log.Clear();
    AddView(c.name, false, c.anim);
    ASSERT_NE(PushNow(c.name), nullptr);
    bool popped = false;
    manager->PopView(UILayer::FOREGROUND, [&] { popped = true; });
    EXPECT_TRUE(popped);
    EXPECT_EQ(LogCount("[UIView]"), c.warnings);
    if (c.warnings) {
      // With two warnings in total and one naming "Show", the other is left for the hide.
      EXPECT_EQ(LogCount("has no trigger \"Show\""), 1);
    }
  }
}

TEST_F(ViewStackTest, AnimationWithoutItsEndEventHoldsTheQueueAndSaysSo) {
  AddView("Stuck", false, Anim::NoEnd);
  AddView("B");
  manager->PushView("Test/Stuck", UILayer::FOREGROUND);
  bool pushed = false;
  manager->PushView("Test/B", UILayer::FOREGROUND, [&](UIView*) { pushed = true; });

  // The warning below speaks of 10 s, which is 10 / 0.02 = 500 frames. This runs 495, and the next
  // ten pass the limit, leaving five frames of slack on either side.
  int frames = static_cast<int>(UIManager::STUCK_WARNING_SECONDS / ViewStackTest::DT) - 5;
  world.Run(frames, ViewStackTest::DT);
  EXPECT_TRUE(manager->IsInTransition());
  // The view being shown is not counted as queued; only B waits.
  EXPECT_EQ(manager->QueuedCount(), 1u);
  EXPECT_EQ(LogCount("[UIManager]"), 0);
  world.Run(10, ViewStackTest::DT);
  EXPECT_EQ(LogCount("[UIManager]\"Stuck(Clone)\" has played its show animation for 10 s"), 1);
  world.Run(300, ViewStackTest::DT);
  EXPECT_EQ(LogCount("[UIManager]"), 1) << "said once";
  EXPECT_FALSE(pushed);

  // The end arriving late releases the queue.
  engine::GameObject* stuck = manager->LayerRoots[1]->GetChild(0)->GetGameObject();
  // Calling the hook by hand does what the missing clip event would have done. Probe passes it on
  // to UIView, which ends the show.
  stuck->GetComponent<Probe>()->OnEndPlayingAnimShow();
  StepUntil([&] { return manager->IsReady(); });
  EXPECT_TRUE(pushed);
  EXPECT_EQ(StackOf(UILayer::FOREGROUND), "Stuck+ B+");
}

TEST_F(ViewStackTest, ViewsDestroyedOutsideTheStackAreDroppedFromIt) {
  AddView("A");
  AddView("B");
  AddView("C");
  AddView("Shown", false, Anim::Packaged);
  PushNow("A");
  UIView* b = PushNow("B");
  PushNow("C");
  // B lies in the middle of the stack, so the pop of C has to pass over a dead entry to find A as
  // the new top.
  engine::Destroy(b->GetGameObject());
  world.Step(ViewStackTest::DT);

  Journal().clear();
  manager->PopView(UILayer::FOREGROUND);
  EXPECT_EQ(Journal().front(), "A:OnActivated");
  EXPECT_EQ(StackOf(UILayer::FOREGROUND), "A+");
  EXPECT_EQ(LogCount("were destroyed outside the view stack"), 1);

  // Destroyed while it shows: the push gives up and the queue goes on.
  UIView* got = reinterpret_cast<UIView*>(1);
  // The result starts as a non-null marker that is never dereferenced, so finding null below
  // proves that the callback ran.
  manager->PushView("Test/Shown", UILayer::OVERLAY, [&](UIView* v) { got = v; });
  manager->PushView("Test/B", UILayer::OVERLAY);
  // The first push has already made its object under the overlay root, while B is still queued and
  // has none, so child 0 is the view being shown.
  engine::Destroy(manager->LayerRoots[2]->GetChild(0)->GetGameObject());
  StepUntil([&] { return manager->IsReady(); });
  EXPECT_EQ(got, nullptr);
  EXPECT_EQ(LogCount("[UIManager]\"Test/Shown\" was destroyed before its show animation ended"), 1);
  EXPECT_EQ(StackOf(UILayer::OVERLAY), "B+");
}

TEST_F(ViewStackTest, PopByNoViewIsRefusedWithOneLine) {
  bool called = false;
  manager->PopView(static_cast<UIView*>(nullptr), [&] { called = true; });
  // Unlike a failed push, which calls back with null, a refused pop does not call back at all.
  EXPECT_FALSE(called);
  EXPECT_EQ(LogCount("[UIManager]PopView was given no view"), 1);
}
