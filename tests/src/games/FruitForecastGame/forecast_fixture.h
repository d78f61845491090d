#pragma once
// What the fruit-forecast tests share: the packaged assets with the packaged
// sound system in a fresh world of fixed 20 ms frames and a chosen seed, a
// fresh data folder, shipped levels loaded and begun, items dropped by hand
// from the packaged templates, and a record of the score channel.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/input/input.h"
#include "platform/fs/fs.h"
#include "platform/log/log.h"
#include "src/audio/audio.h"
#include "src/games/FruitForecastGame/FruitForecastGame.h"
#include "tests/support/level_world.h"
#include "tests/support/support.h"

namespace forecasttest {

using FruitForcecastGame::DropItem;
using FruitForcecastGame::Game;

constexpr double DT = 0.02;

class ScoreRecorder : public EventReceiver<int> {
 public:
  std::vector<int> values;
  void OnEventRaised(const int& value) override { values.push_back(value); }
};

class ForecastTest : public testsupport::LevelWorldTest {
 protected:
  ForecastTest() : LevelWorldTest("dw-forecast") {
    HapticFeedback::SetObserver([this](UIFeedbackType type) { pulses.push_back(type); });
  }
  ~ForecastTest() override { HapticFeedback::SetObserver(nullptr); }

  // A shipped level in a fresh world, through its first frame, begun.
  Game* Load(const std::string& level, uint64_t seed = 3) {
    game_ = nullptr;
    if (!LoadLevel(level, seed)) return nullptr;
    game_ = engine::FindObjectOfType<Game>();
    if (game_) game_->BeginGame(false);
    return game_;
  }

  void Run(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += DT) world_->Step(DT);
  }

  // A packaged item put in play at a world point, as the spawner would.
  DropItem* DropAt(const std::string& templ, engine::Vector3 world) {
    engine::Prefab* prefab = engine::Resources::LoadPrefab("FruitForecastGame/" + templ);
    if (!prefab) return nullptr;
    engine::GameObject* object = engine::Instantiate(prefab, game_->tfDrops.Get());
    object->GetTransform()->SetPosition(world);
    auto* item = object->GetComponent<DropItem>();
    game_->AddObject(item);
    return item;
  }

  ScoreRecorder* RecordScores() {
    auto* recorder = engine::GameObject::Create("Recorder")->AddComponent<ScoreRecorder>();
    game_->ScoreEvent->RegisterListener(recorder);
    return recorder;
  }

  engine::Transform* Basket() const { return game_->objBacket->GetTransform(); }

  Game* game_ = nullptr;
  std::vector<UIFeedbackType> pulses;
};

}  // namespace forecasttest
