/*
 * Checks when animation events fire, who receives them and what a handler may do while they are
 * being sent. Each test builds a small controller, runs a fresh world for a fixed number of frames
 * and compares the shared list of received lines, which carry the frame number and so pin down
 * both order and timing. The list is static, so it has to be cleared before each run.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "animation_test_support.h"

using namespace engine;
using animtest::ControllerFolder;
using animtest::MakeAnimated;
using animtest::Received;
using Lines = std::vector<std::string>;

namespace {

// The brackets are part of the search, so only a whole argument matches: "start" would not be
// found in "(restart)".
int CountArg(const std::string& arg) {
  return static_cast<int>(std::count_if(Received().begin(), Received().end(), [&](const std::string& line) {
    return line.find("(" + arg + ")") != std::string::npos;
  }));
}

TEST(AnimationEvents, FireOncePerPassAtExactClipBoundaries) {
  struct Case {
    double dt;
    Lines expected;
  };
  // An event fires in the frame whose advance reaches or passes its time. At 0.03 s a frame, mid
  // (0.04) falls in frame 2 at 0.06 s and end (0.1) in frame 4 at 0.12 s. At 0.04 s, frame 1 lands
  // exactly on mid, which counts as reached. The After state is always entered one frame after the
  // end.
  const Case CASES[] = {
      {0.02, {"Pop:OnEvent(start)@1", "Pop:OnEvent(mid)@2", "Pop:OnEvent(end)@5", "Pop:OnEvent(after)@6"}},
      {0.03, {"Pop:OnEvent(start)@1", "Pop:OnEvent(mid)@2", "Pop:OnEvent(end)@4", "Pop:OnEvent(after)@5"}},
      {0.04, {"Pop:OnEvent(start)@1", "Pop:OnEvent(mid)@1", "Pop:OnEvent(end)@3", "Pop:OnEvent(after)@4"}},
      {0.1, {"Pop:OnEvent(start)@1", "Pop:OnEvent(mid)@1", "Pop:OnEvent(end)@1", "Pop:OnEvent(after)@2"}},
  };
  for (const Case& c : CASES) {
    SCOPED_TRACE("frame time " + std::to_string(c.dt));
    World world;
    ControllerFolder folder;
    Received().clear();
    // The events are listed out of time order on purpose: they must still fire as start, mid, end.
    MakeAnimated("Pop", folder.Load("Anim/Pop", R"({
      "states": [ { "name": "Pop", "clip": "Pop" }, { "name": "After", "clip": "After" } ],
      "transitions": [ { "from": "Pop", "to": "After", "hasExitTime": true, "exitTime": 1 } ],
      "clips": {
        "Pop": { "length": 0.1, "events": [ { "t": 0.1, "function": "OnEvent", "arg": "end" },
                                             { "t": 0, "function": "OnEvent", "arg": "start" },
                                             { "t": 0.04, "function": "OnEvent", "arg": "mid" } ] },
        "After": { "length": 1, "events": [ { "t": 0, "function": "OnEvent", "arg": "after" } ] } }
    })"));
    // Runs well beyond the clip's end, so an event that fired twice would show up as an extra
    // line.
    world.Run(30, c.dt);
    EXPECT_EQ(Received(), c.expected);
  }
}

TEST(AnimationEvents, LoopingClipFiresItsEventsEveryLoop) {
  struct Case {
    float length, mid;
    double dt;
    int frames;
    int passes;
  };
  // Passes are frames times frame time divided by length: 50 x 0.02 / 0.1 = 10, 10 x 0.03 / 0.1 =
  // 3 and 4 x 0.1 / 0.04 = 10. Each run ends exactly on a wrap.
  const Case CASES[] = {
      {0.1f, 0.05f, 0.02, 50, 10},  // many frames per pass
      {0.1f, 0.05f, 0.03, 10, 3},   // frames that straddle the wrap
      {0.04f, 0.02f, 0.1, 4, 10},   // two and a half passes per frame
  };
  for (const Case& c : CASES) {
    SCOPED_TRACE("length " + std::to_string(c.length) + " frame time " + std::to_string(c.dt));
    World world;
    ControllerFolder folder;
    Received().clear();
    Json clip = {{"length", c.length},
                 {"events", Json::array({{{"t", 0}, {"function", "OnEvent"}, {"arg", "start"}},
                                         {{"t", c.mid}, {"function", "OnEvent"}, {"arg", "mid"}},
                                         {{"t", c.length}, {"function", "OnEvent"}, {"arg", "end"}}})}};
    Json controller = {{"states", Json::array({{{"name", "Spin"}, {"clip", "Spin"}, {"loop", true}}})},
                       {"clips", {{"Spin", clip}}}};
    Animator* a = MakeAnimated("Spinner", folder.Load("Anim/Spin", controller.dump()));
    world.Run(c.frames, c.dt);
    // The last wrap already begins another pass, so start is counted once more than mid and end.
    EXPECT_EQ(CountArg("start"), c.passes + 1) << "on entry and at every wrap";
    EXPECT_EQ(CountArg("mid"), c.passes);
    EXPECT_EQ(CountArg("end"), c.passes);
    // Normalized time keeps counting across loops: ten passes give 10, not 0.
    EXPECT_NEAR(a->GetNormalizedTime(), static_cast<float>(c.passes), 1e-4);
    if (c.dt == 0.1) {
      // The first frame covers 0.1 s of a 0.04 s clip. That is two full passes of three events,
      // then start and mid of the third, whose 0.02 s is reached exactly: eight lines.
      Lines firstFrame(Received().begin(), Received().begin() + 8);
      EXPECT_EQ(firstFrame, (Lines{"Spinner:OnEvent(start)@1", "Spinner:OnEvent(mid)@1", "Spinner:OnEvent(end)@1",
                                   "Spinner:OnEvent(start)@1", "Spinner:OnEvent(mid)@1", "Spinner:OnEvent(end)@1",
                                   "Spinner:OnEvent(start)@1", "Spinner:OnEvent(mid)@1"}));
    }
  }
}

TEST(AnimationEvents, ReachEveryComponentWithTheMethodAndPassTheirArgument) {
  World world;
  ControllerFolder folder;
  platform::log::Capture log;
  Received().clear();
  Animator* a = MakeAnimated("Rig", folder.Load("Anim/Args", R"({
    "states": [ { "name": "Go", "clip": "Go", "loop": true } ],
    "clips": { "Go": { "length": 0.1, "events": [
      { "t": 0.02, "function": "OnCount", "arg": 3 },
      { "t": 0.04, "function": "OnCount", "arg": 2.0 },
      { "t": 0.06, "function": "OnShowDone" },
      { "t": 0.08, "function": "OnNobody" } ] } }
  })"));
  a->GetGameObject()->AddComponent<animtest::Tint>();  // no such methods: skipped
  // MakeAnimated has already added one Receiver, so with this one each event gives two lines.
  a->GetGameObject()->AddComponent<animtest::Receiver>();
  // Stops at 0.06 s, before OnNobody is due at 0.08 s.
  world.Run(3, 0.02);
  EXPECT_EQ(Received(), (Lines{"Rig:OnCount(3)@1", "Rig:OnCount(3)@1", "Rig:OnCount(2)@2", "Rig:OnCount(2)@2",
                               "Rig:OnShowDone()@3", "Rig:OnShowDone()@3"}));
  // The run now totals 23 frames, or 0.46 s, and passes 0.08, 0.18, 0.28 and 0.38 s. The missing
  // method is still reported only once.
  world.Run(20, 0.02);  // OnNobody comes round four times
  auto warnings = log.AtLeast(platform::log::Level::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "Animator: \"Rig\": no component has the event method \"OnNobody\" (state \"Go\" of Anim/Args)");
}

TEST(AnimationEvents, HandlersMayDestroyDisableOrChangeStateMidAdvance) {
  struct Case {
    const char* action;
    std::function<void(animtest::Receiver&, GameObject* next)> act;
    Lines expected;
  };
  // Both of Rig's events lie at 0.1 s, reached in frame 5, and the action runs inside the first.
  // Destroy waits for the end of the frame, so the second still fires. Immediate destruction,
  // disabling, deactivating and Play all drop it. After Play, the new state's event at time 0
  // comes in frame 6, not in the same frame. Next advances after Rig and must fire unless it was
  // destroyed.
  const Case CASES[] = {
      {"destroy its own object at the end of the frame",
       [](animtest::Receiver& r, GameObject*) { Destroy(r.GetGameObject()); },
       {"Rig:OnEvent(first)@5", "Rig:OnEvent(second)@5", "Next:OnEvent(next)@5"}},
      {"destroy its own object at once",
       [](animtest::Receiver& r, GameObject*) { DestroyImmediate(r.GetGameObject()); },
       {"Rig:OnEvent(first)@5", "Next:OnEvent(next)@5"}},
      {"disable the animator",
       [](animtest::Receiver& r, GameObject*) { r.GetComponent<Animator>()->SetEnabled(false); },
       {"Rig:OnEvent(first)@5", "Next:OnEvent(next)@5"}},
      {"deactivate its object",
       [](animtest::Receiver& r, GameObject*) { r.GetGameObject()->SetActive(false); },
       {"Rig:OnEvent(first)@5", "Next:OnEvent(next)@5"}},
      {"play another state",
       [](animtest::Receiver& r, GameObject*) { r.GetComponent<Animator>()->Play("Other"); },
       {"Rig:OnEvent(first)@5", "Next:OnEvent(next)@5", "Rig:OnEvent(other)@6"}},
      {"destroy the next animator at once",
       [](animtest::Receiver&, GameObject* next) { DestroyImmediate(next); },
       {"Rig:OnEvent(first)@5", "Rig:OnEvent(second)@5"}},
  };
  const char* CONTROLLER = R"({
    "states": [ { "name": "Run", "clip": "Run" }, { "name": "Other", "clip": "Other" } ],
    "clips": {
      "Run": { "length": 0.1, "events": [ { "t": 0.1, "function": "OnEvent", "arg": "first" },
                                          { "t": 0.1, "function": "OnEvent", "arg": "second" } ] },
      "Other": { "events": [ { "t": 0, "function": "OnEvent", "arg": "other" } ] } }
  })";
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.action);
    World world;
    ControllerFolder folder;
    Received().clear();
    Animator* rig = MakeAnimated("Rig", folder.Load("Anim/Rig", CONTROLLER));
    Animator* next = MakeAnimated("Next", folder.Load("Anim/Next", R"({
      "states": [ { "name": "Run", "clip": "Run" } ],
      "clips": { "Run": { "length": 0.1, "events": [ { "t": 0.1, "function": "OnEvent", "arg": "next" } ] } }
    })"));
    Ref<GameObject> nextObject = next->GetGameObject();
    // A local copy that the callback can capture by value, so it holds its own function.
    auto act = c.act;
    rig->GetComponent<animtest::Receiver>()->then = [act, nextObject](animtest::Receiver& r, const std::string&,
                                                                       const std::string& arg) {
      // Acts on the first event only. Whether the second still arrives is what the cases compare.
      if (arg == "first") act(r, nextObject.Get());
    };
    // 0.3 s is three times the clip's length, so this also shows that a clip that does not loop
    // fires nothing more.
    world.Run(15, 0.02);
    EXPECT_EQ(Received(), c.expected);
  }
}

}  // namespace

namespace {

class LateProbe : public Component {
 public:
  // Writes to the same list as the event receivers, so one comparison shows the order between
  // LateUpdate and the animators.
  void LateUpdate() override { Received().push_back("LateUpdate@" + std::to_string(Time::FrameCount())); }
};

TEST(AnimationEvents, AnimatorsAdvanceAfterLateUpdateInCreationOrder) {
  World world;
  ControllerFolder folder;
  Received().clear();
  AnimatorController* blink = folder.Load("Anim/Blink", R"({
    "states": [ { "name": "Blink", "clip": "Blink" } ],
    "clips": { "Blink": { "events": [ { "t": 0, "function": "OnEvent", "arg": "blink" } ] } }
  })");
  // The first animator wakes last: order still follows creation.
  GameObject* first = GameObject::Create("First");
  // Inactive before its components are added, so its animator is created first but wakes only
  // after Second has been set up. If animators advanced in waking order, Second would come first
  // in the list.
  first->SetActive(false);
  first->AddComponent<animtest::Receiver>();
  first->AddComponent<Animator>()->SetController(blink);
  MakeAnimated("Second", blink)->GetGameObject()->AddComponent<LateProbe>();
  first->SetActive(true);
  world.Step(0.02);
  EXPECT_EQ(Received(), (Lines{"LateUpdate@1", "First:OnEvent(blink)@1", "Second:OnEvent(blink)@1"}));
}

}  // namespace
