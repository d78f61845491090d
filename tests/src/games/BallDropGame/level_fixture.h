#pragma once
// A packaged ball-drop level loaded alone in a fresh world, with the sound
// system the game plays through, a fresh data folder for its settings, and
// frames of a fixed 20 ms.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "platform/fs/fs.h"
#include "platform/kv/kv.h"
#include "platform/log/log.h"
#include "src/audio/audio.h"
#include "src/games/BallDropGame/BallDropGame.h"
#include "tests/support/level_world.h"
#include "tests/support/support.h"

namespace balldroptest {

constexpr double DT = 0.02;

// Records every value raised on a channel.
class ScoreRecorder : public EventReceiver<int> {
 public:
  std::vector<int> values;
  void OnEventRaised(const int& value) override { values.push_back(value); }
};

class BallDropLevel : public testsupport::LevelWorldTest {
 protected:
  BallDropLevel() : LevelWorldTest("dw-balldrop") {}
  ~BallDropLevel() override { HapticFeedback::SetObserver(nullptr); }

  // A new world (seeded) with the sound system and the level scene, through
  // its first frame; the game is not begun yet.
  BallDropGame::Game* Load(const std::string& level, uint64_t seed = 1) {
    NewWorld(seed);
    scene_ = engine::SceneManager::LoadScene(level, engine::LoadSceneMode::Additive);
    EXPECT_NE(scene_, nullptr) << level;
    world_->Step(DT);
    game_ = engine::FindObjectOfType<BallDropGame::Game>();
    EXPECT_NE(game_, nullptr) << level;
    return game_;
  }

  // Loads and begins the level, then waits for the first ball to hang ready.
  BallDropGame::Game* Begin(const std::string& level = "BallDrop_1", uint64_t seed = 1) {
    if (!Load(level, seed)) return nullptr;
    game_->BeginGame(false);
    RunUntil([&] { return game_->IsReadyAdd() && game_->GetCurrentBall(); }, 2.0);
    return game_;
  }

  void Run(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += DT) world_->Step(DT);
  }

  // The balls in the game, held one included.
  std::vector<BallDropGame::BallItem*> Balls() const {
    return engine::FindObjectsOfType<BallDropGame::BallItem>();
  }

  engine::InputSystem& Input() { return engine::InputSystem::Current(); }
  // Where a world point shows on screen.
  static engine::Vector2 Screen(engine::Vector3 world) {
    engine::Vector3 p = engine::Camera::Main()->WorldToScreenPoint(world);
    return {p.x, p.y};
  }

  engine::World& TheWorld() { return *world_; }

  engine::Scene* scene_ = nullptr;
  BallDropGame::Game* game_ = nullptr;
};

}  // namespace balldroptest
