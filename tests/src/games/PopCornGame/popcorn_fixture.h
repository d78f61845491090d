#pragma once
// What the popcorn tests share: the packaged assets with the packaged sound
// system and (unless asked otherwise) the packaged view stack in a fresh
// world, a fresh data folder, shipped levels loaded and begun, and marker
// lines fed by name as their triggers would.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/core/core.h"
#include "platform/fs/fs.h"
#include "platform/log/log.h"
#include "src/audio/audio.h"
#include "src/games/PopCornGame/PopCornGame.h"
#include "src/ui/viewstack/viewstack.h"
#include "tests/support/support.h"

namespace popcorntest {

using PopCornGame::Game;
using PopCornGame::HUD;
using PopCornGame::LineItem;
using PopCornGame::PopCornItem;

constexpr double DT = 0.02;

class PopCornTest : public ::testing::Test {
 protected:
  PopCornTest() {
    guard_.UseDataFolder(data_.Path());
    guard_.UseAssetRoot(platform::fs::AssetsPath());
  }
  ~PopCornTest() override { world_.reset(); }

  // A fresh world with the sound system and, with `viewStack`, the packaged
  // UIManager; nothing loaded yet.
  void NewWorld(uint64_t seed = 3, bool viewStack = true) {
    game_ = nullptr;
    world_.reset();
    world_ = std::make_unique<engine::World>(engine::WorldOptions{.simulatedRealTime = true, .seed = seed});
    if (engine::Prefab* sounds = engine::Resources::LoadPrefab("Audio/SoundSystem")) engine::Instantiate(sounds);
    if (viewStack)
      if (engine::Prefab* manager = engine::Resources::LoadPrefab("UI/UIManager")) engine::Instantiate(manager);
  }
  // A shipped level in the current world, through its first frame, not begun.
  Game* LoadScene(const std::string& level) {
    engine::Scene* scene = engine::SceneManager::LoadScene(level, engine::LoadSceneMode::Additive);
    if (!scene) return nullptr;
    world_->Step(DT);
    game_ = nullptr;
    for (Game* game : engine::FindObjectsOfType<Game>())
      if (game->GetGameObject()->GetScene() == scene) game_ = game;
    return game_;
  }
  // A shipped level in a fresh world, begun, run until its HUD is there.
  Game* Load(const std::string& level, uint64_t seed = 3, bool viewStack = true) {
    NewWorld(seed, viewStack);
    if (!LoadScene(level)) return nullptr;
    game_->BeginGame(false);
    if (!RunUntil([this] { return game_->hud.Get() != nullptr; }, 2)) return nullptr;
    return game_;
  }

  void Run(double seconds, double dt = DT) {
    for (double t = 0; t < seconds - 1e-9; t += dt) world_->Step(dt);
  }
  bool RunUntil(const std::function<bool()>& done, double seconds) {
    for (double t = 0; t < seconds; t += DT) {
      if (done()) return true;
      world_->Step(DT);
    }
    return done();
  }

  LineItem* Line(size_t i) const { return game_->listLine.at(i).Get(); }
  void LightAll(const std::string& name = "Test piece") {
    for (size_t i = 0; i < game_->listLine.size(); ++i) Line(i)->Enter(name);
  }
  // The state the HUD's countdown animator shows after the next frame.
  std::string HudState() {
    world_->Step(DT);
    HUD* hud = game_->hud.Get();
    return hud && hud->_anim ? hud->_anim->GetCurrentStateName() : "no HUD";
  }
  size_t ForegroundViews() const {
    UIManager* manager = UIManager::Instance();
    return manager ? manager->GetStack(UILayer::FOREGROUND).size() : 0;
  }

  std::unique_ptr<engine::World> world_;
  Game* game_ = nullptr;

 private:
  testsupport::TempFolder data_{"dw-popcorn"};
  testsupport::StateGuard guard_;  // after the folder it points at
};

}  // namespace popcorntest
