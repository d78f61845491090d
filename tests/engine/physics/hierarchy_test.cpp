// Colliders and bodies across the object hierarchy: which body a collider
// belongs to, and what happens when the hierarchy changes under it.

#include "physics_test_support.h"

using namespace engine;
using namespace phystest;

namespace {

using Hierarchy = PhysicsTest;

// Height alone tells these tests what a crate is resting on.
float Y(const GameObject* o) { return o->GetTransform()->GetPosition().y; }

// A body with a 1 m box of its own at x, on the floor.
GameObject* MakeCrate(float x, const std::string& name) {
  // A centre at y = 0.5 puts the bottom face at y = 0, level with the top of the default floor.
  GameObject* o = MakeBox({x, 0.5f, 0}, {1, 1, 1}, name);
  // With rotation frozen the crate cannot tip over on its support, so its height stays a clear
  // answer.
  o->AddComponent<Rigidbody>()->constraints = RigidbodyConstraints::FreezeRotation;
  return o;
}

}  // namespace

TEST_F(Hierarchy, ColliderBelongsToTheNearestEnabledBodyAbove) {
  GameObject* outer = MakeCrate(0, "Outer");
  GameObject* inner = GameObject::Create("Inner", outer->GetTransform());
  auto* innerBody = inner->AddComponent<Rigidbody>();
  GameObject* part = GameObject::Create("Part", inner->GetTransform());
  auto* box = part->AddComponent<BoxCollider>();
  EXPECT_EQ(box->GetAttachedRigidbody(), innerBody);
  // A disabled body is passed over and the search goes on upward to Outer. Once that body is
  // destroyed too, the collider has none. No step runs in between, so the answer has to follow the
  // hierarchy at once.
  innerBody->SetEnabled(false);
  EXPECT_EQ(box->GetAttachedRigidbody(), outer->GetComponent<Rigidbody>());
  DestroyImmediate(outer->GetComponent<Rigidbody>());
  EXPECT_EQ(box->GetAttachedRigidbody(), nullptr) << "static now";
}

TEST_F(Hierarchy, ReparentedColliderJoinsTheNewBody) {
  MakeFloor();
  GameObject* a = MakeCrate(-3, "A");
  GameObject* b = MakeCrate(3, "B");
  GameObject* leg = GameObject::Create("Leg", a->GetTransform());
  // The leg is a 1 m box centred 1 m below A, so its bottom is 1.5 m below A's centre. That is the
  // height at which A rests.
  leg->GetTransform()->SetLocalPosition({0, -1, 0});
  leg->AddComponent<BoxCollider>();
  a->GetTransform()->SetPosition({-3, 1.5f, 0});
  Run(50);
  ASSERT_NEAR(Y(a), 1.5f, 0.03f) << "A stands on its leg";

  // B is lifted before it gets the leg, which then hangs with its bottom at y = 1.5, clear of the
  // floor. Left at 0.5, B would receive a leg that is already inside the floor.
  b->GetTransform()->SetPosition({3, 3, 0});
  leg->GetTransform()->SetParent(b->GetTransform(), false);  // same local pose under B
  Run(100);
  EXPECT_NEAR(Y(a), 0.5f, 0.03f);
  EXPECT_NEAR(Y(b), 1.5f, 0.03f) << "B now stands on it";
}

TEST_F(Hierarchy, MovingAChildColliderReshapesItsBody) {
  MakeFloor();
  GameObject* crate = MakeCrate(0, "Crate");
  crate->GetTransform()->SetPosition({0, 3, 0});
  GameObject* leg = GameObject::Create("Leg", crate->GetTransform());
  leg->GetTransform()->SetLocalPosition({0, -1, 0});
  leg->AddComponent<BoxCollider>();
  Run(100);
  ASSERT_NEAR(Y(crate), 1.5f, 0.03f);
  // The longer leg reaches 2.5 m below the crate's centre. From y = 4 it starts 1.5 m above the
  // floor and drops; from the old 1.5 it would start 1 m deep in it.
  crate->GetTransform()->SetPosition({0, 4, 0});
  leg->GetTransform()->SetLocalPosition({0, -2, 0});
  Run(100);
  EXPECT_NEAR(Y(crate), 2.5f, 0.03f);
}

TEST_F(Hierarchy, BodyWithOnlyATriggerFallsThroughAndReportsTheOverlap) {
  MakeFloor();
  GameObject* probe = GameObject::Create("Probe");
  probe->GetTransform()->SetPosition({0, 2, 0});
  probe->AddComponent<Rigidbody>();
  auto* sphere = probe->AddComponent<SphereCollider>();
  sphere->isTrigger = true;
  auto* log = probe->AddComponent<ContactLog>();
  // 60 steps are 1.2 s, or about 7 m of fall from y = 2. That is well below the floor's underside
  // at -1, so the exit is recorded too.
  Run(60);
  EXPECT_LT(Y(probe), -1.0f);
  EXPECT_EQ(log->Distinct(), (std::vector<std::string>{"TriggerEnter:Floor", "TriggerStay:Floor", "TriggerExit:Floor"}));

  // The trigger follows its falling body for queries too.
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, Y(probe), -5}, {0, 0, 1}, hit, 10, ALL_LAYERS, QueryTriggerInteraction::Collide));
  EXPECT_EQ(hit.collider, sphere);
  EXPECT_EQ(hit.rigidbody, probe->GetComponent<Rigidbody>());
}

TEST_F(Hierarchy, DeactivatingAnObjectTakesItsPhysicsOut) {
  MakeFloor();
  GameObject* ball = MakeBall({0, 0.5f, 0});
  Run(5);
  ball->SetActive(false);
  // The ball's top would be hit after 4 m and the floor after 5 m, so a 4.2 m ray can only find
  // the ball.
  EXPECT_FALSE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, 4.2f));
  // 0.4 m sideways is less than the two radii together, so Other would land on the ball if it
  // still took part.
  GameObject* other = MakeBall({0.4f, 3, 0}, "Other");
  Run(100);
  EXPECT_NEAR(Y(other), 0.5f, 0.03f) << "lands where the inactive ball sits";
  ball->SetActive(true);
  Run(50);
  // Two balls of radius 0.5 just touch at 1 m between centres; 0.95 leaves room for a little
  // remaining overlap.
  EXPECT_GT(glm::length(ball->GetTransform()->GetPosition() - other->GetTransform()->GetPosition()), 0.95f)
      << "back, and the overlap is pushed apart";
}
