/*
 * Pins down the order and the frames in which pushes, pops and top-view queries take effect. Probe
 * views write their hooks to the shared journal and the tests add their callbacks to it, so a
 * single list shows how the two interleave. A request made while the manager is idle starts inside
 * the call; one made during a transition waits its turn. Tests with animated views therefore step
 * the world until the manager is ready before they compare.
 */
#include "tests/src/ui/viewstack/view_stack_test_env.h"

using namespace viewtest;
using Lines = std::vector<std::string>;

namespace {

// Runs a coroutine against the manager and records the frame in which it got past the wait.
class Waiter : public engine::Component {
 public:
  engine::Routine Wait(UIManager* manager) {
    // Nothing after this line runs until the wait ends, so the flag and the frame number mark the
    // moment of resumption.
    co_await manager->WaitForReady();
    done = true;
    doneFrame = engine::Time::FrameCount();
  }
  bool done = false;
  uint64_t doneFrame = 0;
};

}  // namespace

DW_REGISTER_COMPONENT(Waiter, "ViewStackTest.Waiter") {}

TEST_F(ViewStackTest, PushWithoutAnimatorCompletesInsideTheCall) {
  AddView("X");
  AddView("Y");
  // Kept to show that both pushes complete without any frame being stepped.
  uint64_t frame = engine::Time::FrameCount();
  UIView* x = PushNow("X");
  UIView* y = PushNow("Y");  // the same frame: the first push left nothing pending
  ASSERT_NE(x, nullptr);
  ASSERT_NE(y, nullptr);
  EXPECT_EQ(engine::Time::FrameCount(), frame);
  EXPECT_TRUE(manager->IsReady());
  // X hears OnDeactivated because it is no longer the top, yet it stays active, as the stack "X+
  // Y+" shows. The new top hears OnActivated before the old one hears OnDeactivated.
  EXPECT_EQ(Journal(), (Lines{"X:OnLoaded", "X:PlayShowAnimation", "X:OnActivated",  //
                              "Y:OnLoaded", "Y:PlayShowAnimation", "Y:OnActivated", "X:OnDeactivated"}));
  EXPECT_EQ(StackOf(UILayer::FOREGROUND), "X+ Y+");
  EXPECT_EQ(x->GetLayer(), UILayer::FOREGROUND);
  EXPECT_EQ(y->GetTransform()->GetParent(), manager->LayerRoots[1].Get());

  bool popped = false;
  manager->PopView(UILayer::FOREGROUND, [&] { popped = true; });
  EXPECT_TRUE(popped);
  EXPECT_EQ(StackOf(UILayer::FOREGROUND), "X+");
  // The pop has already called back, but its object is only removed during a step. X is the one
  // child left.
  world.Step(DT);
  EXPECT_EQ(manager->LayerRoots[1]->GetChildCount(), 1);
}

// The packaged controller reports the ends of its clips, and every hook comes
// in its place around them.
TEST_F(ViewStackTest, HooksComeInTheirOrderAroundTheShowAndHideAnimations) {
  AddView("A", false, Anim::Packaged);
  AddView("B", false, Anim::Packaged);
  auto pushed = [](UIView* view) { Journal().push_back("pushed " + NameOf(view)); };

  manager->PushView("Test/A", UILayer::FOREGROUND, pushed);
  EXPECT_TRUE(manager->IsInTransition());
  EXPECT_TRUE(manager->IsLayerEmpty(UILayer::FOREGROUND)) << "a view joins its stack after its show";
  StepUntil([&] { return manager->IsReady(); });
  EXPECT_EQ(Journal(), (Lines{"A:OnLoaded", "A:PlayShowAnimation", "A:OnStartPlayingAnimShow", "A:OnEndPlayingAnimShow",
                              "A:OnActivated", "pushed A"}));
  // The show takes the length of its clip; the push ends the frame after its end event.
  auto* controller = world.Assets().Load<engine::AnimatorController>("Animations/ViewShowHide");
  ASSERT_NE(controller, nullptr);
  // Clip length in seconds over the frame time gives frames: 0.1 s at 0.02 s per frame would be 5.
  // The check allows one frame either way because events can only be heard on whole frames.
  double showFrames = controller->StateLength(controller->FindState("Show")) / DT;
  EXPECT_NEAR(double(Frames()["A:OnEndPlayingAnimShow"] - Frames()["A:OnStartPlayingAnimShow"]), showFrames, 1.0);
  EXPECT_EQ(Frames()["A:OnActivated"], Frames()["A:OnEndPlayingAnimShow"] + 1);

  Journal().clear();
  manager->PushView("Test/B", UILayer::FOREGROUND, pushed);
  StepUntil([&] { return manager->IsReady(); });
  EXPECT_EQ(Journal(), (Lines{"B:OnLoaded", "B:PlayShowAnimation", "B:OnStartPlayingAnimShow", "B:OnEndPlayingAnimShow",
                              "B:OnActivated", "A:OnDeactivated", "pushed B"}));

  Journal().clear();
  // A Ref turns false once its object is destroyed, which the last check needs; a raw pointer
  // could not tell.
  engine::Ref<UIView> b = manager->GetStack(UILayer::FOREGROUND).back();
  manager->PopView(UILayer::FOREGROUND, [] { Journal().push_back("popped"); });
  // The view below hears it is the top before the hide starts.
  EXPECT_EQ(Journal(), (Lines{"A:OnActivated", "B:OnDeactivated", "B:PlayHideAnimation"}));
  EXPECT_EQ(StackOf(UILayer::FOREGROUND), "A+");
  StepUntil([&] { return manager->IsReady(); });
  // The view is unloaded before the pop calls back, so a pop callback must not expect to use it.
  EXPECT_EQ(Journal(), (Lines{"A:OnActivated", "B:OnDeactivated", "B:PlayHideAnimation", "B:OnStartPlayingAnimHide",
                              "B:OnEndPlayingAnimHide", "B:OnUnloaded", "popped"}));
  world.Step(DT);
  EXPECT_FALSE(b) << "a popped view is destroyed";
  EXPECT_TRUE(log.AtLeast(platform::log::Level::Warning).empty()) << log.AtLeast(platform::log::Level::Warning).front();
}

