/*
 * Checks when an animator changes state and what its clock reads afterwards. The tests load a
 * controller from JSON text, set bools and triggers on the animator, step the world and then ask
 * for the state and the normalised time. A transition is decided at the start of a frame and the
 * state it enters advances within that same frame, which is what the frame counts below rest on.
 * Events sent by clips are collected in a list that outlives a single test, so the tests that read
 * it clear it first.
 */
#include <gtest/gtest.h>

#include "animation_test_support.h"

using namespace engine;
using animtest::ControllerFolder;
using animtest::MakeAnimated;

namespace {

// Opening needs the trigger and the bool together, while closing needs a trigger alone. Shut is
// listed first and is therefore the starting state. Neither state has a clip, so time plays no
// part in these transitions.
const char* DOOR = R"({
  "parameters": [ { "name": "Open", "type": "trigger" }, { "name": "Close", "type": "trigger" },
                  { "name": "Unlocked", "type": "bool" } ],
  "states": [ { "name": "Shut" }, { "name": "Opened" } ],
  "transitions": [
    { "from": "Shut", "to": "Opened", "conditions": [ { "trigger": "Open" }, { "bool": "Unlocked", "equals": true } ] },
    { "from": "Opened", "to": "Shut", "conditions": [ { "trigger": "Close" } ] } ]
})";

// A trigger is kept while the other condition of its transition fails, and is cleared by the
// transition that uses it.
TEST(AnimatorTransitions, TriggerStaysSetUntilATransitionConsumesIt) {
  World world;
  ControllerFolder folder;
  Animator* door = MakeAnimated("Door", folder.Load("Anim/Door", DOOR));
  ASSERT_TRUE(door->HasController());

  door->SetTrigger("Open");
  world.Run(5, 0.02);  // locked: the trigger waits
  EXPECT_TRUE(door->IsInState("Shut"));
  EXPECT_TRUE(door->IsTriggerSet("Open"));

  door->SetBool("Unlocked", true);
  world.Step(0.02);
  EXPECT_TRUE(door->IsInState("Opened"));
  EXPECT_FALSE(door->IsTriggerSet("Open"));
  world.Run(3, 0.02);
  EXPECT_TRUE(door->IsInState("Opened")) << "a consumed trigger does not fire again";

  // Set and reset fall between two frames, so the animator must not act on a trigger that is gone
  // again when the frame runs.
  door->SetTrigger("Close");
  door->ResetTrigger("Close");
  world.Step(0.02);
  EXPECT_TRUE(door->IsInState("Opened"));
}

TEST(AnimatorTransitions, TakesOneTransitionPerFrameAndConsumesOnlyItsOwnTriggers) {
  World world;
  ControllerFolder folder;
  Animator* door = MakeAnimated("Door", folder.Load("Anim/Door", DOOR));
  door->SetBool("Unlocked", true);
  door->SetTrigger("Close");  // nothing leaves Shut on Close, so it waits in Opened's turn
  door->SetTrigger("Open");
  // Both triggers are set before this frame. Shut to Opened uses up Open, and although Opened to
  // Shut could follow at once on Close, it has to wait for the next frame.
  world.Step(0.02);
  EXPECT_TRUE(door->IsInState("Opened"));
  EXPECT_TRUE(door->IsTriggerSet("Close"));
  world.Step(0.02);
  EXPECT_TRUE(door->IsInState("Shut"));
  EXPECT_FALSE(door->IsTriggerSet("Close"));
}

