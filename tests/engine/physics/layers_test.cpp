/*
 * Checks how layers decide which colliders meet and which ones a query sees. Ignored pairs come
 * from a settings file or from calls at run time, and their effect is read from the height of
 * balls on a floor, from recorded contact calls and from short rays. Layer names have to be
 * registered before settings that use them are read. Tests that provoke a warning must clear the
 * log before they end, or the base fixture's TearDown fails them.
 */
#include "physics_test_support.h"

using namespace engine;
using namespace phystest;

namespace {

constexpr int WALL = 11;
constexpr int BALL = 12;

class Layers : public PhysicsTest {
 protected:
  void SetUp() override {
    // The settings may name layers as well as number them, and a pair with an unknown name is
    // refused with a warning.
    LayerMask::Set("Wall", WALL);
    LayerMask::Set("Ball", BALL);
  }
};

float Y(const GameObject* o) { return o->GetTransform()->GetPosition().y; }

}  // namespace

TEST_F(Layers, SettingsFileSetsGravityAndIgnoredPairs) {
  ContentFolder content;
  // The fixture's world already exists here, so the settings are read later than its construction.
  // The file is written before the first collider or Physics call, to be in place by then.
  content.Write("settings/physics.json",
                R"({"gravity": [0, -20, 0], "ignore": [["Ball", "Wall"], [3, 4]], "queriesHitTriggers": false})");
  GameObject* floor = MakeFloor();
  floor->SetLayer(WALL);
  GameObject* ghost = MakeBall({0, 2, 0}, "Ghost");
  ghost->SetLayer(BALL);
  GameObject* solid = MakeBall({3, 2, 0}, "Solid");

  EXPECT_EQ(Physics::GetGravity(), Vector3(0, -20, 0));
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(WALL, BALL));
  // A pair listed once holds in both orders.
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(BALL, WALL));
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(4, 3));
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(BALL, BALL));
  EXPECT_FALSE(Physics::QueriesHitTriggers());
  // Stepping by 0.02 s can differ from the exact formula by about 20 * 0.02 * 0.5 / 2 = 0.1 m,
  // which the tolerance of 0.15 covers.
  world.Run(25, DT);
  // Half a second at 20 m/s²: 2.5 m of fall for the ghost, which passes the floor.
  EXPECT_NEAR(Y(ghost), 2.0f - 0.5f * 20 * 0.5f * 0.5f, 0.15f);
  EXPECT_NEAR(Y(solid), 0.5f, 0.02f);
}

TEST_F(Layers, BadSettingsKeepTheDefaultsAndSayWhatWasWrong) {
  struct Case {
    const char* text;
    const char* complaint;
    Vector3 gravity;
  };
  // Faults are confined to their own entry: the third case keeps its gravity of (1, 2, 3) although
  // its ignore pair is refused.
  const Case cases[] = {
      {"{not json", "expected {\"gravity\"", {0, -9.81f, 0}},
      {R"({"gravity": [0, "down", 0]})", "gravity: expected [x, y, z]", {0, -9.81f, 0}},
      {R"({"gravity": [1, 2, 3], "ignore": [["Ball", "Nowhere"]]})", "ignore[0]: [\"Ball\",\"Nowhere\"] does not name two known layers", {1, 2, 3}},
      {R"({"ignore": [[40, 1]]})", "ignore[0]", {0, -9.81f, 0}},
  };
  for (const Case& c : cases) {
    ContentFolder content;
    content.Write("settings/physics.json", c.text);
    // Cleared for each case, so that the single warning counted below belongs to this file.
    log.Clear();
    World w;
    EXPECT_EQ(Physics::GetGravity(), c.gravity) << c.text;
    const auto warnings = log.AtLeast(platform::log::Level::Warning);
    ASSERT_EQ(warnings.size(), 1u) << c.text;
    // A search from position 0 backwards can only match at the very start, so this tests the
    // prefix.
    EXPECT_EQ(warnings[0].rfind("Physics: ", 0), 0u) << warnings[0];
    EXPECT_NE(warnings[0].find(c.complaint), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("physics.json"), std::string::npos) << "names the file";
  }
  log.Clear();
}

TEST_F(Layers, IgnoringAtRunTimeDropsTouchingPairsAndUnignoringRestoresThem) {
  GameObject* floor = MakeFloor();
  floor->SetLayer(WALL);
  GameObject* ball = MakeBall({0, 0.5f, 0});
  ball->SetLayer(BALL);
  auto* log = ball->AddComponent<ContactLog>();
  Run(150);  // asleep on the floor by now
  ASSERT_TRUE(ball->GetComponent<Rigidbody>()->IsSleeping());
  log->calls.clear();

  Physics::IgnoreLayerCollision(BALL, WALL);
  // The ball is asleep, yet its touching pair must end in the very next step. Comparing the whole
  // list also rules out a further Stay.
  Run(1);
  EXPECT_EQ(log->calls, (std::vector<std::string>{"Exit:Floor"}));
  // A sleeping body is not moved by the steps. Ten of them give about 0.2 m of fall from 0.5, so
  // fewer would not get below the 0.3 limit.
  ball->GetComponent<Rigidbody>()->WakeUp();
  Run(10);
  EXPECT_LT(Y(ball), 0.3f) << "falls through";

  Physics::IgnoreLayerCollision(BALL, WALL, false);
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(BALL, WALL));
  // The first ball is already sinking through the floor, so a fresh one elsewhere shows that the
  // pair collides again.
  GameObject* second = MakeBall({5, 1, 0}, "Second");
  second->SetLayer(BALL);
  Run(100);
  EXPECT_NEAR(Y(second), 0.5f, 0.02f);
}

TEST_F(Layers, ChangingAnObjectsLayerTakesEffect) {
  // The pair is ignored from the start, but the floor is still on its default layer, so the ball
  // rests until the floor is moved to WALL.
  Physics::IgnoreLayerCollision(BALL, WALL);
  GameObject* floor = MakeFloor();
  GameObject* ball = MakeBall({0, 0.5f, 0});
  ball->SetLayer(BALL);
  Run(150);
  ASSERT_NEAR(Y(ball), 0.5f, 0.02f) << "both on allowed layers at first";
  floor->SetLayer(WALL);
  ball->GetComponent<Rigidbody>()->WakeUp();
  Run(10);
  EXPECT_LT(Y(ball), 0.3f);

  GameObject* trigger = MakeBox({10, 0, 0}, {1, 1, 1}, "Zone");
  trigger->GetComponent<Collider>()->isTrigger = true;
  // The zone's top is 4.5 m below the origin and the floor's 5 m, so a 4.8 m ray can only hit the
  // zone.
  EXPECT_TRUE(Physics::Raycast({10, 5, 0}, {0, -1, 0}, 4.8f, ALL_LAYERS, QueryTriggerInteraction::Collide));
  trigger->SetLayer(2);  // "Ignore Raycast"
  EXPECT_FALSE(Physics::Raycast({10, 5, 0}, {0, -1, 0}, 4.8f, DEFAULT_RAYCAST_LAYERS, QueryTriggerInteraction::Collide));
}

TEST_F(Layers, BadLayerNumbersAreRefused) {
  // Layer 32 is one past the end: the call changes nothing, and asking about the pair answers
  // false.
  Physics::IgnoreLayerCollision(3, 32);
  EXPECT_TRUE(log.Contains("Physics: IgnoreLayerCollision: layers must be 0 to 31"));
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(3, 32));
  log.Clear();
}
