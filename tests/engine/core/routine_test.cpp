/*
 * Runs coroutines owned by a component and checks in which frame each one starts, resumes and
 * stops. A test builds a World, starts a routine on a Host and advances time with Step or Run in
 * 0.02 s frames. The routine bodies write to logs, counters and flags held by reference in the
 * test, and the expectations read those back. A variable must therefore live as long as its
 * routine can still be resumed.
 */
#include <gtest/gtest.h>

#include "test_support.h"

using namespace engine;

namespace {

// Empty on purpose: a routine is started on a component, and the tests need nothing else from it.
struct Host : Component {};

Host* MakeHost() { return GameObject::Create("host")->AddComponent<Host>(); }

Routine Recorder(std::vector<std::string>& log) {
  log.push_back("start");
  co_await NextFrame{};
  log.push_back("frame " + std::to_string(Time::FrameCount()));
  co_await WaitForSeconds{0.1f};
  log.push_back("seconds " + std::to_string(Time::FrameCount()));
  co_await WaitForEndOfFrame{};
  log.push_back("end of frame " + std::to_string(Time::FrameCount()));
}

// Counts before it waits, so starting it already gives 1 and each resumed frame adds one more. It
// has no end of its own, so IsRunning turns false only when something stops it from outside.
Routine Counter(int& ticks) {
  for (;;) {
    ++ticks;
    co_await NextFrame{};
  }
}

Routine Child(std::vector<std::string>& log) {
  log.push_back("child begins");
  co_await WaitForSeconds{0.04f};
  log.push_back("child ends");
}

Routine Parent(std::vector<std::string>& log) {
  log.push_back("parent begins");
  // Awaiting another routine starts its body at once and holds this one until that body has ended.
  co_await Child(log);
  log.push_back("parent resumes");
}

}  // namespace

TEST(Routines, RunAtOnceToTheFirstWaitAndResumeByWaitKind) {
  World world;
  Host* host = MakeHost();
  std::vector<std::string> log;
  world.Step(0.02);  // frame 1
  // StartRoutine runs the body up to its first co_await before it returns, so "start" is logged
  // without a step.
  RoutineHandle h = host->StartRoutine(Recorder(log));
  EXPECT_EQ(log, std::vector<std::string>{"start"});
  EXPECT_TRUE(h.IsRunning());
  world.Step(0.02);  // frame 2: the frame wait resumes, then the 0.1 s wait begins
  EXPECT_EQ(log.back(), "frame 2");
  // 4 x 0.02 = 0.08 s is still short of the 0.1 s wait, so the log must keep its two entries.
  world.Run(4, 0.02);  // frames 3-6: 0.08 s passed
  EXPECT_EQ(log.size(), 2u);
  world.Step(0.02);  // frame 7: 0.1 s passed; the end-of-frame wait ends after this frame's rendering
  EXPECT_EQ(log, (std::vector<std::string>{"start", "frame 2", "seconds 7", "end of frame 7"}));
  EXPECT_FALSE(h.IsRunning());
}

TEST(Routines, WaitUntilTestsEachFrameAndNestedRoutinesResumeTheirCaller) {
  World world;
  Host* host = MakeHost();
  bool flag = false;
  int resumedAt = -1;
  // The coroutine reaches flag and resumedAt through the lambda object, so the lambda is a named
  // local that outlives the wait, not a temporary.
  auto waiter = [&]() -> Routine {
    co_await WaitUntil{[&] { return flag; }};
    resumedAt = static_cast<int>(Time::FrameCount());
  };
  host->StartRoutine(waiter());
  world.Run(3, 0.02);
  EXPECT_EQ(resumedAt, -1);
  // Setting the flag resumes nothing by itself; the condition is tested again in the next step,
  // which is frame 4.
  flag = true;
  world.Step(0.02);
  EXPECT_EQ(resumedAt, 4);

  std::vector<std::string> log;
  host->StartRoutine(Parent(log));
  EXPECT_EQ(log, (std::vector<std::string>{"parent begins", "child begins"}));
  // 2 x 0.02 s covers the child's 0.04 s wait, so both last entries come from the second step.
  world.Run(2, 0.02);
  EXPECT_EQ(log, (std::vector<std::string>{"parent begins", "child begins", "child ends", "parent resumes"}))
      << "the caller goes on in the frame its nested routine ends";
}