// Requests that arrive during a transition run later in arrival order, one
// per frame, each in the frame after the transition before it ended.
TEST_F(ViewStackTest, RequestsDuringATransitionRunLaterInArrivalOrder) {
  AddView("A", false, Anim::Packaged);
  AddView("B", false, Anim::Packaged);
  std::map<std::string, uint64_t> at;
  // These entries have no colon, unlike the "view:hook" lines of the probes. The filter further
  // down uses that to pick out the callbacks alone.
  auto note = [&](const std::string& what) {
    Journal().push_back(what);
    at[what] = engine::Time::FrameCount();
  };

  // This push starts at once and the three requests after it are queued. The query made inside its
  // callback joins behind them, which is why "late top A" comes last.
  manager->PushView("Test/A", UILayer::FOREGROUND, [&](UIView* view) {
    note("pushed " + NameOf(view));
    // From a callback, behind the requests already waiting.
    manager->GetTopView(UILayer::FOREGROUND, [&](UIView* top) { note("late top " + NameOf(top)); });
  });
  manager->PushView("Test/B", UILayer::FOREGROUND, [&](UIView* view) { note("pushed " + NameOf(view)); });
  manager->PopView(UILayer::FOREGROUND, [&] { note("popped"); });
  manager->GetTopView(UILayer::FOREGROUND, [&](UIView* top) { note("top " + NameOf(top)); });
  EXPECT_EQ(manager->QueuedCount(), 3u);
  EXPECT_FALSE(manager->IsReady());
  EXPECT_EQ(Frames().count("B:OnLoaded"), 0u) << "the second push waits for the first";

  StepUntil([&] { return manager->IsReady(); }, 400);
  // Keeps only the callback entries, since hook entries of both views lie between them.
  Lines order;
  for (const std::string& line : Journal())
    if (line.find(':') == std::string::npos) order.push_back(line);
  EXPECT_EQ(order, (Lines{"pushed A", "pushed B", "popped", "top A", "late top A"}));
  // If A's push ends in frame n, B is loaded in n + 1. Likewise, a pop ending in frame m puts "top
  // A" in m + 1 and "late top A" in m + 2.
  EXPECT_EQ(Frames()["B:OnLoaded"], at["pushed A"] + 1);
  EXPECT_EQ(Frames()["B:OnDeactivated"], at["pushed B"] + 1) << "the pop starts the frame after the push ended";
  EXPECT_EQ(at["top A"], at["popped"] + 1);
  EXPECT_EQ(at["late top A"], at["top A"] + 1) << "one queued request per frame";
  EXPECT_EQ(StackOf(UILayer::FOREGROUND), "A+");
}

TEST_F(ViewStackTest, PoppingAnEmptyLayerDoesNothingAndNeverCallsBack) {
  AddView("A", false, Anim::Packaged);
  bool called = false;
  // There is nothing to remove, so no transition starts and the manager stays ready.
  manager->PopView(UILayer::OVERLAY, [&] { called = true; });
  EXPECT_TRUE(manager->IsReady());

  // Queued behind a push, it still costs the queue nothing but its turn.
  bool pushed = false;
  manager->PushView("Test/A", UILayer::FOREGROUND, [&](UIView*) { pushed = true; });
  manager->PopView(UILayer::OVERLAY, [&] { called = true; });
  UIView* top = nullptr;
  // A null top would look the same as a callback that never ran, so the call is recorded
  // separately.
  bool topCalled = false;
  manager->GetTopView(UILayer::FOREGROUND, [&](UIView* view) {
    topCalled = true;
    top = view;
  });
  StepUntil([&] { return manager->IsReady(); });
  EXPECT_TRUE(pushed);
  EXPECT_TRUE(topCalled);
  EXPECT_EQ(NameOf(top), "A");
  EXPECT_FALSE(called);
  EXPECT_TRUE(log.AtLeast(platform::log::Level::Warning).empty());
}

