#include <gtest/gtest.h>

#include "engine/physics/physics.h"
#include "tests/support/tap_game/tap_game.h"

using namespace engine;

namespace {

TEST(WorldChanges, RestoresTheFirstValueOfEverySettingOnceAndOnlyOnce) {
  World world;
  const Vector3 gravity = Physics::GetGravity();
  const float step = Time::FixedDeltaTime();
  ASSERT_FALSE(Physics::GetIgnoreLayerCollision(3, 4));
  Physics::IgnoreLayerCollision(5, 6, true);
  GameObject* light = GameObject::Create("Sun");
  light->SetActive(false);

  BaseGame::WorldChanges changes;
  EXPECT_FALSE(changes.HasChanges());
  changes.SetGravity({0, -4, 0});
  changes.SetGravity({0, -2, 0});  // the value from before the run is the one kept
  changes.IgnoreLayerCollision(3, 4, true);
  changes.IgnoreLayerCollision(4, 3, true);  // the same pair, named the other way round
  changes.IgnoreLayerCollision(6, 5, false);
  changes.SetFixedDeltaTime(0.01f);
  changes.ShowWhileRunning(light);
  EXPECT_EQ(Physics::GetGravity(), Vector3(0, -2, 0));
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(3, 4));
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(5, 6));
  EXPECT_FLOAT_EQ(Time::FixedDeltaTime(), 0.01f);
  EXPECT_TRUE(light->IsActiveSelf());

  changes.Restore();
  EXPECT_FALSE(changes.HasChanges());
  EXPECT_EQ(Physics::GetGravity(), gravity);
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(3, 4));
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(4, 3));
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(5, 6));
  EXPECT_FLOAT_EQ(Time::FixedDeltaTime(), step);
  EXPECT_FALSE(light->IsActiveSelf());

  // Nothing recorded any more: a second restore leaves later settings alone.
  Physics::SetGravity({1, 0, 0});
  changes.Restore();
  EXPECT_EQ(Physics::GetGravity(), Vector3(1, 0, 0));
}

TEST(WorldChanges, AShownObjectDestroyedDuringTheRunIsSkipped) {
  World world;
  GameObject* light = GameObject::Create("Sun");
  BaseGame::WorldChanges changes;
  changes.ShowWhileRunning(light);
  DestroyImmediate(light);
  changes.Restore();
  EXPECT_FALSE(changes.HasChanges());
}

TEST(WorldChanges, AGameShowsItsLightWhileItRunsAndRestoresAtEndGame) {
  World world;
  GameObject* light = GameObject::Create("Sun");
  light->SetActive(false);
  auto* game = GameObject::Create("Game")->AddComponent<TapGame::Game>();
  game->objLight = light;
  // Begun before its start step, as the game view may do; the start keeps it lit.
  game->BeginGame(false);
  EXPECT_TRUE(light->IsActiveSelf());
  world.Step(0.02);
  EXPECT_TRUE(light->IsActiveSelf());
  game->EndGame(false);
  EXPECT_FALSE(light->IsActiveSelf());
}

}  // namespace
