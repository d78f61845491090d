#pragma once
// What the review tests share: the packaged assets with the packaged sound
// system in a fresh world of fixed 20 ms frames, a fresh data folder, shipped
// levels loaded and begun, pointer events made by hand on the throwing
// surface's plane, a record of the score channel and of the haptic pulses.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animation.h"
#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "platform/fs/fs.h"
#include "platform/log/log.h"
#include "src/audio/audio.h"
#include "src/core/events/events.h"
#include "src/games/ReviewGame/ReviewGame.h"
#include "tests/support/support.h"

namespace reviewtest {

using ReviewGame::FoodItem;
using ReviewGame::Game;

constexpr double DT = 0.02;
// The throwing surface's plane in the stage.
constexpr float SURFACE_Z = 3.0f;

// Hears every value raised on the game's score channel.
class ScoreRecorder : public EventReceiver<int> {
 public:
  std::vector<int> values;
  void OnEventRaised(const int& value) override { values.push_back(value); }
};

class ReviewTest : public ::testing::Test {
 protected:
  ReviewTest() {
    guard_.UseDataFolder(data_.Path());
    guard_.UseAssetRoot(platform::fs::AssetsPath());
    HapticFeedback::SetObserver([this](UIFeedbackType type) { pulses.push_back(type); });
  }
  ~ReviewTest() override {
    if (recorder_ && game_ && game_->ScoreEvent) game_->ScoreEvent->UnregisterListener(recorder_);
    HapticFeedback::SetObserver(nullptr);
    world_.reset();
  }

  // A shipped level in a fresh world, through its first frame, begun, with
  // the score channel recorded.
  Game* Load(const std::string& level, uint64_t seed = 3) {
    game_ = nullptr;
    recorder_ = nullptr;
    world_.reset();
    world_ = std::make_unique<engine::World>(engine::WorldOptions{.simulatedRealTime = true, .seed = seed});
    if (engine::Prefab* sounds = engine::Resources::LoadPrefab("Audio/SoundSystem")) engine::Instantiate(sounds);
    if (!engine::SceneManager::LoadScene(level, engine::LoadSceneMode::Additive)) return nullptr;
    world_->Step(DT);
    game_ = engine::FindObjectOfType<Game>();
    if (!game_) return nullptr;
    recorder_ = game_->GetGameObject()->AddComponent<ScoreRecorder>();
    if (game_->ScoreEvent) game_->ScoreEvent->RegisterListener(recorder_);
    game_->BeginGame(false);
    return game_;
  }
  // Loaded and run until the first item is ready to throw.
  Game* LoadReady(const std::string& level, uint64_t seed = 3) {
    if (!Load(level, seed)) return nullptr;
    Run(Game::LOAD_HIDDEN_TIME + Game::LOAD_READY_TIME + 2 * DT);
    return game_->IsReady() ? game_ : nullptr;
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

  // Pointer events as the throwing surface hands them on, at surface
  // points (x, y); hit says whether the raycast met anything.
  engine::PointerEventData Event(engine::Vector2 at, bool hit = true, int pointerId = 0) {
    engine::PointerEventData e;
    e.pointerId = pointerId;
    e.pointerPressRaycast.worldPosition = {at.x, at.y, SURFACE_Z};
    if (hit) e.pointerCurrentRaycast.gameObject = game_->GetGameObject();
    e.pointerCurrentRaycast.worldPosition = {at.x, at.y, SURFACE_Z};
    return e;
  }
  void Press(engine::Vector2 at, int pointerId = 0) {
    engine::PointerEventData e = Event(at, true, pointerId);
    game_->OnPointerDown(&e);
  }
  void DragTo(engine::Vector2 at, bool hit = true, int pointerId = 0) {
    engine::PointerEventData e = Event(at, hit, pointerId);
    game_->OnDrag(&e);
  }
  void Release(engine::Vector2 at) {
    engine::PointerEventData e = Event(at);
    game_->OnPointerUpOrExit(&e);
  }
  // A press at `from` and a drag `length` units away at `degrees` from
  // straight up (right positive).
  void Swipe(engine::Vector2 from, float degrees, float length) {
    const float rad = degrees * 3.14159265f / 180.0f;
    Press(from);
    DragTo({from.x + length * std::sin(rad), from.y + length * std::cos(rad)});
  }

  bool ArrowShown() const { return game_->tfRotate->GetGameObject()->IsActiveSelf(); }
  // The arrow's yaw in degrees, -180..180.
  float ArrowYaw() const { return std::remainder(game_->tfRotate->GetLocalEulerAngles().y, 360.0f); }

  std::unique_ptr<engine::World> world_;
  Game* game_ = nullptr;
  ScoreRecorder* recorder_ = nullptr;
  std::vector<UIFeedbackType> pulses;

 private:
  testsupport::TempFolder data_{"dw-review"};
  testsupport::StateGuard guard_;  // after the folder it points at
};

}  // namespace reviewtest