TEST(Routines, StopByHandleDeactivationAndDestroyButNotByDisablingTheComponent) {
  World world;
  struct Case {
    const char* name;
    std::function<void(Host*, RoutineHandle&)> act;
    bool keepsRunning;
    int ticksAfter;  // a destroyed object's routines still run in the frame of the Destroy call
  };
  // The case that keeps running stands last: its routine still refers to the ticks of its own
  // pass, and no frame is stepped after that pass.
  std::vector<Case> cases = {
      {"handle", [](Host*, RoutineHandle& h) { h.Stop(); }, false, 2},
      {"deactivate", [](Host* c, RoutineHandle&) { c->GetGameObject()->SetActive(false); }, false, 2},
      {"deactivate parent",
       [](Host* c, RoutineHandle&) {
         // The host itself is never switched off here; it becomes inactive only through its new
         // parent.
         GameObject* p = GameObject::Create("parent");
         c->GetTransform()->SetParent(p->GetTransform());
         p->SetActive(false);
       },
       false, 2},
      {"destroy", [](Host* c, RoutineHandle&) { Destroy(c->GetGameObject()); }, false, 3},
      {"disable component", [](Host* c, RoutineHandle&) { c->SetEnabled(false); }, true, 5},
  };
  for (Case& c : cases) {
    Host* host = MakeHost();
    int ticks = 0;
    RoutineHandle h = host->StartRoutine(Counter(ticks));
    world.Step(0.02);
    // One tick from the start and one from the step. Each case acts from this count, so 2 means no
    // further tick and 5 means all three later frames ran.
    ASSERT_EQ(ticks, 2) << c.name;
    c.act(host, h);
    world.Run(3, 0.02);
    EXPECT_EQ(h.IsRunning(), c.keepsRunning) << c.name;
    EXPECT_EQ(ticks, c.ticksAfter) << c.name;
  }
}

TEST(Routines, EveryRoutineOfAComponentStopsWhenItsObjectGoesAway) {
  World world;
  struct Case {
    const char* name;
    std::function<void(Host*)> act;
  };
  const std::vector<Case> cases = {
      {"deactivate", [](Host* c) { c->GetGameObject()->SetActive(false); }},
      {"destroy", [](Host* c) { Destroy(c->GetGameObject()); }},
      {"destroy the component", [](Host* c) { Destroy(c); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Several routines of one owner, with another owner's routine after them.
    Host* host = MakeHost();
    std::vector<int> ticks(4, 0);
    std::vector<RoutineHandle> handles;
    // The handles refer to elements of ticks, which has its full size from the start; growing it
    // later would move the counters away from the running routines.
    for (int& t : ticks) handles.push_back(host->StartRoutine(Counter(t)));
    int otherTicks = 0;
    Host* other = MakeHost();
    RoutineHandle otherHandle = other->StartRoutine(Counter(otherTicks));
    world.Step(0.02);
    c.act(host);
    world.Run(3, 0.02);
    for (std::size_t i = 0; i < handles.size(); ++i) EXPECT_FALSE(handles[i].IsRunning()) << "routine " << i;
    EXPECT_TRUE(otherHandle.IsRunning());
    // The count covers the whole world, so it is 1 only if the previous case left no routine
    // behind.
    EXPECT_EQ(world.Routines().RunningCount(), 1u) << "only the other owner's routine is left";
    const int before = otherTicks;
    world.Step(0.02);
    EXPECT_EQ(otherTicks, before + 1) << "the other owner's routine still runs every frame";
    // Ends the other routine before its counter goes out of scope and clears the count for the
    // next case. The step is needed because a destroyed object's routines still run in that frame.
    Destroy(other->GetGameObject());
    world.Step(0.02);
  }
}

TEST(Routines, CannotStartOnAnInactiveObject) {
  World world;
  Host* host = MakeHost();
  host->GetGameObject()->SetActive(false);
  int ticks = 0;
  platform::log::Capture capture;
  // A refused start still returns a handle, and the body does not even reach its first wait: ticks
  // stays 0 where a normal start gives 1.
  RoutineHandle h = host->StartRoutine(Counter(ticks));
  EXPECT_FALSE(h.IsRunning());
  EXPECT_EQ(ticks, 0);
  EXPECT_TRUE(capture.Contains("Routine: cannot start"));
}

TEST(Routines, RealtimeWaitsFollowTheSimulatedClockWithAFixedFrameTime) {
  WorldOptions options;
  // Real time now advances with the steps, so 6 x 0.02 = 0.12 s passes the 0.1 s wait however fast
  // the test itself runs.
  options.simulatedRealTime = true;
  World world(options);
  Host* host = MakeHost();
  Time::SetTimeScale(0.0f);  // game time stands still, real time goes on
  bool done = false, scaledDone = false;
  auto real = [&]() -> Routine {
    co_await WaitForSecondsRealtime{0.1f};
    done = true;
  };
  auto scaled = [&]() -> Routine {
    co_await WaitForSeconds{0.1f};
    scaledDone = true;
  };
  host->StartRoutine(real());
  host->StartRoutine(scaled());
  world.Run(6, 0.02);
  EXPECT_TRUE(done);
  EXPECT_FALSE(scaledDone);
}
