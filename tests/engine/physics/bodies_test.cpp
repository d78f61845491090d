/*
 * Runs rigid bodies through small scenes and compares their pose and velocity with numbers worked
 * out by hand. Most tests build objects with the Make helpers, set fields on the Rigidbody,
 * advance the world in steps of DT and read the transform or the body back. Tests that loop over a
 * case table either open a fresh World for each case or destroy the object at the end of each
 * pass, so one case can't collide with the next. Exact comparison is mostly kept for values the
 * simulation must leave alone, a tolerance for values it computes.
 */
#include <cstring>

#include "physics_test_support.h"

using namespace engine;
using namespace phystest;

namespace {

using Bodies = PhysicsTest;

float Y(const GameObject* o) { return o->GetTransform()->GetPosition().y; }

// A body floating without gravity.
Rigidbody* MakeFree(Vector3 position, float mass = 1.0f, const std::string& name = "Free") {
  GameObject* o = MakeBall(position, name);
  // MakeBall adds a Rigidbody unless its third argument is false, so this lookup finds one to
  // configure.
  auto* rb = o->GetComponent<Rigidbody>();
  rb->useGravity = false;
  rb->mass = mass;
  // Without this, spin would decay, and tests that read angular velocity after many steps would
  // miss their numbers.
  rb->angularDrag = 0;
  return rb;
}

}  // namespace

TEST_F(Bodies, BodyAddedAtRunTimeFallsAndRests) {
  MakeFloor();
  GameObject* ball = MakeBall({0, 3, 0}, "Ball", false);
  Run(10);
  EXPECT_EQ(Y(ball), 3.0f) << "a collider without a body is static";
  ball->AddComponent<Rigidbody>();
  Run(100);
  // The ball's radius is 0.5 and the floor's top is at 0, so its centre rests at 0.5.
  EXPECT_NEAR(Y(ball), 0.5f, 0.02f);
}

TEST_F(Bodies, DestroyedBodyStopsAtTheEndOfTheFrameAndItsColliderStays) {
  MakeFloor();
  GameObject* ball = MakeBall({0, 3, 0});
  Run(10);
  auto* rb = ball->GetComponent<Rigidbody>();
  const float before = Y(ball);
  // Destroy takes effect at the end of the frame, so the body falls for one more step; after that
  // step the lookup below finds nothing.
  Destroy(rb);
  world.Step(DT);  // still simulated in this frame's step
  const float atRemoval = Y(ball);
  EXPECT_LT(atRemoval, before);
  EXPECT_EQ(ball->GetComponent<Rigidbody>(), nullptr);
  Run(20);
  EXPECT_EQ(Y(ball), atRemoval);

  // What is left is a static collider another ball lands on.
  GameObject* other = MakeBall({0, 6, 0}, "Other");
  Run(150);
  // Two radii of 0.5 separate the centres when one ball sits on the other. The second is dropped
  // straight above the first, so it has no sideways push to roll off.
  EXPECT_NEAR(Y(other), atRemoval + 1.0f, 0.03f);
}

TEST_F(Bodies, ImmediateRemovalStopsAtOnce) {
  GameObject* ball = MakeBall({0, 3, 0});
  Run(10);
  // No step lies between the removal and the reading, so any later movement would come from a body
  // still being simulated.
  DestroyImmediate(ball->GetComponent<Rigidbody>());
  const float at = Y(ball);
  Run(5);
  EXPECT_EQ(Y(ball), at);
}

TEST_F(Bodies, DisabledBodyLeavesTheSimulationAndComesBack) {
  GameObject* ball = MakeBall({0, 3, 0});
  auto* rb = ball->GetComponent<Rigidbody>();
  Run(5);
  rb->SetEnabled(false);
  const float at = Y(ball);
  Run(5);
  EXPECT_EQ(Y(ball), at);
  EXPECT_EQ(rb->GetVelocity(), Vector3(0)) << "calls on a disabled body read zero";
  rb->SetEnabled(true);
  Run(5);
  EXPECT_LT(Y(ball), at);
}

