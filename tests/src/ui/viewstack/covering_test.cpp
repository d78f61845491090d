#include "tests/src/ui/viewstack/view_stack_test_env.h"

using namespace viewtest;

// A full-screen view hides the views under it down to and including the
// next full-screen one, and gives them back when it is popped.
TEST_F(ViewStackTest, FullScreenViewsCoverDownToTheNextFullScreenView) {
  AddView("D", true);
  AddView("C");
  AddView("B", true);
  AddView("A");
  AddView("X", true);
  AddView("O", true);

  struct Step {
    const char* what;
    std::function<void()> run;
    const char* stack;
  };
  auto push = [&](const char* name) { return [this, name] { PushNow(name); }; };
  auto pop = [&] { return [this] { manager->PopView(UILayer::FOREGROUND); }; };
  const Step steps[] = {
      {"push D", push("D"), "D+"},
      {"push C", push("C"), "D+ C+"},
      {"push B (full screen)", push("B"), "D- C- B+"},
      {"push A", push("A"), "D- C- B+ A+"},
      {"push X (full screen)", push("X"), "D- C- B- A- X+"},
      {"pop X", pop(), "D- C- B+ A+"},
      {"pop A", pop(), "D- C- B+"},
      {"pop B", pop(), "D+ C+"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.run();
    EXPECT_EQ(StackOf(UILayer::FOREGROUND), step.stack);
  }

  // Layers cover only themselves.
  PushNow("O", UILayer::OVERLAY);
  EXPECT_EQ(StackOf(UILayer::FOREGROUND), "D+ C+");
}

// The view that becomes the top again is active by the time it hears so.
TEST_F(ViewStackTest, UncoveredViewIsActiveWhenItHearsItIsTheTop) {
  AddView("B", true);
  AddView("A");
  AddView("X", true, Anim::Packaged);
  PushNow("B");
  PushNow("A");
  manager->PushView("Test/X", UILayer::FOREGROUND);
  StepUntil([&] { return manager->IsReady(); });
  EXPECT_EQ(StackOf(UILayer::FOREGROUND), "B- A- X+");

  Journal().clear();
  manager->PopView(UILayer::FOREGROUND);
  EXPECT_EQ(Journal().front(), "A:OnActivated");
  EXPECT_EQ(StackOf(UILayer::FOREGROUND), "B+ A+") << "uncovered before the hide starts";
  StepUntil([&] { return manager->IsReady(); });
}