TEST_F(ViewStackTest, TopViewQueriesAndTypedLookUps) {
  AddView("X");
  AddView("P", false, Anim::None, "ViewStackTest.Panel");
  AddView("Q", false, Anim::None, "ViewStackTest.Panel");

  bool called = false;
  // A non-null marker, never dereferenced, so that null below can only have come from the
  // callback.
  UIView* top = reinterpret_cast<UIView*>(1);
  manager->GetTopView(UILayer::FOREGROUND, [&](UIView* view) {
    called = true;
    top = view;
  });
  EXPECT_TRUE(called) << "an idle manager answers at once";
  EXPECT_EQ(top, nullptr);

  PushNow("X");
  UIView* p = PushNow("P");
  PushNow("Q");
  manager->GetTopView(UILayer::FOREGROUND, [&](UIView* view) { top = view; });
  EXPECT_EQ(NameOf(top), "Q");
  // The stack is X, P, Q, and both P and Q are panels. The search returns P although Q is the top.
  EXPECT_EQ(manager->GetActiveView<Panel>(UILayer::FOREGROUND), p) << "searched from the bottom up";
  // Panel derives from Probe, so all three views match here and the lowest, X, is returned.
  EXPECT_EQ(NameOf(manager->GetActiveView<Probe>(UILayer::FOREGROUND)), "X");
  EXPECT_EQ(manager->GetActiveView<Panel>(UILayer::OVERLAY), nullptr);
  EXPECT_FALSE(manager->IsLayerEmpty(UILayer::FOREGROUND));
  EXPECT_TRUE(manager->IsLayerEmpty(UILayer::OVERLAY));
}

TEST_F(ViewStackTest, WaitForReadyEndsAtOnceWhenIdleAndOnceTheQueueIsDone) {
  AddView("A", false, Anim::Packaged);
  AddView("B", false, Anim::Packaged);
  auto* idle = engine::GameObject::Create("Idle")->AddComponent<Waiter>();
  idle->StartRoutine(idle->Wait(manager));
  // The routine runs inside StartRoutine until it first has to wait. With an idle manager it does
  // not wait, so it is already finished here.
  EXPECT_TRUE(idle->done) << "nothing pending: no frame to wait";

  manager->PushView("Test/A", UILayer::FOREGROUND);
  manager->PushView("Test/B", UILayer::FOREGROUND);
  auto* busy = engine::GameObject::Create("Busy")->AddComponent<Waiter>();
  busy->StartRoutine(busy->Wait(manager));
  EXPECT_FALSE(busy->done);
  uint64_t readyFrame = 0;
  // The condition is tested before each step, so it sees every frame and can catch the first one
  // in which the manager is ready.
  StepUntil([&] {
    if (busy->done) {
      EXPECT_TRUE(manager->IsReady());
    }
    // Zero means not seen yet, so only the first ready frame is kept.
    if (!readyFrame && manager->IsReady()) readyFrame = engine::Time::FrameCount();
    return busy->done;
  }, 400);
  EXPECT_EQ(StackOf(UILayer::FOREGROUND), "A+ B+");
  // The waiter may resume in the ready frame or in the one after it, but no later.
  EXPECT_LE(busy->doneFrame, readyFrame + 1);
}

// A button wired to OnClose pops the top of the view's layer, which may be a
// view pushed above it; PopView(view) does the same.
TEST_F(ViewStackTest, CloseAndPopByViewRemoveTheTopOfThatLayer) {
  AddView("A");
  AddView("B");
  AddView("C");
  AddView("O");
  UIView* a = PushNow("A");
  PushNow("B");
  PushNow("C");
  PushNow("O", UILayer::OVERLAY);

  // The method is looked up by its name in the type information, so renaming it would break this
  // look-up without a compile error.
  const engine::MethodInfo* close = a->GetTypeInfo()->FindMethod("OnClose");
  ASSERT_NE(close, nullptr);
  // Called on A, the bottom view, it removes C. PopView(a) then removes B, and A itself remains.
  close->call(a, {});
  EXPECT_EQ(StackOf(UILayer::FOREGROUND), "A+ B+");
  bool popped = false;
  manager->PopView(a, [&] { popped = true; });
  EXPECT_TRUE(popped);
  EXPECT_EQ(StackOf(UILayer::FOREGROUND), "A+");
  EXPECT_EQ(StackOf(UILayer::OVERLAY), "O+");
}