// Each frozen axis stays put while gravity, a velocity and a slanted wall push along it.
TEST_F(Bodies, FrozenPositionAxisNeverMoves) {
  struct Case {
    RigidbodyConstraints freeze;
    int axis;
  };
  const Case cases[] = {{RigidbodyConstraints::FreezePositionX, 0},
                        {RigidbodyConstraints::FreezePositionY, 1},
                        {RigidbodyConstraints::FreezePositionZ, 2}};
  for (const Case& c : cases) {
    World w;
    GameObject* wall = MakeBox({0, 0, 0}, {1, 8, 8}, "Wall");
    // The two turns tilt the wall's face against all three axes, so its contact pushes along
    // whichever axis is frozen.
    wall->GetTransform()->SetEulerAngles({0, 30, 20});
    GameObject* ball = MakeBall({-1.0f, 1.0f, -1.0f});
    auto* rb = ball->GetComponent<Rigidbody>();
    rb->constraints = c.freeze;
    const float start = ball->GetTransform()->GetPosition()[c.axis];
    rb->SetVelocity({3, 3, 3});
    // The frozen part of the velocity is dropped as soon as it is set, before any step runs.
    EXPECT_EQ(rb->GetVelocity()[c.axis], 0.0f) << "axis " << c.axis;
    for (int i = 0; i < 60; ++i) {
      // Kicks come at steps 0, 10, 20, 30, 40 and 50. Each adds 50 m/s, a metre per step, so a
      // leak into the frozen axis would show clearly.
      if (i % 10 == 0) rb->AddForce({50, 50, 50}, ForceMode::VelocityChange);
      w.Step(DT);
    }
    const Vector3 end = ball->GetTransform()->GetPosition();
    EXPECT_EQ(end[c.axis], start) << "axis " << c.axis;
    EXPECT_GT(glm::length(end - Vector3(-1, 1, -1)), 0.5f) << "the free axes moved";
  }
}

TEST_F(Bodies, FrozenRotationStaysUnderTorque) {
  Rigidbody* rb = MakeFree({0, 0, 0});
  rb->constraints = RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationY;
  // VelocityChange skips the inertia, so z should read 5 directly. The frozen x and y parts must
  // not count toward the speed limit: all three together would be about 8.7, over the default of
  // 7, and z would be scaled down.
  rb->AddTorque({5, 5, 5}, ForceMode::VelocityChange);
  Run(20);
  const Vector3 w = rb->GetAngularVelocity();
  EXPECT_EQ(w.x, 0.0f);
  EXPECT_EQ(w.y, 0.0f);
  EXPECT_NEAR(w.z, 5.0f, 0.01f);
  // A turn about z leaves the z axis where it was, so any tilt about x or y would lower up.z below
  // 1.
  const Vector3 up = rb->GetRotation() * Vector3(0, 0, 1);
  EXPECT_NEAR(up.z, 1.0f, 1e-5f) << "turned about z only";
}

TEST_F(Bodies, ForceModesChangeTheVelocityAsTheirUnitsSay) {
  struct Case {
    ForceMode mode;
    float expected;  // velocity after one step with a 10 push on a 2 kg body
  };
  // With a push of 10, a mass of 2 and a step of 0.02 s the speeds are 0.1, 0.2, 5 and 10. Only
  // Force and Impulse divide by the mass; only Force and Acceleration multiply by the step.
  const Case cases[] = {{ForceMode::Force, 10.0f / 2 * float(DT)},
                        {ForceMode::Acceleration, 10.0f * float(DT)},
                        {ForceMode::Impulse, 10.0f / 2},
                        {ForceMode::VelocityChange, 10.0f}};
  for (const Case& c : cases) {
    Rigidbody* rb = MakeFree({0, 0, 0}, 2.0f);
    Run(1);
    rb->AddForce({10, 0, 0}, c.mode);
    Run(1);
    EXPECT_NEAR(rb->GetVelocity().x, c.expected, 1e-4f) << int(c.mode);
    Run(1);
    EXPECT_NEAR(rb->GetVelocity().x, c.expected, 1e-4f) << "a force lasts one step: " << int(c.mode);
    // The next case puts its body at the same spot, and two overlapping balls would push each
    // other apart.
    DestroyImmediate(rb->GetGameObject());
  }
}

