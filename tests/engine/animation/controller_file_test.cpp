/*
 * Loads animator controllers from JSON and checks what the animator makes of them. Most tests
 * write a file into a temporary folder, load it through the current world's assets and read the
 * captured log. A refused file still gives an asset, but an invalid one: its animator has no
 * controller, and the log gets a single warning. The remaining tests cover controllers named in
 * prefabs, calls made through the type registry, and the packaged show and hide controller,
 * followed frame by frame.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "animation_test_support.h"

using namespace engine;
using animtest::ControllerFolder;
using animtest::MakeAnimated;
using animtest::Received;
using animtest::Tint;
using Lines = std::vector<std::string>;

namespace {

// The base that each refusal case changes in one place. Idle has no clip and leaves only on the
// trigger Go. Show's clip states no length; its last key and its event both lie at 0.2 s.
const char* VALID = R"({
  "type": "AnimatorController",
  "parameters": [ { "name": "Go", "type": "trigger" }, { "name": "Open", "type": "bool", "default": true } ],
  "states": [ { "name": "Idle" }, { "name": "Show", "clip": "Show" } ],
  "transitions": [ { "from": "Idle", "to": "Show", "conditions": [ { "trigger": "Go" } ] } ],
  "clips": { "Show": {
    "tracks": [ { "path": "Panel", "property": "alpha", "keys": [ { "t": 0, "value": 0 }, { "t": 0.2, "value": 1 } ] } ],
    "events": [ { "t": 0.2, "function": "OnShowDone" } ] } }
})";

TEST(AnimatorControllerFile, MalformedFilesAreRefusedWithOneLineNamingTheFault) {
  // The pointer may name a member that VALID lacks, such as /states/0/lop, which is then added.
  // The fault is only a part of the expected warning, so it can leave out the file name and the
  // details after it.
  struct Case {
    const char* pointer;  // where VALID is changed
    Json value;
    const char* fault;
  };
  // Some faults are reported away from the change. Moving key 0 to 0.5 s leaves key 1 at 0.2 s, so
  // key 1 is named as out of order. Open does exist, but as a bool, so it is no trigger. Renaming
  // Idle to Show also leaves the transition without its start state, yet only the repeated name is
  // reported.
  const Case CASES[] = {
      {"/clips/Show/tracks/0/property", "glow", "clip \"Show\" (state \"Show\") track 0: unknown property \"glow\""},
      {"/clips/Show/tracks/0/keys", 3, "track 0 (Panel alpha): keys must be a list of at least one"},
      {"/clips/Show/tracks/0/keys", Json::array(), "track 0 (Panel alpha): keys must be a list of at least one"},
      {"/clips/Show/tracks/0/keys/0/t", 0.5, "track 0 (Panel alpha): key 1: keys must be in time order"},
      {"/clips/Show/tracks/0/keys/0/t", -1, "track 0 (Panel alpha): key 0: t must be a time"},
      {"/clips/Show/tracks/0/keys/0/value", "high", "track 0 (Panel alpha): key 0: value: expected a number"},
      {"/clips/Show/tracks/0/keys/0", {{"t", 0}}, "track 0 (Panel alpha): key 0: expected {\"t\""},
      {"/clips/Show/tracks/0/path", 5, "track 0: path: expected an object path"},
      {"/clips/Show/tracks/0/interpolation", "cubic", "track 0 (Panel alpha): interpolation must be"},
      {"/clips/Show/events/0/function", "", "clip \"Show\" (state \"Show\") event 0: no function name"},
      {"/clips/Show/events/0", {{"t", 0.2}}, "clip \"Show\" (state \"Show\") event 0: no function name"},
      {"/clips/Show/events/0/t", "late", "event 0 (\"OnShowDone\"): t must be a time"},
      {"/clips/Show/length", 0.1, "clip \"Show\" (state \"Show\"): a key or event lies past the clip's length"},
      {"/clips/Show/speed", 2, "clip \"Show\" (state \"Show\"): unknown key \"speed\""},
      {"/transitions/0/to", "Gone", "transition 0 (\"Idle\" -> \"Gone\"): no state \"Gone\" to go to"},
      {"/transitions/0/from", "Nowhere", "transition 0 (\"Nowhere\" -> \"Show\"): no state \"Nowhere\" to start from"},
      {"/transitions/0/conditions/0/trigger", "Jump", "transition 0 (\"Idle\" -> \"Show\") condition 0: no trigger \"Jump\""},
      {"/transitions/0/conditions/0", {{"trigger", "Open"}}, "condition 0: no trigger \"Open\""},
      {"/transitions/0/conditions", Json::array(), "transition 0 (\"Idle\" -> \"Show\"): needs a condition or an exit time"},
      {"/states/1/clip", "Walk", "state \"Show\": no clip \"Walk\""},
      {"/states/0/name", "Show", "state \"Show\": the name is used twice"},
      {"/states/0/lop", true, "state \"Idle\": unknown key \"lop\""},
      {"/states/0/speed", -1, "state \"Idle\": speed: expected a number of 0 or more"},
      {"/states", Json::array(), "states: expected a list of at least one state"},
      {"/defaultState", "Nowhere", "defaultState: no state \"Nowhere\""},
      {"/parameters/0/type", "float", "parameter 0 (\"Go\"): type must be \"trigger\" or \"bool\""},
      {"/type", "IntEvent", "is a \"IntEvent\", not an AnimatorController"},
  };
  const Json valid = Json::parse(VALID);
  {
    World world;
    ControllerFolder folder;
    platform::log::Capture log;
    EXPECT_TRUE(folder.Load("Anim/Good", VALID)->IsValid());
    EXPECT_TRUE(log.AtLeast(platform::log::Level::Warning).empty()) << "the cases below each break one thing";
  }
  for (const Case& c : CASES) {
    SCOPED_TRACE(std::string(c.pointer) + " = " + c.value.dump());
    // Each case loads the same path, so each needs a world and a folder of its own. Within one
    // world a second load returns the asset already loaded.
    World world;
    ControllerFolder folder;
    platform::log::Capture log;
    // A fresh copy, so the changes do not add up from case to case.
    Json broken = valid;
    broken[Json::json_pointer(c.pointer)] = c.value;
    AnimatorController* controller = folder.Load("Anim/Bad", broken.dump());
    ASSERT_NE(controller, nullptr) << "a refused file still gives an asset, so content naming it loads";
    EXPECT_FALSE(controller->IsValid());

    // The animator stays idle and says nothing more.
    Animator* a = MakeAnimated("Rig", controller);
    Tint* panel = GameObject::Create("Panel", a->GetTransform())->AddComponent<Tint>();
    // These calls are made on an animator without a usable controller. They must neither start a
    // state nor add to the log, which is why the warnings are counted after them.
    a->SetTrigger("Go");
    a->SetBool("Open", false);
    a->Play("Show");
    world.Run(20, 0.02);
    EXPECT_FALSE(a->HasController());
    EXPECT_EQ(a->GetCurrentStateName(), "");
    EXPECT_EQ(panel->GetAlpha(), 1.0f);

    auto warnings = log.AtLeast(platform::log::Level::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    // rfind with position 0 matches only at the start of the string, so this is a prefix test.
    EXPECT_EQ(warnings[0].rfind("Animator: ", 0), 0u) << warnings[0];
    EXPECT_NE(warnings[0].find("Anim/Bad.json: "), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find(c.fault), std::string::npos) << warnings[0];
  }
}

// One file is cut off inside its JSON and the other was never written. Both give an invalid asset
// rather than null.
TEST(AnimatorControllerFile, UnreadableFilesAreRefusedTheSameWay) {
  World world;
  ControllerFolder folder;
  platform::log::Capture log;
  folder.Write("Anim/Cut", R"({ "states": [ )");
  AnimatorController* cut = World::Current().Assets().Load<AnimatorController>("Anim/Cut");
  AnimatorController* missing = World::Current().Assets().Load<AnimatorController>("Anim/Missing");
  ASSERT_TRUE(cut && missing);
  EXPECT_FALSE(cut->IsValid());
  EXPECT_FALSE(missing->IsValid());
  EXPECT_EQ(World::Current().Assets().Load<AnimatorController>("Anim/Cut"), cut) << "loaded once, said once";
  auto warnings = log.AtLeast(platform::log::Level::Warning);
  // Two warnings for three loads: the repeated load of Anim/Cut adds none. They come in load
  // order, so the first is about Cut and the second about Missing.
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_NE(warnings[0].find("Anim/Cut.json: not valid JSON"), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[1].find("Animator: cannot read"), std::string::npos) << warnings[1];
  EXPECT_NE(warnings[1].find("Anim/Missing.json"), std::string::npos) << warnings[1];
}

TEST(AnimatorControllerFile, PrefabFieldsSetTheAnimatorAndABadControllerLeavesTheRestWorking) {
  World world;
  ControllerFolder folder;
  platform::log::Capture log;
  folder.Write("Anim/Door", R"({
    "states": [ { "name": "Swing", "clip": "Swing" } ],
    "clips": { "Swing": { "length": 1 } }
  })");
  // The state names a clip, but the file has no clips at all.
  folder.Write("Anim/Broken", R"({ "states": [ { "name": "A", "clip": "Nope" } ] })");
  folder.Write("Props/Door", R"({
    "name": "Door",
    "components": [ { "type": "Animator", "controller": "Anim/Door", "speed": 2, "updateMode": "unscaled" } ],
    "children": [ { "name": "Hinge", "components": [ { "type": "Animator", "controller": "Anim/Broken" } ] } ]
  })");
  Prefab* prefab = Resources::LoadPrefab("Props/Door");
  ASSERT_NE(prefab, nullptr);
  GameObject* door = Instantiate(prefab);
  Animator* a = door->GetComponent<Animator>();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->speed, 2.0f);
  EXPECT_EQ(a->updateMode, AnimatorUpdateMode::Unscaled);
  // Only the child's animator is left without a controller. The prefab is still instantiated, and
  // the parent's animator plays.
  EXPECT_FALSE(door->GetTransform()->Find("Hinge")->GetGameObject()->GetComponent<Animator>()->HasController());

  Time::SetTimeScale(0);  // paused: unscaled animators still play
  world.Run(5, 0.02);
  // Five frames of 0.02 s at speed 2 make 0.2 s of a clip 1 s long, so 0.2 of it has played.
  EXPECT_NEAR(a->GetNormalizedTime(), 0.2f, 1e-5);
  auto warnings = log.AtLeast(platform::log::Level::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("Anim/Broken.json: state \"A\": no clip \"Nope\""), std::string::npos) << warnings[0];
}

TEST(AnimatorControllerFile, WiredCallsCanSetTriggersAndPlayStates) {
  World world;
  ControllerFolder folder;
  Animator* a = MakeAnimated("Door", folder.Load("Anim/Wired", VALID));
  const TypeInfo* type = TypeRegistry::Get().Find("Animator");
  ASSERT_NE(type, nullptr);
  ASSERT_TRUE(type->FindMethod("SetTrigger") && type->FindMethod("ResetTrigger") && type->FindMethod("Play"));
  // The methods are looked up by their registered names and take the argument as a string. No
  // frame runs in this test, so the trigger is not used up by a transition, and Play has to take
  // effect at once.
  type->FindMethod("SetTrigger")->call(a, std::string("Go"));
  EXPECT_TRUE(a->IsTriggerSet("Go"));
  type->FindMethod("ResetTrigger")->call(a, std::string("Go"));
  EXPECT_FALSE(a->IsTriggerSet("Go"));
  type->FindMethod("Play")->call(a, std::string("Show"));
  EXPECT_TRUE(a->IsInState("Show"));
}

// The controller the view stack plays on every screen.
TEST(AnimatorControllerFile, PackagedViewShowHideFadesInAndOutAndReportsTheEnds) {
  const char* assets = std::getenv("DOODLEWICK_ASSETS");
  ASSERT_NE(assets, nullptr) << "DOODLEWICK_ASSETS is not set";
  // The root is shared by all worlds, so the old one is kept and put back at the end, after the
  // inner block has destroyed the world that used the packaged files.
  std::string previous = AssetDatabase::Root();
  AssetDatabase::SetRoot(assets);
  {
    World world;
    platform::log::Capture log;
    // The list of received events is static and would still hold lines from earlier tests.
    Received().clear();
    Animator* view = MakeAnimated("View", World::Current().Assets().Load<AnimatorController>("Animations/ViewShowHide"));
    Tint* group = view->GetGameObject()->AddComponent<Tint>();
    ASSERT_TRUE(view->HasController());
    world.Step(0.02);
    EXPECT_TRUE(view->IsInState("Hidden"));
    // Tint starts opaque, so the value 0 has to come from the Hidden state.
    EXPECT_EQ(group->GetAlpha(), 0.0f);

    view->SetTrigger("Show");
    world.Step(0.02);
    EXPECT_TRUE(view->IsInState("Show"));
    // One frame into Show the scale has gone 0.08 of the way from 0.9 to 1, which gives 0.908. At
    // 0.02 s a frame, that fits a clip of 0.25 s.
    EXPECT_NEAR(view->GetTransform()->GetLocalScale().x, 0.9f + 0.1f * 0.08f, 1e-5);
    EXPECT_EQ(Received(), Lines{"View:OnStartPlayingAnimShow()@2"});
    world.Run(11, 0.02);  // 0.24 s into Show
    EXPECT_EQ(Received().size(), 1u);
    // Frame 14 brings the time to 0.26 s, past the end. The values must rest exactly on the last
    // keys, with no overshoot, and the end event fires in this same frame.
    world.Step(0.02);  // the end
    EXPECT_EQ(Received(), (Lines{"View:OnStartPlayingAnimShow()@2", "View:OnEndPlayingAnimShow()@14"}));
    EXPECT_EQ(group->GetAlpha(), 1.0f);
    EXPECT_EQ(view->GetTransform()->GetLocalScale(), Vector3(1.0f));
    // The move to Shown comes one frame after the clip's end, on frame 15.
    world.Step(0.02);
    EXPECT_TRUE(view->IsInState("Shown"));

    view->SetTrigger("Hide");
    // Hide starts on frame 16, so nine frames reach 0.18 s on frame 24 and the end event is still
    // to come.
    world.Run(9, 0.02);
    EXPECT_TRUE(view->IsInState("Hide"));
    EXPECT_EQ(Received().size(), 3u);
    EXPECT_EQ(Received().back(), "View:OnStartPlayingAnimHide()@16");
    world.Step(0.02);  // exactly 0.2 s of Hide
    EXPECT_EQ(Received().back(), "View:OnEndPlayingAnimHide()@25");
    EXPECT_EQ(group->GetAlpha(), 0.0f);
    world.Run(5, 0.02);
    EXPECT_TRUE(view->IsInState("Hidden"));
    // Two events for each direction, and none repeated while the view rests in Hidden.
    EXPECT_EQ(Received().size(), 4u);
    EXPECT_TRUE(log.AtLeast(platform::log::Level::Warning).empty());
  }
  AssetDatabase::SetRoot(previous);
}

}  // namespace