TEST(AnimatorTransitions, BoolConditionsPickTheStateAndAnyDoesNotReenterItself) {
  World world;
  ControllerFolder folder;
  // The transition from Any names Stunned without an equals value, which stands for true, as the
  // test enters Dizzy by setting the bool. Walk and Run have no transition between them, so a
  // change from one to the other passes through Idle.
  AnimatorController* walker = folder.Load("Anim/Walker", R"({
    "parameters": [ { "name": "Moving", "type": "bool" }, { "name": "Fast", "type": "bool" },
                    { "name": "Stunned", "type": "bool" } ],
    "states": [ { "name": "Idle" }, { "name": "Walk" }, { "name": "Run" }, { "name": "Dizzy", "clip": "Spin" } ],
    "transitions": [
      { "from": "Any", "to": "Dizzy", "conditions": [ { "bool": "Stunned" } ] },
      { "from": "Dizzy", "to": "Idle", "conditions": [ { "bool": "Stunned", "equals": false } ] },
      { "from": "Idle", "to": "Walk", "conditions": [ { "bool": "Moving" }, { "bool": "Fast", "equals": false } ] },
      { "from": "Idle", "to": "Run", "conditions": [ { "bool": "Moving" }, { "bool": "Fast", "equals": true } ] },
      { "from": "Walk", "to": "Idle", "conditions": [ { "bool": "Moving", "equals": false } ] },
      { "from": "Run", "to": "Idle", "conditions": [ { "bool": "Moving", "equals": false } ] } ],
    "clips": { "Spin": { "length": 1, "tracks": [ { "property": "rotation",
               "keys": [ { "t": 0, "value": [0, 0, 0] }, { "t": 1, "value": [0, 0, 90] } ] } ] } }
  })");
  Animator* a = MakeAnimated("Walker", walker);

  struct Case {
    bool moving, fast;
    const char* state;
  };
  // The rows build on each other, since the animator keeps its state from one to the next. The
  // third row, for example, starts in Walk and returns to Idle because Moving is false, even
  // though Fast is set.
  const Case CASES[] = {{false, false, "Idle"}, {true, false, "Walk"}, {false, true, "Idle"},
                        {true, true, "Run"},    {false, false, "Idle"}};
  for (const Case& c : CASES) {
    a->SetBool("Moving", c.moving);
    a->SetBool("Fast", c.fast);
    world.Step(0.02);
    EXPECT_TRUE(a->IsInState(c.state)) << "moving " << c.moving << " fast " << c.fast << ": in "
                                       << a->GetCurrentStateName();
    EXPECT_EQ(a->GetBool("Moving"), c.moving);
  }

  a->SetBool("Stunned", true);
  // Ten frames of 0.02 s in a clip of 1 s give 0.2, so the frame that enters Dizzy already counts.
  // A restart on each frame would leave the time at 0.02.
  world.Run(10, 0.02);
  EXPECT_TRUE(a->IsInState("Dizzy"));
  EXPECT_NEAR(a->GetNormalizedTime(), 0.2f, 1e-4) << "the held bool must not restart the state every frame";
  a->SetBool("Stunned", false);
  world.Step(0.02);
  EXPECT_TRUE(a->IsInState("Idle"));
}

TEST(AnimatorTransitions, AnyTransitionToItselfRestartsWhenAllowed) {
  World world;
  ControllerFolder folder;
  Animator* a = MakeAnimated("Pulse", folder.Load("Anim/Pulse", R"({
    "parameters": [ { "name": "Hold", "type": "bool", "default": true } ],
    "states": [ { "name": "Beat", "clip": "Beat" } ],
    "transitions": [ { "from": "Any", "to": "Beat", "canTransitionToSelf": true, "conditions": [ { "bool": "Hold" } ] } ],
    "clips": { "Beat": { "length": 1 } }
  })"));
  EXPECT_TRUE(a->GetBool("Hold")) << "bools start at their default";
  // Hold stays true, so Beat is entered anew on each frame and the clock shows a single frame,
  // 0.02 of the 1 s clip, instead of the 0.2 that ten frames would add up to.
  world.Run(10, 0.02);
  EXPECT_NEAR(a->GetNormalizedTime(), 0.02f, 1e-4);
}

TEST(AnimatorTransitions, ExitTimeWaitsForTheNormalisedTime) {
  World world;
  ControllerFolder folder;
  // Wind lasts 0.2 s, so a frame of 0.02 s moves the normalised time by 0.1. The exit time of 2 on
  // Loop lies beyond one pass and can be reached only because a looping state keeps counting
  // upwards.
  Animator* a = MakeAnimated("Chain", folder.Load("Anim/Chain", R"({
    "states": [ { "name": "Wind", "clip": "Wind" }, { "name": "Loop", "clip": "Wind", "loop": true },
                { "name": "Done" } ],
    "transitions": [ { "from": "Wind", "to": "Loop", "hasExitTime": true, "exitTime": 0.5 },
                     { "from": "Loop", "to": "Done", "hasExitTime": true, "exitTime": 2 } ],
    "clips": { "Wind": { "length": 0.2 } }
  })"));
  world.Run(4, 0.02);  // 0.08 s: 0.4 of Wind
  EXPECT_TRUE(a->IsInState("Wind"));
  world.Step(0.02);  // reaches 0.5
  EXPECT_TRUE(a->IsInState("Wind"));
  world.Step(0.02);  // the exit time is seen on the next frame
  EXPECT_TRUE(a->IsInState("Loop"));
  // The frame that entered Loop has already played 0.02 s of it, so 19 more make 20 frames, or 0.4
  // s, which is two passes of 0.2 s. The exit time is reached here but acted on one frame later.
  world.Run(19, 0.02);  // 0.4 s into Loop: two passes
  EXPECT_TRUE(a->IsInState("Loop"));
  EXPECT_NEAR(a->GetNormalizedTime(), 2.0f, 1e-4) << "a looping state counts its passes";
  world.Step(0.02);
  EXPECT_TRUE(a->IsInState("Done"));
  EXPECT_EQ(a->GetNormalizedTime(), 1.0f) << "an empty state is at its end";
}