TEST_F(Bodies, RelativeForcePushesAlongTheBodysOwnAxes) {
  Rigidbody* rb = MakeFree({0, 0, 0});
  rb->GetTransform()->SetEulerAngles({0, 90, 0});  // forward (+z) turns to +x
  rb->AddRelativeForce({0, 0, 4}, ForceMode::VelocityChange);
  // No step has run: the turn set on the transform already counts for the force, and the new
  // velocity can be read at once.
  const Vector3 v = rb->GetVelocity();
  EXPECT_NEAR(v.x, 4.0f, 1e-4f);
  EXPECT_NEAR(v.z, 0.0f, 1e-4f);
}

TEST_F(Bodies, ExplosionPushesAwayWithLinearFalloff) {
  struct Case {
    Vector3 position;
    float expectedSpeed;  // impulse 10 on 1 kg, radius 4
  };
  // The push shrinks as 1 - distance / radius, giving 7.5, 5 and 2.5 at 1, 2 and 3 m. At 5 m the
  // formula would give -2.5, a pull, so bodies beyond the radius must get nothing.
  const Case cases[] = {{{1, 0, 0}, 10.0f * (1 - 1.0f / 4)},
                        {{0, 0, -2}, 10.0f * (1 - 2.0f / 4)},
                        {{0, 3, 0}, 10.0f * (1 - 3.0f / 4)},
                        {{5, 0, 0}, 0.0f}};
  for (const Case& c : cases) {
    Rigidbody* rb = MakeFree(c.position);
    rb->AddExplosionForce(10, {0, 0, 0}, 4, 0, ForceMode::Impulse);
    const Vector3 v = rb->GetVelocity();
    EXPECT_NEAR(glm::length(v), c.expectedSpeed, 1e-4f) << c.position.x << "," << c.position.y << "," << c.position.z;
    // The body out of reach has zero velocity, which has no direction to normalize.
    if (c.expectedSpeed > 0) {
      EXPECT_NEAR(glm::dot(glm::normalize(v), glm::normalize(c.position)), 1.0f, 1e-5f) << "away from the centre";
    }
    DestroyImmediate(rb->GetGameObject());
  }
}

TEST_F(Bodies, ExplosionUpwardsModifierLiftsAndZeroRadiusReachesEverywhere) {
  Rigidbody* level = MakeFree({2, 0, 0});
  // The modifier moves only the origin of the direction, to (0, -2, 0). From there the body lies 2
  // m along x and 2 m up, a 45 degree push, while the strength still uses the real 2 m: 1 - 2/4 =
  // 0.5.
  level->AddExplosionForce(10, {0, 0, 0}, 4, 2, ForceMode::VelocityChange);
  const Vector3 v = level->GetVelocity();
  EXPECT_NEAR(glm::length(v), 10.0f * 0.5f, 1e-4f) << "the falloff uses the real distance";
  EXPECT_NEAR(v.x, v.y, 1e-4f) << "the push comes from 2 m below the centre";

  Rigidbody* far = MakeFree({0, 100, 0}, 1, "Far");
  // Radius 0 means no falloff, so the full 10 arrives even 100 m away.
  far->AddExplosionForce(10, {0, 0, 0}, 0, 0, ForceMode::VelocityChange);
  EXPECT_NEAR(far->GetVelocity().y, 10.0f, 1e-4f);
}

TEST_F(Bodies, KinematicMovePushesDynamicBodies) {
  MakeFloor();
  GameObject* ball = MakeBall({1.5f, 0.5f, 0});
  auto* ballLog = ball->AddComponent<ContactLog>();
  GameObject* pusher = MakeBox({0, 0.5f, 0}, {1, 1, 1}, "Pusher");
  auto* rb = pusher->AddComponent<Rigidbody>();
  rb->isKinematic = true;
  Run(5);
  for (int i = 1; i <= 25; ++i) {
    // Each target is 0.1 m further, which is 5 m/s at this step. The pusher's front face starts at
    // 0.5, meets the ball's near side at 1.0 and ends at 3.0.
    rb->MovePosition({i * 0.1f, 0.5f, 0});
    world.Step(DT);
  }
  EXPECT_NEAR(pusher->GetTransform()->GetPosition().x, 2.5f, 1e-5f);
  EXPECT_GT(ball->GetTransform()->GetPosition().x, 2.9f) << "pushed ahead of the pusher";
  EXPECT_GT(ball->GetComponent<Rigidbody>()->GetVelocity().x, 1.0f) << "the sweep gave it speed";
  // A pair that broke and formed again during the push would count more than one Enter.
  EXPECT_EQ(ballLog->Count("Enter:Pusher"), 1);
}

