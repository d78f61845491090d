#pragma once
// What the catch-them tests share: the packaged assets with the packaged
// sound system (and, when asked, the packaged view stack) in a fresh world
// of fixed 20 ms frames, a fresh data folder, a shipped level loaded and
// begun, drop lists written by the test, falling items put where a case
// needs them, and pointer events made by hand.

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
#include "src/games/CatchThemGame/CatchThemGame.h"
#include "src/ui/viewstack/viewstack.h"
#include "tests/support/support.h"

namespace catchthemtest {

using CatchThemGame::Game;
using CatchThemGame::HUD;
using CatchThemGame::Stack;
using CatchThemGame::StackItem;
using State = CatchThemGame::Game::State;

constexpr double DT = 0.02;

class CatchThemTest : public ::testing::Test {
 protected:
  CatchThemTest() {
    guard_.UseDataFolder(data_.Path());
    guard_.UseAssetRoot(platform::fs::AssetsPath());
  }
  ~CatchThemTest() override { world_.reset(); }

  // A fresh world (with the view stack when withViews), a shipped level in
  // it through its first frame; begun unless begin is false.
  Game* Load(const std::string& level, bool withViews = false, uint64_t seed = 3, bool begin = true) {
    game_ = nullptr;
    world_.reset();
    world_ = std::make_unique<engine::World>(engine::WorldOptions{.simulatedRealTime = true, .seed = seed});
    if (engine::Prefab* sounds = engine::Resources::LoadPrefab("Audio/SoundSystem")) engine::Instantiate(sounds);
    if (withViews)
      if (engine::Prefab* ui = engine::Resources::LoadPrefab("UI/UIManager")) engine::Instantiate(ui);
    if (!engine::SceneManager::LoadScene(level, engine::LoadSceneMode::Additive)) return nullptr;
    world_->Step(DT);
    game_ = engine::FindObjectOfType<Game>();
    if (game_ && begin) game_->BeginGame(false);
    return game_;
  }

  // Replaces the level's drop list by these templates (names under
  // CatchThemGame/Items), each falling at `speed` without a swing.
  void UseDrops(const std::vector<std::string>& items, float speed = 2.0f) {
    game_->dropItems.clear();
    for (const std::string& name : items) {
      Game::DropItem entry;
      entry.item = engine::Resources::LoadPrefab("CatchThemGame/Items/" + name);
      ASSERT_NE(entry.item.Get(), nullptr) << name;
      entry.fallSpeed = speed;
      game_->dropItems.push_back(entry);
    }
    game_->CompleteScore = static_cast<int>(game_->dropItems.size());
  }

  // The first press: the first item is dropped.
  StackItem* Start() {
    Press(0.0f);
    return game_->stackItem.Get();
  }

  Stack& TheStack() { return *game_->stack.Get(); }
  StackItem& Plate() { return *game_->plate.Get(); }

  // Puts the falling item's bottom centre at (x, y) in the item root's frame.
  void Place(StackItem& item, float x, float y) { item.Move(engine::Vector2{x, y} - item.position); }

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

  // Pointer events as the drag surface hands them on, at world x.
  engine::PointerEventData Event(float x, bool hit = true) {
    engine::PointerEventData e;
    e.pointerPressRaycast.worldPosition = {x, 3.0f, 1.5f};
    if (hit) e.pointerCurrentRaycast.gameObject = game_->GetGameObject();
    e.pointerCurrentRaycast.worldPosition = hit ? engine::Vector3{x, 3.0f, 1.5f} : engine::Vector3{0, 0, 0};
    return e;
  }
  void Press(float x) {
    engine::PointerEventData e = Event(x);
    game_->OnPointerDown(&e);
  }
  void Enter(float x) {
    engine::PointerEventData e = Event(x);
    game_->OnPointerEnter(&e);
  }
  void DragTo(float x, bool hit = true) {
    engine::PointerEventData e = Event(x, hit);
    game_->OnDrag(&e);
  }
  void Leave(float x) {
    engine::PointerEventData e = Event(x);
    game_->OnPointerUpOrExit(&e);
  }

  std::unique_ptr<engine::World> world_;
  Game* game_ = nullptr;

 private:
  testsupport::TempFolder data_{"dw-catchthem"};
  testsupport::StateGuard guard_;  // after the folder it points at
};

}  // namespace catchthemtest
