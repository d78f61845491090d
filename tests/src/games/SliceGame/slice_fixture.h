#pragma once
// A packaged slice level loaded alone in a fresh world, with the sound
// system, a fresh data folder and frames of a fixed 20 ms. Begin() stops the
// belt's own spawning, so a test lays out exactly the foods it needs.

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animation.h"
#include "engine/core/core.h"
#include "engine/physics/physics.h"
#include "platform/fs/fs.h"
#include "platform/log/log.h"
#include "src/audio/audio.h"
#include "src/games/SliceGame/SliceGame.h"
#include "tests/support/support.h"

namespace slicetest {

constexpr double DT = 0.02;

// Records every value raised on a channel.
class ScoreRecorder : public EventReceiver<int> {
 public:
  std::vector<int> values;
  void OnEventRaised(const int& value) override { values.push_back(value); }
};

class SliceLevel : public ::testing::Test {
 protected:
  SliceLevel() {
    guard_.UseDataFolder(data_.Path());
    guard_.UseAssetRoot(platform::fs::AssetsPath());
    HapticFeedback::SetObserver([this](UIFeedbackType type) { pulses.push_back(type); });
  }
  ~SliceLevel() override {
    HapticFeedback::SetObserver(nullptr);
    world_.reset();
  }

  // A new seeded world with the sound system and the level, through its
  // first frame; the game is not begun.
  SliceGame::Game* Load(const std::string& level, uint64_t seed = 1) {
    world_.reset();
    world_ = std::make_unique<engine::World>(engine::WorldOptions{.simulatedRealTime = true, .seed = seed});
    if (engine::Prefab* sounds = engine::Resources::LoadPrefab("Audio/SoundSystem")) engine::Instantiate(sounds);
    EXPECT_NE(engine::SceneManager::LoadScene(level, engine::LoadSceneMode::Additive), nullptr) << level;
    world_->Step(DT);
    game_ = engine::FindObjectOfType<SliceGame::Game>();
    EXPECT_NE(game_, nullptr) << level;
    knife_ = game_ ? game_->knifeItem.Get() : nullptr;
    EXPECT_NE(knife_, nullptr) << level;
    return game_;
  }

  // Loads and begins the level with an empty belt that spawns nothing, and
  // a score target out of reach unless `target` says otherwise.
  SliceGame::Game* Begin(const std::string& level = "Slice_1", int target = 1000) {
    if (!Load(level)) return nullptr;
    game_->nextPos = 1e9f;
    game_->CompleteScore = target;
    game_->BeginGame(false);
    recorder_ = engine::GameObject::Create("Recorder")->AddComponent<ScoreRecorder>();
    game_->ScoreEvent->RegisterListener(recorder_);
    return game_;
  }

  // A copy of a food template on the belt with its centre `ahead` units in
  // front of the blade, in play.
  SliceGame::FoodItem* Place(const std::string& food, float ahead) {
    engine::Prefab* prefab = engine::Resources::LoadPrefab("SliceGame/Foods/" + food);
    EXPECT_NE(prefab, nullptr) << food;
    if (!prefab) return nullptr;
    engine::Transform* belt = game_->tfFoods.Get();
    engine::GameObject* o = engine::Instantiate(prefab, belt);
    const engine::Vector3 at = belt->InverseTransformPoint({0.0f, 0.0f, BladeZ() + ahead});
    o->GetTransform()->SetLocalPosition({0.0f, 0.0f, at.z});
    auto* item = o->GetComponent<SliceGame::FoodItem>();
    game_->AddObject(item);
    return item;
  }

  float BladeZ() const { return knife_->GetBladeBounds().center.z; }

  static std::vector<engine::GameObject*> Tagged(const SliceGame::FoodItem* food, const char* tag) {
    std::vector<engine::GameObject*> out;
    for (const auto& ref : food->objItems)
      if (ref && ref->CompareTag(tag)) out.push_back(ref.Get());
    return out;
  }

  void Run(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += DT) world_->Step(DT);
  }
  template <class F>
  bool RunUntil(F&& done, double seconds) {
    for (double t = 0; t < seconds; t += DT) {
      if (done()) return true;
      world_->Step(DT);
    }
    return done();
  }

  engine::Animator& KnifeAnim() { return *knife_->_anim.Get(); }

  std::unique_ptr<engine::World> world_;
  SliceGame::Game* game_ = nullptr;
  SliceGame::KnifeItem* knife_ = nullptr;
  ScoreRecorder* recorder_ = nullptr;
  std::vector<UIFeedbackType> pulses;

 private:
  testsupport::TempFolder data_{"dw-slice"};
  testsupport::StateGuard guard_;
};

}  // namespace slicetest