TEST_F(Bodies, ZeroDepenetrationVelocityLeavesOverlapsInPlace) {
  // 0 forbids any separating movement; 1e32 is in effect no cap.
  const float caps[] = {0.0f, 1e32f};
  for (float cap : caps) {
    World w;
    Rigidbody* a = MakeFree({0, 0, 0}, 1, "A");
    // Balls of radius 0.5 with centres 0.6 apart overlap by 0.4. Fully separated, the gap is 1.0.
    Rigidbody* b = MakeFree({0.6f, 0, 0}, 1, "B");
    a->maxDepenetrationVelocity = b->maxDepenetrationVelocity = cap;
    w.Run(20, DT);
    const float gap = b->GetPosition().x - a->GetPosition().x;
    if (cap == 0) EXPECT_NEAR(gap, 0.6f, 1e-5f);
    else EXPECT_GT(gap, 0.95f) << "pushed apart";
    EXPECT_LT(glm::length(a->GetVelocity()), 1e-3f) << "separating moves the bodies, it gives no speed";
  }
}

TEST_F(Bodies, AngularSpeedStaysUnderItsLimit) {
  Rigidbody* rb = MakeFree({0, 0, 0});
  rb->SetAngularVelocity({100, 0, 0});
  // The limit is 7 until the field is changed, and it applies to the setter at once, without a
  // step.
  EXPECT_NEAR(glm::length(rb->GetAngularVelocity()), 7.0f, 1e-4f);
  rb->maxAngularVelocity = 20;
  // This impulse is far more than a 1 kg ball needs to pass 20, so the raised limit is what holds
  // the speed.
  rb->AddTorque({0, 0, 1000}, ForceMode::Impulse);
  Run(1);
  EXPECT_LE(glm::length(rb->GetAngularVelocity()), 20.0f + 1e-3f);
}

TEST_F(Bodies, FieldChangesTakeEffect) {
  // The floor lies far below, so nothing here touches it.
  MakeFloor(-100);
  GameObject* ball = MakeBall({0, 5, 0});
  auto* rb = ball->GetComponent<Rigidbody>();
  // These fields are assigned directly, not through a setter, so each step has to notice what
  // changed since the last one.
  rb->isKinematic = true;
  Run(10);
  EXPECT_EQ(Y(ball), 5.0f);
  rb->isKinematic = false;
  rb->useGravity = false;
  rb->SetVelocity({0, 1, 0});
  Run(10);
  EXPECT_NEAR(Y(ball), 5.0f + 10 * float(DT), 1e-4f) << "no gravity: steady climb";
  rb->drag = 50;  // 1 / (1 + 50 * 0.02): half the speed per step
  rb->SetVelocity({0, 4, 0});
  Run(1);
  EXPECT_NEAR(rb->GetVelocity().y, 2.0f, 1e-3f);
  Run(1);
  EXPECT_NEAR(rb->GetVelocity().y, 1.0f, 1e-3f);
  rb->mass = 0;
  Run(1);
  EXPECT_TRUE(log.Contains("Physics: \"Ball\": Rigidbody mass 0")) << "said once, with the object's name";
  log.Clear();
}

TEST_F(Bodies, SleepAndWakeUp) {
  MakeFloor();
  GameObject* ball = MakeBall({0, 0.5f, 0});
  auto* rb = ball->GetComponent<Rigidbody>();
  Run(150);
  EXPECT_TRUE(rb->IsSleeping()) << "a resting body falls asleep";
  rb->WakeUp();
  EXPECT_FALSE(rb->IsSleeping());
  rb->Sleep();
  EXPECT_TRUE(rb->IsSleeping());
  // The push itself must wake the body, before any step. At 5 m/s it then climbs nearly half a
  // metre in 0.1 s, well past the 0.6 checked below.
  rb->AddForce({0, 5, 0}, ForceMode::VelocityChange);
  EXPECT_FALSE(rb->IsSleeping());
  Run(5);
  EXPECT_GT(Y(ball), 0.6f);
}

