/*
 * Checks how an animator writes the tracks of a clip onto objects as frames pass. A controller is
 * loaded from JSON text and attached to a small hierarchy, the world is stepped, and the
 * transforms, tints and active flags are then read back. One test samples a track directly,
 * without a world. Track paths are resolved by object name below the animator, so the hierarchy
 * has to carry the names used in the JSON.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "animation_test_support.h"

using namespace engine;
using animtest::ControllerFolder;
using animtest::MakeAnimated;
using animtest::Tint;

namespace {

// Five tracks end at 0.25 s, which is no whole multiple of the frame times used below, so a frame
// has to overshoot the last key. The active track ends earlier, at 0.2 s.
const char* POSE = R"({
  "states": [ { "name": "Pose", "clip": "Pose" } ],
  "clips": { "Pose": { "length": 0.25, "tracks": [
    { "property": "scale", "keys": [ { "t": 0, "value": 0.9 }, { "t": 0.25, "value": 1.1 } ] },
    { "path": "Arm", "property": "position", "keys": [ { "t": 0, "value": [0, 0, 0] }, { "t": 0.25, "value": [1.3, 2.7, -0.9] } ] },
    { "path": "Arm/Hand", "property": "rotation", "keys": [ { "t": 0, "value": [0, 0, 0] }, { "t": 0.25, "value": [10, 90, 0] } ] },
    { "property": "alpha", "keys": [ { "t": 0, "value": 0 }, { "t": 0.25, "value": 0.7 } ] },
    { "path": "Arm", "property": "color", "keys": [ { "t": 0, "value": "#000000" }, { "t": 0.25, "value": "#336699CC" } ] },
    { "path": "Flag", "property": "active", "keys": [ { "t": 0, "value": true }, { "t": 0.2, "value": false } ] } ] } }
})";

struct Rig {
  Animator* animator;
  Transform* arm;
  Transform* hand;
  GameObject* flag;
};

// Hand is created under Arm because the clip addresses it as Arm/Hand. The root gets two tints so
// that a test can see whether alpha reaches both or just the first.
Rig MakeRig(AnimatorController* controller) {
  Animator* a = MakeAnimated("Rig", controller);
  a->GetGameObject()->AddComponent<Tint>();
  a->GetGameObject()->AddComponent<Tint>();
  Transform* arm = GameObject::Create("Arm", a->GetTransform())->GetTransform();
  arm->GetGameObject()->AddComponent<Tint>();
  Transform* hand = GameObject::Create("Hand", arm)->GetTransform();
  GameObject* flag = GameObject::Create("Flag", a->GetTransform());
  return {a, arm, hand, flag};
}

TEST(AnimationTracks, LandExactlyOnTheirLastKey) {
  for (double dt : {0.02, 0.03, 0.07}) {
    SCOPED_TRACE("frame time " + std::to_string(dt));
    World world;
    ControllerFolder folder;
    platform::log::Capture log;
    Rig rig = MakeRig(folder.Load("Anim/Pose", POSE));
    // One frame more than is needed to pass the end: at 0.02 s, 0.25 / 0.02 = 12.5 rounds up to
    // 13, and 1 more makes 14.
    world.Run(static_cast<int>(std::ceil(0.25 / dt)) + 1, dt);

    // The expected rotation goes through an Euler setter on a plain object, so the two can be
    // compared exactly, without a tolerance.
    Transform* reference = GameObject::Create("Reference")->GetTransform();
    reference->SetLocalEulerAngles({10, 90, 0});
    EXPECT_EQ(rig.animator->GetTransform()->GetLocalScale(), Vector3(1.1f));
    EXPECT_EQ(rig.arm->GetLocalPosition(), Vector3(1.3f, 2.7f, -0.9f));
    EXPECT_EQ(rig.hand->GetLocalRotation(), reference->GetLocalRotation());
    for (Tint* tint : rig.animator->GetGameObject()->GetComponents<Tint>()) EXPECT_EQ(tint->GetAlpha(), 0.7f);
    EXPECT_EQ(rig.arm->GetGameObject()->GetComponent<Tint>()->color, *Color::FromHex("#336699CC"));
    EXPECT_FALSE(rig.flag->IsActiveSelf());
    EXPECT_FLOAT_EQ(rig.animator->GetNormalizedTime(), 1.0f);

    // The clip has ended by now, so the pose no longer changes and three more frames must leave
    // the version as it is.
    uint64_t version = rig.arm->GetVersion();
    world.Run(3, dt);
    EXPECT_EQ(rig.arm->GetVersion(), version) << "a still pose must not mark the transforms as moved";
    EXPECT_TRUE(log.AtLeast(platform::log::Level::Warning).empty());
  }
}

TEST(AnimationTracks, BlendBetweenKeysOnTheWay) {
  World world;
  ControllerFolder folder;
  Rig rig = MakeRig(folder.Load("Anim/Pose", POSE));
  world.Run(6, 0.02);  // 0.12 s: 48 % of the way
  Vector3 p = rig.arm->GetLocalPosition();
  EXPECT_NEAR(p.x, 1.3f * 0.48f, 1e-5);
  EXPECT_NEAR(p.y, 2.7f * 0.48f, 1e-5);
  EXPECT_NEAR(p.z, -0.9f * 0.48f, 1e-5);
  EXPECT_NEAR(rig.animator->GetGameObject()->GetComponent<Tint>()->GetAlpha(), 0.7f * 0.48f, 1e-5);
  // Blue is 0x99, 153 of 255 or 0.6, and its track starts from 0.
  EXPECT_NEAR(rig.arm->GetGameObject()->GetComponent<Tint>()->color.b, 0.6f * 0.48f, 1e-5);
  EXPECT_TRUE(rig.flag->IsActiveSelf()) << "active switches only at its key";
}

TEST(AnimationTracks, SampleLinearOrConstantWithSteps) {
  AnimationTrack track;
  track.keys = {{0, Vector4(0)}, {1, Vector4(10)}, {1, Vector4(20)}, {2, Vector4(30)}};  // a jump at 1
  struct Case {
    float t, linear, constant;
  };
  // At exactly 1 the later of the two keys wins and gives 20. Just before it, 0.999 still blends 0
  // towards 10 and gives 9.99, or holds 0 when constant. Past the last key, at 7, the value stays
  // 30.
  const Case CASES[] = {{0, 0, 0},       {0.5f, 5, 0},     {0.999f, 9.99f, 0}, {1, 20, 20},
                        {1.5f, 25, 20},  {1.99f, 29.9f, 20}, {2, 30, 30},       {7, 30, 30}};
  for (const Case& c : CASES) {
    track.interpolation = AnimationInterpolation::Linear;
    EXPECT_NEAR(track.Sample(c.t).x, c.linear, 1e-4) << "linear at " << c.t;
    track.interpolation = AnimationInterpolation::Constant;
    EXPECT_EQ(track.Sample(c.t).x, c.constant) << "constant at " << c.t;
  }
}

TEST(AnimationTracks, MissingTargetWarnsOnceAndBindsWhenItAppears) {
  World world;
  ControllerFolder folder;
  platform::log::Capture log;
  // Track 0 has no object to bind to while track 1 moves the root, so the test also shows that a
  // missing target does not hold up the rest of the clip.
  Animator* a = MakeAnimated("Rig", folder.Load("Anim/Ghost", R"({
    "states": [ { "name": "Float", "clip": "Float" } ],
    "clips": { "Float": { "tracks": [
      { "path": "Ghost", "property": "position", "keys": [ { "t": 0, "value": [0, 5, 0] } ] },
      { "property": "position", "keys": [ { "t": 0, "value": [1, 0, 0] } ] } ] } }
  })"));
  world.Run(5, 0.02);
  EXPECT_EQ(a->GetTransform()->GetLocalPosition(), Vector3(1, 0, 0));
  auto warnings = log.AtLeast(platform::log::Level::Warning);
  // Five frames ran without the target, yet one line is expected. The assert also protects the
  // index on the next line.
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "Animator: \"Rig\": clip \"Float\" of Anim/Ghost track 0: no object at \"Ghost\"");

  Transform* ghost = GameObject::Create("Ghost", a->GetTransform())->GetTransform();
  // A single frame has to be enough, so the path must be looked up again even after its warning
  // was given.
  world.Step(0.02);
  EXPECT_EQ(ghost->GetLocalPosition(), Vector3(0, 5, 0));
}

}  // namespace
