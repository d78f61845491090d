#pragma once
// What the pull tests share: the packaged assets in a fresh world of fixed
// 20 ms frames, a fresh data folder, small scenes built in code from the
// packaged candy, stick and bomb templates around a game of either variant,
// pointer events made by hand, and shipped levels loaded and begun.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "platform/fs/fs.h"
#include "platform/log/log.h"
#include "src/games/PullGame/PullGame.h"
#include "tests/support/support.h"

namespace pulltest {

using PullGame::BombItem;
using PullGame::CandyBoxItem;
using PullGame::CandyItem;
using PullGame::Game;
using PullGame::GAMETYPE;
using PullGame::StickItem;

constexpr double DT = 0.02;
const engine::Color RED{0.9f, 0.2f, 0.1f, 1.0f};
const engine::Color BLUE{0.1f, 0.3f, 0.9f, 1.0f};

class PullTest : public ::testing::Test {
 protected:
  PullTest() {
    guard_.UseDataFolder(data_.Path());
    guard_.UseAssetRoot(platform::fs::AssetsPath());
    NewWorld();
  }
  ~PullTest() override { world_.reset(); }

  void NewWorld(uint64_t seed = 3) {
    game_ = nullptr;
    world_.reset();
    world_ = std::make_unique<engine::World>(engine::WorldOptions{.simulatedRealTime = true, .seed = seed});
  }

  // A begun game of the variant, with no gravity unless asked, so contacts
  // happen only where a test puts things; ready for stick input.
  Game* MakeGame(GAMETYPE type = GAMETYPE::NORMAL, int colorCombine = 1, engine::Vector3 gravity = {0, 0, 0}) {
    engine::GameObject* object = engine::GameObject::Create("Game");
    game_ = object->AddComponent<Game>();
    game_->GameType = type;
    game_->colorCombine = colorCombine;
    game_->newGravity = gravity;
    game_->CompleteScore = 99;
    world_->Step(DT);
    game_->BeginGame(false);
    game_->SetReady(true);
    return game_;
  }

  engine::GameObject* Place(const std::string& prefab, engine::Vector3 at) {
    engine::Prefab* p = engine::Resources::LoadPrefab(prefab);
    EXPECT_NE(p, nullptr) << prefab;
    if (!p) return nullptr;
    engine::GameObject* object = engine::Instantiate(p);
    object->GetTransform()->SetPosition(at);
    return object;
  }
  // A packaged candy in play at `at`; coloured with `color` (white: a random
  // material) and given `colorId` when `colored`.
  CandyItem* Candy(engine::Vector3 at, bool colored = false, int colorId = -1,
                   engine::Color color = engine::Color::White()) {
    engine::GameObject* object = Place("PullGame/Candy", at);
    CandyItem* candy = object ? object->GetComponent<CandyItem>() : nullptr;
    if (!candy) return nullptr;
    game_->AddObject(candy);
    if (colored) {
      candy->OnSetColor(color);
      candy->ColorID = colorId;
    }
    return candy;
  }
  StickItem* Stick(engine::Vector3 at) {
    engine::GameObject* object = Place("PullGame/Stick", at);
    StickItem* stick = object ? object->GetComponent<StickItem>() : nullptr;
    if (stick) game_->AddObject(stick);
    return stick;
  }
  BombItem* Bomb(engine::Vector3 at) {
    engine::GameObject* object = Place("PullGame/Bomb", at);
    BombItem* bomb = object ? object->GetComponent<BombItem>() : nullptr;
    if (bomb) game_->AddObject(bomb);
    return bomb;
  }
  // A static block named `name` (the goal is "End").
  engine::GameObject* Block(const std::string& name, engine::Vector3 at, engine::Vector3 size, bool trigger = false) {
    engine::GameObject* object = engine::GameObject::Create(name);
    object->GetTransform()->SetPosition(at);
    auto* box = object->AddComponent<engine::BoxCollider>();
    box->size = size;
    box->isTrigger = trigger;
    return object;
  }

  // A shipped level in a fresh world, through its first frame, begun.
  Game* Load(const std::string& level, uint64_t seed = 3) {
    NewWorld(seed);
    if (engine::Prefab* sounds = engine::Resources::LoadPrefab("Audio/SoundSystem")) engine::Instantiate(sounds);
    if (!engine::SceneManager::LoadScene(level, engine::LoadSceneMode::Additive)) return nullptr;
    world_->Step(DT);
    game_ = engine::FindObjectOfType<Game>();
    if (game_) game_->BeginGame(false);
    return game_;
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

  // Pointer events as the raycaster hands them to a stick: a press at world
  // x, a drag to world x (hit says whether the raycast met anything), a release.
  static engine::PointerEventData Event(engine::GameObject* over, float x, bool hit = true, int pointerId = 0) {
    engine::PointerEventData e;
    e.pointerId = pointerId;
    e.pointerPressRaycast.worldPosition = {x, 0.0f, 0.0f};
    if (hit) e.pointerCurrentRaycast.gameObject = over;
    e.pointerCurrentRaycast.worldPosition = {x, 0.0f, 0.0f};
    return e;
  }

  std::unique_ptr<engine::World> world_;
  Game* game_ = nullptr;

 private:
  testsupport::TempFolder data_{"dw-pull"};
  testsupport::StateGuard guard_;  // after the folder it points at
};

}  // namespace pulltest