TEST_F(Bodies, MovingAStaticColliderWakesWhatRestsOnIt) {
  GameObject* floor = MakeFloor();
  GameObject* ball = MakeBall({0, 0.5f, 0});
  auto* rb = ball->GetComponent<Rigidbody>();
  Run(150);
  // The test means something only if the ball is asleep here; an awake one would fall anyway.
  ASSERT_TRUE(rb->IsSleeping());
  // The floor is 1 m thick, so its top goes to -3 and the ball's centre should settle at -2.5.
  floor->GetTransform()->SetPosition({0, -3.5f, 0});
  Run(100);
  EXPECT_NEAR(Y(ball), -2.5f, 0.03f);
}

TEST_F(Bodies, ChildCollidersFormOneShapeRebuiltWhenOneGoes) {
  MakeFloor();
  GameObject* body = GameObject::Create("Body");
  body->GetTransform()->SetPosition({0, 3, 0});
  body->AddComponent<Rigidbody>();
  body->AddComponent<BoxCollider>();  // 1 m cube around the origin
  GameObject* leg = GameObject::Create("Leg", body->GetTransform());
  leg->GetTransform()->SetLocalPosition({0, -1, 0});
  auto* legBox = leg->AddComponent<BoxCollider>();
  legBox->size = {3, 1, 3};  // wide, so the body stands on it
  Run(100);
  // The leg's box is centred 1 m below the body and reaches another 0.5 down, so the body's origin
  // stands at 1.5.
  EXPECT_NEAR(Y(body), 1.5f, 0.03f) << "standing on the leg";
  // Disabling the child's collider has to change the shape of the parent's body, which then drops
  // 1 m onto its own box.
  legBox->SetEnabled(false);
  Run(100);
  EXPECT_NEAR(Y(body), 0.5f, 0.03f) << "without it, on its own box";
}

TEST_F(Bodies, ScaleAppliesToShapes) {
  MakeFloor();
  GameObject* ball = MakeBall({0, 3, 0});
  // The ball is scaled after its collider and body exist, the capsule before it gets either; both
  // orders must give the scaled shape.
  ball->GetTransform()->SetLocalScale({2, 2, 2});
  GameObject* capsule = GameObject::Create("Capsule");
  capsule->GetTransform()->SetPosition({5, 3, 0});
  capsule->GetTransform()->SetLocalScale({1, 1.5f, 1});
  capsule->AddComponent<CapsuleCollider>();
  auto* rb = capsule->AddComponent<Rigidbody>();
  rb->constraints = RigidbodyConstraints::FreezeRotation;  // stays upright
  Run(150);
  EXPECT_NEAR(Y(ball), 1.0f, 0.03f);
  EXPECT_NEAR(Y(capsule), 1.5f, 0.03f) << "2 m tall, scaled by 1.5";
}

TEST_F(Bodies, TransformMoveTeleportsTheBody) {
  GameObject* ball = MakeBall({0, 0, 0});
  auto* rb = ball->GetComponent<Rigidbody>();
  rb->useGravity = false;
  rb->SetVelocity({1, 0, 0});
  ball->GetTransform()->SetPosition({10, 0, 0});
  // The body reports the new position before a step runs. The jump must not turn into speed
  // either: one step later it is at 10.02, moved only by its 1 m/s.
  EXPECT_EQ(rb->GetPosition(), Vector3(10, 0, 0));
  Run(1);
  EXPECT_NEAR(rb->GetPosition().x, 10.0f + float(DT), 1e-5f) << "keeps its velocity";
}

TEST_F(Bodies, ContinuousDetectionStopsFastBodiesAtThinWalls) {
  struct Case {
    CollisionDetectionMode mode;
    bool passesThrough;
  };
  const Case cases[] = {{CollisionDetectionMode::Discrete, true}, {CollisionDetectionMode::Continuous, false}};
  for (const Case& c : cases) {
    World w;
    MakeBox({0, 0, 5}, {4, 4, 0.1f}, "Wall");
    GameObject* bullet = MakeBall({0, 0, 0}, "Bullet", true, 0.1f);
    auto* rb = bullet->GetComponent<Rigidbody>();
    rb->useGravity = false;
    rb->collisionDetection = c.mode;
    // The centre goes 0, 4, 8, and so on, while the wall fills only 4.95 to 5.05. No step ends in
    // contact with it, so Discrete misses the wall and only a test along the path finds it.
    rb->SetVelocity({0, 0, 200});  // 4 m per step
    w.Run(5, DT);
    EXPECT_EQ(bullet->GetTransform()->GetPosition().z > 5, c.passesThrough) << int(c.mode);
  }
}
