// Particle bursts, simulated without a device.

#include <gtest/gtest.h>

#include "tests/engine/render/render_fixture.h"

namespace rendertest {
namespace {

// Callers construct a World first and use the returned pointer only while that World lives. Fields
// changed after this returns still count for the first automatic burst: tests set burstCount
// afterwards and find that many particles after one Step.
ParticleBurst* MakeBurst(Vector3 position = {0, 0, 0}, bool playOnAwake = true) {
  GameObject* o = GameObject::Create("Burst");
  o->GetTransform()->SetPosition(position);
  auto* burst = o->AddComponent<ParticleBurst>();
  burst->playOnAwake = playOnAwake;
  return burst;
}

std::vector<Vector3> Positions(const ParticleBurst& burst) {
  std::vector<Vector3> out;
  for (const auto& p : burst.Particles()) out.push_back(p.position);
  return out;
}

// The positions are returned as copies because the world, and the burst with it, ends with this
// function. Both the seed and the settings are fixed here, so two calls can differ only through
// the seed.
std::vector<Vector3> RunSeeded(uint64_t seed) {
  World world(WorldOptions{true, seed});
  ParticleBurst* burst = MakeBurst({1, 2, 3});
  burst->colors = {Color(1, 0, 0), Color(0, 1, 0)};
  world.Run(30, 0.02);
  return Positions(*burst);
}

TEST(ParticleBurst, SameSeedRepeatsTheBurstExactly) {
  const auto a = RunSeeded(11), b = RunSeeded(11), c = RunSeeded(12);
  // No burstCount is set in RunSeeded, so 60 is the component's default, with every particle still
  // alive after 30 * 0.02 = 0.6 s. The check also keeps two empty lists from passing as equal.
  ASSERT_EQ(a.size(), 60u);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
}

TEST(ParticleBurst, StartsAtTheObjectWithinTheSpreadOfItsUpDirection) {
  struct Case {
    const char* name;
    Vector3 euler;  // of the emitter
    float spread;
    Vector3 up;     // its up direction in the world
  };
  // Each up vector is (0, 1, 0) turned by the euler angles: 90 degrees about z gives (-1, 0, 0),
  // 180 about x gives (0, -1, 0).
  const Case cases[] = {
      {"upright, narrow", {0, 0, 0}, 20, {0, 1, 0}},
      {"turned on its side", {0, 0, 90}, 30, {-1, 0, 0}},
      {"upside down, wide", {180, 0, 0}, 80, {0, -1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World world(WorldOptions{true, 3});
    ParticleBurst* burst = MakeBurst({2, 0, 0}, false);
    burst->GetTransform()->SetEulerAngles(c.euler);
    burst->spread = c.spread;
    burst->speedRange = {3, 5};
    burst->burstCount = 200;
    // Play emits at once. No frame is stepped afterwards, so positions and velocities are read
    // before gravity, drag or movement can change them.
    burst->Play();
    ASSERT_EQ(burst->Particles().size(), 200u);
    float widest = 0;
    for (const auto& p : burst->Particles()) {
      EXPECT_EQ(p.position, Vector3(2, 0, 0));
      const float speed = glm::length(p.velocity);
      EXPECT_GE(speed, 3.0f - 1e-4f);
      EXPECT_LE(speed, 5.0f + 1e-4f);
      // Rounding can push the dot product just past 1, where acos returns NaN. std::max(widest,
      // NaN) keeps widest, so without the clamp such a particle would drop out of the measurement
      // unnoticed. The division by speed relies on the minimum speed of 3.
      const float angle = glm::degrees(std::acos(glm::clamp(glm::dot(p.velocity / speed, c.up), -1.0f, 1.0f)));
      widest = std::max(widest, angle);
    }
    EXPECT_LE(widest, c.spread + 0.01f);
    EXPECT_GT(widest, c.spread * 0.8f) << "the cone is filled, not just its axis";
  }
}

TEST(ParticleBurst, FallsUnderGravityAndSlowsWithDrag) {
  World world(WorldOptions{true, 5});
  ParticleBurst* still = MakeBurst({0, 0, 0}, false);
  still->speedRange = {0, 0};
  still->drag = 0;
  still->gravity = 10;
  still->burstCount = 1;
  still->lifetime = 10;
  ParticleBurst* dragged = MakeBurst({0, 0, 0}, false);
  dragged->speedRange = {10, 10};
  // With no spread the single particle leaves exactly along up, so velocity.y holds its whole
  // speed of 10.
  dragged->spread = 0;
  dragged->gravity = 0;
  dragged->drag = 2;
  dragged->burstCount = 1;
  dragged->lifetime = 10;
  still->Play();
  dragged->Play();
  world.Run(50, 0.02);  // one second
  // Fixed steps of the explicit method: v = -10 t, y = -10 * sum(t) (within a step of 5 m/s²).
  EXPECT_NEAR(still->Particles()[0].velocity.y, -10.0f, 1e-3f);
  // Stepping gives 10 * 0.02 * 0.02 * (1 + ... + 50) = 5.1 m if velocity is updated before
  // position, and 4.9 m the other way round. The tolerance of 0.15 admits both.
  EXPECT_NEAR(still->Particles()[0].position.y, -5.0f, 0.15f);
  // Exponential drag: 10 * e^-2 after a second.
  EXPECT_NEAR(dragged->Particles()[0].velocity.y, 10.0f * std::exp(-2.0f), 1e-3f);
}

// Each frame turns a particle by its spin times that frame's length, also
// when the frame length changes between frames.
TEST(ParticleBurst, TurnsByItsSpinForEachFramesLength) {
  World world(WorldOptions{true, 9});
  ParticleBurst* burst = MakeBurst({0, 0, 0}, false);
  burst->burstCount = 3;
  burst->lifetime = 10;
  burst->Play();
  std::vector<Quaternion> want;
  for (const auto& p : burst->Particles()) want.push_back(p.rotation);
  const double frames[] = {0.02, 0.02, 0.05, 0.05, 0.02, 0.01};
  for (double dt : frames) {
    world.Step(dt);
    for (std::size_t i = 0; i < want.size(); ++i) {
      const Vector3 spin = burst->Particles()[i].spin;
      // The comparison below is exact, so this has to repeat the same arithmetic: spin multiplied
      // on the right, then normalized on every frame. Index i keeps naming the same particle
      // because the frames add up to 0.17 s, far below the lifetime.
      want[i] = glm::normalize(want[i] * math::Euler(spin * static_cast<float>(dt)));
    }
  }
  ASSERT_EQ(burst->Particles().size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(burst->Particles()[i].rotation, want[i]) << i;
}

TEST(ParticleBurst, ParticlesLiveSeventyToAHundredPercentOfTheLifetime) {
  World world(WorldOptions{true, 9});
  ParticleBurst* burst = MakeBurst();
  burst->lifetime = 1.0f;
  burst->burstCount = 100;
  world.Step(0.02);
  ASSERT_EQ(burst->Particles().size(), 100u);
  for (const auto& p : burst->Particles()) {
    EXPECT_GE(p.lifetime, 0.7f);
    EXPECT_LE(p.lifetime, 1.0f);
  }
  world.Run(30, 0.02);  // 0.6 s after the burst: nobody is gone yet
  EXPECT_EQ(burst->Particles().size(), 100u);
  // Together with the 30 frames above this makes 51 * 0.02 = 1.02 s since the burst, beyond the
  // longest possible life of 1.0 s.
  world.Run(21, 0.02);  // past a full second
  EXPECT_FALSE(burst->IsAlive());
}

TEST(ParticleBurst, PlayOnAwakeRepeatAndDestroyWhenDone) {
  World world(WorldOptions{true, 1});
  ParticleBurst* waiting = MakeBurst({0, 0, 0}, false);
  ParticleBurst* repeating = MakeBurst();
  repeating->burstCount = 10;
  repeating->lifetime = 10;
  repeating->repeatInterval = 0.5f;
  ParticleBurst* once = MakeBurst();
  once->burstCount = 5;
  once->lifetime = 0.2f;
  once->destroyWhenDone = true;
  // The Ref turns false when its object is destroyed, so it can be tested after the raw pointer
  // `once` may no longer be used.
  Ref<GameObject> onceObject = once->GetGameObject();

  world.Step(0.02);
  EXPECT_FALSE(waiting->IsAlive()) << "without playOnAwake nothing starts by itself";
  EXPECT_EQ(repeating->Particles().size(), 10u);
  // 26 * 0.02 = 0.52 s passes the 0.5 s interval once, giving 10 + 10 particles, since a lifetime
  // of 10 lets none expire.
  world.Run(26, 0.02);  // just past 0.5 s later
  EXPECT_EQ(repeating->Particles().size(), 20u);
  EXPECT_FALSE(onceObject) << "destroyed once its particles were gone";

  repeating->Clear();
  world.Run(50, 0.02);
  EXPECT_FALSE(repeating->IsAlive()) << "Clear stops the repeats too";

  // Re-enabling a playOnAwake burst plays it again; disabling keeps its particles still.
  repeating->GetGameObject()->SetActive(false);
  repeating->GetGameObject()->SetActive(true);
  world.Step(0.02);
  EXPECT_EQ(repeating->Particles().size(), 10u);
}

TEST(ParticleBurst, HoldsAnOversizedBurstToItsLimit) {
  World world(WorldOptions{true, 2});
  ParticleBurst* burst = MakeBurst();
  burst->burstCount = 1000000;
  burst->lifetime = 10;
  burst->repeatInterval = 0.01f;  // a burst every frame
  platform::log::Capture log;
  // Every frame asks for far more than fits and nothing expires within 0.1 s, so the limit is hit
  // repeatedly while the message must appear only once.
  world.Run(5, 0.02);
  EXPECT_EQ(burst->Particles().size(), 4096u);
  EXPECT_EQ(log.Count("is held to 4096 particles"), 1);
}

TEST(ParticleBurst, TakesItsColoursFromTheList) {
  World world(WorldOptions{true, 4});
  ParticleBurst* burst = MakeBurst();
  burst->burstCount = 300;
  burst->colors = {Color(1, 0, 0), Color(0, 0, 1)};
  world.Step(0.02);
  int red = 0, blue = 0;
  for (const auto& p : burst->Particles()) {
    if (p.color == Color(1, 0, 0)) ++red;
    if (p.color == Color(0, 0, 1)) ++blue;
  }
  // The sum shows that each particle takes one listed colour exactly, with no blends. An even pick
  // gives about 150 of each, so 100 leaves wide room.
  EXPECT_EQ(red + blue, 300);
  EXPECT_GT(red, 100);
  EXPECT_GT(blue, 100);
}

}  // namespace
}  // namespace rendertest
