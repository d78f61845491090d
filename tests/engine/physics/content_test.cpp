/*
 * Checks that physics settings written as JSON reach the components and change how a body moves,
 * and that a bad collider field is reported and replaced. The bounce tests drop a ball on a floor
 * and compare what ReboundHeight returns, once with a bouncy material and once with none.
 */
#include "physics_test_support.h"

using namespace engine;
using namespace phystest;

namespace {

using PhysicsContent = PhysicsTest;

// The highest point of the ball after its first landing.
float ReboundHeight(GameObject* ball, World& world) {
  // While the ball falls, each sample is a new lowest, so the drop height never counts; samples
  // that are not lower raise rebound. Heights 3, 1, 0.3, 1.5, 2.4, 2 give 2.4. A ball that stays
  // put after landing gives its resting height.
  float lowest = 1e9f, rebound = -1e9f;
  for (int i = 0; i < 150; ++i) {
    world.Step(DT);
    const float y = ball->GetTransform()->GetPosition().y;
    if (y < lowest) lowest = y;
    else rebound = std::max(rebound, y);
  }
  return rebound;
}

}  // namespace

TEST_F(PhysicsContent, PrefabFieldsAndSharedMaterialReachTheSimulation) {
  ContentFolder content;
  // The file is written before the prefab that names it is parsed. The prefab's path leaves out
  // the resources folder and the extension.
  content.Write("resources/Physics/Rubber.json",
                R"({"type": "PhysicMaterial", "bounciness": 1, "bounceCombine": "Maximum", "dynamicFriction": 0.2})");
  auto prefab = content::ParsePrefab(R"({
    "name": "Ball", "position": [0, 3, 0],
    "components": [
      {"type": "SphereCollider", "radius": 0.25, "material": "Physics/Rubber"},
      {"type": "Rigidbody", "mass": 2, "constraints": "FreezePositionX", "maxDepenetrationVelocity": 0}
    ]})", "ball.json");
  // Everything below dereferences the prefab, so a failed parse has to stop the test here.
  ASSERT_NE(prefab, nullptr);
  MakeFloor();
  GameObject* ball = Instantiate(prefab.get());
  auto* rb = ball->GetComponent<Rigidbody>();
  auto* sphere = ball->GetComponent<SphereCollider>();
  ASSERT_NE(rb, nullptr);
  ASSERT_NE(sphere, nullptr);
  EXPECT_EQ(rb->mass, 2.0f);
  EXPECT_EQ(rb->constraints, RigidbodyConstraints::FreezePositionX);
  EXPECT_EQ(rb->maxDepenetrationVelocity, 0.0f);
  ASSERT_NE(sphere->material.Get(), nullptr);
  EXPECT_EQ(sphere->material->bounceCombine, PhysicMaterialCombine::Maximum);

  // Maximum wins over the floor's plain average: a bounce to most of the drop height.
  EXPECT_GT(ReboundHeight(ball, world), 2.0f);

  // The source this time is a live object, not a prefab: fields are copied, while the material
  // pointer stays the same.
  GameObject* copy = Instantiate(ball);
  EXPECT_EQ(copy->GetComponent<Rigidbody>()->constraints, RigidbodyConstraints::FreezePositionX);
  EXPECT_EQ(copy->GetComponent<SphereCollider>()->material.Get(), sphere->material.Get()) << "shared, not copied";
}

TEST_F(PhysicsContent, WithoutAMaterialABallHardlyBounces) {
  MakeFloor();
  GameObject* ball = MakeBall({0, 3, 0}, "Ball", true, 0.25f);
  // The ball rests at its radius, 0.25, so this allows a bounce of at most 0.1 m.
  EXPECT_LT(ReboundHeight(ball, world), 0.35f);
}

TEST_F(PhysicsContent, BadShapeFieldsAreNamedAndRepaired) {
  MakeFloor();
  GameObject* capsule = GameObject::Create("Pill");
  capsule->GetTransform()->SetPosition({0, 3, 0});
  auto* shape = capsule->AddComponent<CapsuleCollider>();
  shape->direction = 7;
  // With rotation frozen the capsule can't topple, so its final height shows which axis it was
  // built along: 1.0 is half its 2 m length.
  capsule->AddComponent<Rigidbody>()->constraints = RigidbodyConstraints::FreezeRotation;
  Run(120);
  EXPECT_TRUE(log.Contains("Physics: \"Pill\": CapsuleCollider direction 7 is not 0, 1 or 2; using 1 (y)"));
  EXPECT_EQ(log.Count("CapsuleCollider direction"), 1) << "once, not every step";
  EXPECT_NEAR(capsule->GetTransform()->GetPosition().y, 1.0f, 0.03f) << "stands upright on y";
  log.Clear();
}
