/*
 * Checks who is told about trigger overlaps, when, and under which name. Each test puts a
 * ContactLog on the objects of interest before stepping the world, then compares the recorded
 * calls. Distinct folds runs of the same call, so results do not depend on how many steps an
 * overlap lasts, while Count and the raw list check exact numbers.
 */
#include "physics_test_support.h"

using namespace engine;
using namespace phystest;

namespace {

using Triggers = PhysicsTest;

// The zone has no body of its own, so the other collider of a pair has to bring one.
GameObject* MakeZone(Vector3 position, Vector3 size, const std::string& name = "Zone") {
  GameObject* zone = MakeBox(position, size, name);
  zone->GetComponent<BoxCollider>()->isTrigger = true;
  return zone;
}

}  // namespace

TEST_F(Triggers, FallingBallEntersStaysAndExitsAZone) {
  GameObject* zone = MakeZone({0, 0, 0}, {4, 1, 4});
  auto* zoneLog = zone->AddComponent<ContactLog>();
  GameObject* ball = MakeBall({0, 3, 0});
  auto* ballLog = ball->AddComponent<ContactLog>();

  // 100 steps are 2 s, or about 20 m of fall. The ball is clear of the zone once its centre is
  // below -1.
  Run(100);  // through the zone and out below it
  EXPECT_LT(ball->GetTransform()->GetPosition().y, -3.0f) << "a trigger stops nothing";
  EXPECT_EQ(zoneLog->Distinct(), (std::vector<std::string>{"TriggerEnter:Ball", "TriggerStay:Ball", "TriggerExit:Ball"}));
  EXPECT_EQ(ballLog->Distinct(), (std::vector<std::string>{"TriggerEnter:Zone", "TriggerStay:Zone", "TriggerExit:Zone"}));
  // Distinct would hide two enters in a row, so the counts are needed to show exactly one of each.
  EXPECT_EQ(zoneLog->Count("TriggerEnter:Ball"), 1);
  EXPECT_EQ(zoneLog->Count("TriggerExit:Ball"), 1);
  EXPECT_EQ(ballLog->Count("Enter:Zone"), 0) << "no contact calls for a trigger";
}

TEST_F(Triggers, NeedAtLeastOneBody) {
  GameObject* zone = MakeZone({0, 0, 0}, {2, 2, 2});
  auto* zoneLog = zone->AddComponent<ContactLog>();
  // Both boxes overlap the zone from the start and stay there, so the body is what sets them apart
  // and no exit is expected.
  MakeBox({0, 0, 0}, {1, 1, 1}, "Static");
  GameObject* kinematic = MakeBox({0.5f, 0, 0}, {1, 1, 1}, "Kinematic");
  kinematic->AddComponent<Rigidbody>()->isKinematic = true;

  Run(5);
  EXPECT_EQ(zoneLog->Distinct(), (std::vector<std::string>{"TriggerEnter:Kinematic", "TriggerStay:Kinematic"}))
      << "a kinematic body counts, a static collider does not";
}

TEST_F(Triggers, TriggerOnAKinematicBodyFollowsItsMoves) {
  GameObject* target = MakeBox({3, 0, 0}, {1, 1, 1}, "Target");  // static
  auto* targetLog = target->AddComponent<ContactLog>();
  GameObject* knife = GameObject::Create("Knife");
  auto* body = knife->AddComponent<Rigidbody>();
  body->isKinematic = true;
  GameObject* blade = GameObject::Create("Blade", knife->GetTransform());
  blade->GetTransform()->SetLocalPosition({0, 0, 0});
  auto* bladeBox = blade->AddComponent<BoxCollider>();
  bladeBox->isTrigger = true;
  bladeBox->size = {0.2f, 0.2f, 0.2f};
  // The log sits on the object with the body, while the trigger is on its child. The target's
  // calls still name the child, Blade.
  auto* knifeLog = knife->AddComponent<ContactLog>();

  // Sweep the knife along x through the target and beyond.
  for (int i = 1; i <= 60; ++i) {
    // Steps of 0.1 m cannot jump over the target: the blade overlaps it while its centre is
    // between x = 2.4 and 3.6.
    body->MovePosition({i * 0.1f, 0, 0});
    world.Step(DT);
  }
  EXPECT_NEAR(knife->GetTransform()->GetPosition().x, 6.0f, 1e-4f);
  EXPECT_EQ(targetLog->Distinct(), (std::vector<std::string>{"TriggerEnter:Blade", "TriggerStay:Blade", "TriggerExit:Blade"}));
  EXPECT_EQ(knifeLog->Distinct(), (std::vector<std::string>{"TriggerEnter:Target", "TriggerStay:Target", "TriggerExit:Target"}))
      << "the body's object hears its child's trigger";
  EXPECT_EQ(targetLog->Count("TriggerStay:Blade"), knifeLog->Count("TriggerStay:Target"));
}

TEST_F(Triggers, SwitchingIsTriggerEndsOneKindOfPairAndStartsTheOther) {
  MakeFloor();
  GameObject* ball = MakeBall({0, 0.5f, 0});
  auto* log = ball->AddComponent<ContactLog>();
  Run(3);
  ASSERT_EQ(log->Distinct(), (std::vector<std::string>{"Enter:Floor", "Stay:Floor"}));
  log->calls.clear();
  ball->GetComponent<SphereCollider>()->isTrigger = true;
  Run(1);
  // Both calls come in the same step, the old pair's exit before the new pair's enter. The raw
  // list is compared, so the order and any extra call count.
  EXPECT_EQ(log->calls, (std::vector<std::string>{"Exit:Floor", "TriggerEnter:Floor"}));
}
