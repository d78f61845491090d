#pragma once
// What the punch-fruit tests share: the packaged assets with the packaged
// sound system in a fresh world of fixed 20 ms frames and a fresh data
// folder, and a small level: the packaged gauge controller on a gauge with
// its TimeItem, a hand, a camera with its shake, and two fruits, one on a
// kinematic body and one on a dynamic body.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/physics/physics.h"
#include "platform/fs/fs.h"
#include "src/audio/audio.h"
#include "src/games/PunchFruitGame/PunchFruitGame.h"
#include "tests/support/support.h"

namespace punchtest {

using PunchFruitGame::Game;

constexpr double DT = 0.02;

// Records every value raised on a channel.
class ScoreRecorder : public EventReceiver<int> {
 public:
  std::vector<int> values;
  void OnEventRaised(const int& value) override { values.push_back(value); }
};

class PunchTest : public ::testing::Test {
 protected:
  PunchTest() {
    guard_.UseDataFolder(data_.Path());
    guard_.UseAssetRoot(platform::fs::AssetsPath());
    NewWorld();
  }
  ~PunchTest() override { world_.reset(); }

  void NewWorld(uint64_t seed = 3) {
    game_ = nullptr;
    world_.reset();
    world_ = std::make_unique<engine::World>(engine::WorldOptions{.simulatedRealTime = true, .seed = seed});
    if (engine::Prefab* sounds = engine::Resources::LoadPrefab("Audio/SoundSystem")) engine::Instantiate(sounds);
  }

  // The small level, built (creation) but not begun.
  Game* Make(int completeScore, const std::string& controller = "PunchFruitGame/Animations/GaugeWide") {
    const std::string text = R"({"name": "Level", "children": [
        {"name": "Cam", "tag": "MainCamera", "position": [0, 0, -10],
         "components": [{"type": "Camera"}, {"type": "CameraShake"}]},
        {"name": "Hand", "rotation": [0, 0, -20]},
        {"name": "Gauge", "components": [{"type": "Animator", "controller": ")" + controller + R"("},
                                         {"type": "PunchFruitGame.TimeItem"}],
         "children": [{"name": "Needle"}, {"name": "Track"}, {"name": "Zone"}, {"name": "Mark L"}, {"name": "Mark R"}, {"name": "Star"}]},
        {"name": "Food", "children": [
          {"name": "Held", "position": [0, 0, 0], "components": [{"type": "PunchFruitGame.FoodItem"},
            {"type": "Rigidbody", "isKinematic": true}, {"type": "SphereCollider"}]},
          {"name": "Loose", "position": [5, 0, 0], "components": [{"type": "PunchFruitGame.FoodItem"},
            {"type": "Rigidbody"}, {"type": "SphereCollider"}]}]}],
      "components": [{"type": "PunchFruitGame.Game", "GameMode": "SCORE", "CompleteScore": )" +
                             std::to_string(completeScore) + R"(,
        "ScoreEvent": "PunchFruitGame/ScoreEvent", "tfHand": "Hand", "tfFood": "Food", "shake": "Cam", "_animTime": "Gauge"}]})";
    prefab_ = engine::content::ParsePrefab(text, "level.json");
    if (!prefab_) return nullptr;
    engine::GameObject* level = engine::Instantiate(prefab_.get());
    game_ = level ? level->GetComponent<Game>() : nullptr;
    return game_;
  }

  // The first frame (the start step), then the game view's begin.
  void Begin() {
    world_->Step(DT);
    game_->BeginGame(false);
  }
  void Run(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += DT) world_->Step(DT);
  }
  bool RunUntil(const std::function<bool()>& done, double seconds) {
    for (double t = 0; t < seconds; t += DT) {
      if (done()) return true;
      world_->Step(DT);
    }
    return done();
  }

  ScoreRecorder* RecordScores() {
    auto* recorder = engine::GameObject::Create("Recorder")->AddComponent<ScoreRecorder>();
    game_->ScoreEvent->RegisterListener(recorder);
    return recorder;
  }

  engine::GameObject* Find(const std::string& path) const {
    engine::Transform* t = game_->GetTransform()->Find(path);
    return t ? t->GetGameObject() : nullptr;
  }
  engine::Animator* Gauge() const { return game_->_animTime.Get(); }
  float HandZ() const {
    float z = game_->tfHand->GetLocalEulerAngles().z;
    return z > 180 ? z - 360 : z;
  }
  float ShakeLeft() const { return game_->shake->shakeDuration; }

  // Whether some effect player holds the clip of a sound id.
  static bool Played(SoundIDs id) {
    SoundSystem* sounds = SoundSystem::Instance();
    if (!sounds || !sounds->SfxPool()) return false;
    for (const engine::Ref<engine::AudioSource>& player : *sounds->SfxPool())
      if (player && player->clip && player->clip.Get() == sounds->clips[static_cast<size_t>(id)].Get()) return true;
    return false;
  }

  testsupport::TempFolder data_{"dw-punch"};
  testsupport::StateGuard guard_;
  std::unique_ptr<engine::World> world_;
  Game* game_ = nullptr;

 private:
  std::unique_ptr<engine::Prefab> prefab_;
};

}  // namespace punchtest
