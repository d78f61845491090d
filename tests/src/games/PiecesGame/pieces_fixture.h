#pragma once
// What the pieces tests share: the packaged assets with the packaged sound
// system in a fresh world of fixed 20 ms frames, a fresh data folder, shipped
// levels loaded and begun, pointer events made by hand, and a record of the
// haptic pulses.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/input/input.h"
#include "platform/fs/fs.h"
#include "platform/log/log.h"
#include "src/audio/audio.h"
#include "src/games/PiecesGame/PiecesGame.h"
#include "tests/support/support.h"

namespace piecestest {

using PiecesGame::Game;
using PiecesGame::PieItem;

constexpr double DT = 0.02;

class PiecesTest : public ::testing::Test {
 protected:
  PiecesTest() {
    guard_.UseDataFolder(data_.Path());
    guard_.UseAssetRoot(platform::fs::AssetsPath());
    HapticFeedback::SetObserver([this](UIFeedbackType type) { pulses.push_back(type); });
  }
  ~PiecesTest() override {
    HapticFeedback::SetObserver(nullptr);
    world_.reset();
  }

  // A shipped level in a fresh world, through its first frame, begun.
  Game* Load(const std::string& level, uint64_t seed = 3) {
    game_ = nullptr;
    world_.reset();
    world_ = std::make_unique<engine::World>(engine::WorldOptions{.simulatedRealTime = true, .seed = seed});
    if (engine::Prefab* sounds = engine::Resources::LoadPrefab("Audio/SoundSystem")) engine::Instantiate(sounds);
    if (!engine::SceneManager::LoadScene(level, engine::LoadSceneMode::Additive)) return nullptr;
    world_->Step(DT);
    game_ = engine::FindObjectOfType<Game>();
    if (game_) game_->BeginGame(false);
    return game_;
  }
  // Loaded and run until the first piece hangs ready for turns.
  Game* LoadReady(const std::string& level) {
    if (!Load(level)) return nullptr;
    Run(Game::READY_TIME + 2 * DT);
    return game_->AcceptsTurns() ? game_ : nullptr;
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

  // Pointer events as the drag surface hands them on: a press at world x,
  // a drag to world x (hit says whether the raycast met anything), a release.
  engine::PointerEventData Event(float x, bool hit = true, int pointerId = 0) {
    engine::PointerEventData e;
    e.pointerId = pointerId;
    e.pointerPressRaycast.worldPosition = {x, 0.3f, 3.0f};
    if (hit) e.pointerCurrentRaycast.gameObject = game_->GetGameObject();
    e.pointerCurrentRaycast.worldPosition = {x, 0.3f, 3.0f};
    return e;
  }
  void Press(float x, int pointerId = 0) {
    engine::PointerEventData e = Event(x, true, pointerId);
    game_->OnPointerDown(&e);
  }
  void DragTo(float x, bool hit = true, int pointerId = 0) {
    engine::PointerEventData e = Event(x, hit, pointerId);
    game_->OnDrag(&e);
  }
  void Release(float x) {
    engine::PointerEventData e = Event(x);
    game_->OnPointerUp(&e);
  }

  // Degrees between the tray's local yaw and the one that puts `slot` under
  // the drop point (180 - 30 * slot), folded into 0..180.
  float TrayOffSlot(int slot) const {
    const float yaw = game_->tfRotate->GetLocalEulerAngles().y;
    return std::abs(std::remainder(yaw - (180.0f - 30.0f * static_cast<float>(slot)), 360.0f));
  }

  std::unique_ptr<engine::World> world_;
  Game* game_ = nullptr;
  std::vector<UIFeedbackType> pulses;

 private:
  testsupport::TempFolder data_{"dw-pieces"};
  testsupport::StateGuard guard_;  // after the folder it points at
};

}  // namespace piecestest