TEST(AnimatorTransitions, PlayEntersAStateAtANormalisedTime) {
  World world;
  ControllerFolder folder;
  platform::log::Capture log;
  // Entries left by an earlier test would break the exact comparison of the whole list below.
  animtest::Received().clear();
  Animator* a = MakeAnimated("Player", folder.Load("Anim/Player", R"({
    "states": [ { "name": "Idle" }, { "name": "Run", "clip": "Run" } ],
    "clips": { "Run": { "length": 1, "events": [ { "t": 0.5, "function": "OnEvent", "arg": "half" } ] } }
  })"));
  EXPECT_TRUE(a->IsInState("Idle")) << "the first state is the default";
  EXPECT_TRUE(a->HasState("Run"));
  EXPECT_FALSE(a->HasState("Fly"));

  // The state and time are read before the world is stepped, so Play has to take effect at once
  // and not on the next frame.
  a->Play("Run", 0.5f);
  EXPECT_EQ(a->GetCurrentStateName(), "Run");
  EXPECT_FLOAT_EQ(a->GetNormalizedTime(), 0.5f);
  world.Step(0.1);
  EXPECT_NEAR(a->GetNormalizedTime(), 0.6f, 1e-5);
  // The comparison covers the whole list, so the event must arrive exactly once, although playback
  // starts right on its time of 0.5.
  EXPECT_EQ(animtest::Received(), std::vector<std::string>{"Player:OnEvent(half)@1"})
      << "an event at the entry time fires on entry";

  // The repeated request for Fly adds no second warning. Together with the one for the trigger
  // Nope that makes two lines, and the current state is left alone.
  a->Play("Fly");
  a->Play("Fly");
  a->SetTrigger("Nope");
  EXPECT_TRUE(a->IsInState("Run"));
  EXPECT_EQ(log.AtLeast(platform::log::Level::Warning).size(), 2u) << "one line per unknown name";
  EXPECT_TRUE(log.Contains("Animator: \"Player\": Anim/Player has no state \"Fly\""));
  EXPECT_TRUE(log.Contains("has no trigger \"Nope\""));
}

TEST(AnimatorTransitions, DisabledOrInactiveAnimatorDoesNotAdvance) {
  struct Case {
    const char* how;
    std::function<void(Animator*, bool)> turn;
  };
  // Three ways to switch the animator off and on again, two of them without touching the component
  // itself.
  const Case CASES[] = {
      {"component disabled", [](Animator* a, bool on) { a->SetEnabled(on); }},
      {"object inactive", [](Animator* a, bool on) { a->GetGameObject()->SetActive(on); }},
      {"parent inactive", [](Animator* a, bool on) { a->GetTransform()->GetParent()->GetGameObject()->SetActive(on); }},
  };
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.how);
    World world;
    ControllerFolder folder;
    animtest::Received().clear();
    GameObject* parent = GameObject::Create("Parent");
    Animator* a = MakeAnimated("Slider", folder.Load("Anim/Slider", R"({
      "parameters": [ { "name": "Go", "type": "trigger" } ],
      "states": [ { "name": "Slide", "clip": "Slide" }, { "name": "Rest" } ],
      "transitions": [ { "from": "Slide", "to": "Rest", "conditions": [ { "trigger": "Go" } ] } ],
      "clips": { "Slide": { "tracks": [ { "property": "position",
                   "keys": [ { "t": 0, "value": [0, 0, 0] }, { "t": 1, "value": [10, 0, 0] } ] } ],
                 "events": [ { "t": 0.5, "function": "OnEvent", "arg": "mid" } ] } }
    })"), parent->GetTransform());
    // Five frames make 0.1 s, and the track covers 10 units in 1 s, so x is 1.
    world.Run(5, 0.02);
    Vector3 before = a->GetTransform()->GetLocalPosition();
    EXPECT_NEAR(before.x, 1.0f, 1e-4);

    c.turn(a, false);
    a->SetTrigger("Go");
    // Fifty frames are a full second, enough to pass the event at 0.5 and finish the slide if the
    // animator were still running. The trigger set meanwhile must be neither used nor lost.
    world.Run(50, 0.02);
    EXPECT_TRUE(a->IsInState("Slide"));
    EXPECT_NEAR(a->GetNormalizedTime(), 0.1f, 1e-5);
    EXPECT_EQ(a->GetTransform()->GetLocalPosition(), before);
    EXPECT_TRUE(a->IsTriggerSet("Go"));
    EXPECT_TRUE(animtest::Received().empty());

    c.turn(a, true);
    // The waiting trigger is taken in the first frame after switching on, which shows that it was
    // kept along with the state.
    world.Step(0.02);
    EXPECT_TRUE(a->IsInState("Rest")) << "it resumes where it stopped";
  }
}

}  // namespace
