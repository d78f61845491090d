/*
 * Builds the same random pile twice from one seed and requires bit-for-bit equal poses, then once
 * from another seed and requires a difference. RunPile creates its own World each time, so no
 * state of one run's scene is carried over by the bodies, and returns plain copies of the poses.
 */
#include <cstring>

#include "physics_test_support.h"

using namespace engine;
using namespace phystest;

namespace {

struct Pose {
  Vector3 position;
  Quaternion rotation;
};

// 100 spheres and boxes dropped at random spots into a walled box, then 300 steps.
std::vector<Pose> RunPile(uint64_t seed) {
  WorldOptions options;
  options.seed = seed;
  // The world takes the seed from its options, so it has to exist before the first Random call
  // below.
  World world(options);
  MakeFloor(0, {6, 1, 6});
  const float walls[4][2] = {{3.5f, 0}, {-3.5f, 0}, {0, 3.5f}, {0, -3.5f}};
  // Walls on the x sides are thin along x, the others along z. Centred at 3.5 and 1 m thick, they
  // have inner faces at 3.0, the bound the test checks.
  for (const auto& w : walls) MakeBox({w[0], 2, w[1]}, w[0] != 0 ? Vector3(1, 4, 8) : Vector3(8, 4, 1), "Wall");
  std::vector<Rigidbody*> bodies;
  for (int i = 0; i < 100; ++i) {
    const Vector3 at(Random::Range(-2.5f, 2.5f), 1.0f + i * 0.25f, Random::Range(-2.5f, 2.5f));
    GameObject* o = i % 3 == 0 ? MakeBox(at, {0.6f, 0.4f, 0.8f}) : MakeBall(at, "Ball", false, Random::Range(0.2f, 0.4f));
    o->GetTransform()->SetEulerAngles({0, Random::Range(0.0f, 360.0f), 0});
    auto* rb = o->AddComponent<Rigidbody>();
    rb->mass = Random::Range(0.5f, 2.0f);
    bodies.push_back(rb);
  }
  world.Run(300, DT);
  std::vector<Pose> poses;
  // The poses are copied here because the world ends with this function.
  for (Rigidbody* rb : bodies) poses.push_back({rb->GetTransform()->GetPosition(), rb->GetTransform()->GetRotation()});
  return poses;
}

}  // namespace

TEST(PhysicsDeterminism, SameSeedGivesTheSamePileToTheLastBit) {
  const std::vector<Pose> first = RunPile(7);
  const std::vector<Pose> second = RunPile(7);
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i) {
    // Comparing bytes allows no rounding at all and even tells 0.0 from -0.0.
    EXPECT_EQ(std::memcmp(&first[i].position, &second[i].position, sizeof(Vector3)), 0) << "body " << i;
    EXPECT_EQ(std::memcmp(&first[i].rotation, &second[i].rotation, sizeof(Quaternion)), 0) << "body " << i;
  }
  // The pile really fell and piled up inside the walls (not a frozen scene).
  for (size_t i = 0; i < first.size(); ++i) {
    // Each body must end at least 0.5 m below its own start: body 0 below 0.5, body 99 below
    // 25.25.
    EXPECT_LT(first[i].position.y, 1.0f + i * 0.25f - 0.5f) << "body " << i;
    EXPECT_LT(std::fabs(first[i].position.x), 3.0f);
    EXPECT_LT(std::fabs(first[i].position.z), 3.0f);
  }
  const std::vector<Pose> other = RunPile(8);
  EXPECT_NE(std::memcmp(&first[0].position, &other[0].position, sizeof(Vector3)), 0) << "the seed shapes the pile";
}
