#pragma once
// What the shake-down tests share: a fresh world of fixed 20 ms frames with
// the packaged assets and sound system and a fresh data folder, and games
// built either as a small fixture (a jar with one kinematic body and the
// candies asked for, no level around them) or from a shipped level scene.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "platform/fs/fs.h"
#include "platform/log/log.h"
#include "src/audio/audio.h"
#include "src/core/events/events.h"
#include "src/games/ShakeDownGame/ShakeDownGame.h"
#include "tests/support/level_world.h"
#include "tests/support/support.h"

namespace shaketest {

using ShakeDownGame::CandyItem;
using ShakeDownGame::Game;
using ShakeDownGame::JarItem;

constexpr double DT = 0.02;

// Records every value raised on a channel.
class ScoreRecorder : public EventReceiver<int> {
 public:
  std::vector<int> values;
  void OnEventRaised(const int& value) override { values.push_back(value); }
};

// Degrees between two rotations.
inline float AngleBetween(engine::Quaternion a, engine::Quaternion b) { return engine::math::Angle(a, b); }

class ShakeTest : public testsupport::LevelWorldTest {
 protected:
  ShakeTest() : LevelWorldTest("dw-shakedown") { NewWorld(); }

  // The shared fresh world, with this fixture's game forgotten.
  void NewWorld(uint64_t seed = 1) {
    game_ = nullptr;
    jar_ = nullptr;
    LevelWorldTest::NewWorld(seed);
  }

  // A game with a jar (a kinematic body with a floor) and one gumball per
  // position, through the start step; not begun.
  Game* Make(const std::vector<engine::Vector3>& candies = {}, int completeScore = 1) {
    engine::GameObject* root = engine::GameObject::Create("Game");
    game_ = root->AddComponent<Game>();
    game_->CompleteScore = completeScore;
    game_->ScoreEvent = engine::Resources::Load<IntEvent>("ShakeDownGame/ScoreEvent");
    engine::GameObject* jarObject = engine::GameObject::Create("Jar");
    auto* body = jarObject->AddComponent<engine::Rigidbody>();
    body->isKinematic = true;
    body->useGravity = false;
    engine::GameObject* floor = engine::GameObject::Create("Floor", jarObject->GetTransform());
    floor->GetTransform()->SetLocalPosition({0, -1, 0});
    floor->AddComponent<engine::BoxCollider>()->size = {3, 0.2f, 3};
    jar_ = jarObject->AddComponent<JarItem>();
    jar_->body = body;
    engine::Prefab* gumball = engine::Resources::LoadPrefab("ShakeDownGame/Candies/GumballCherry");
    for (engine::Vector3 at : candies) {
      engine::GameObject* candy = engine::Instantiate(gumball);
      candy->GetTransform()->SetPosition(at);
    }
    world_->Step(DT);
    return game_;
  }

  // A shipped level scene, through its first frame; not begun.
  Game* Load(const std::string& level, uint64_t seed = 1) {
    game_ = nullptr;
    jar_ = nullptr;
    if (!LoadLevel(level, seed)) return nullptr;
    game_ = engine::FindObjectOfType<Game>();
    jar_ = engine::FindObjectOfType<JarItem>();
    return game_;
  }

  // Pointer events as the drag surface hands them over: a press, a drag
  // that hits the surface (or nothing) at a world point, a release.
  void Press(engine::Vector3 at, int pointerId = 0) {
    engine::PointerEventData data;
    data.pointerId = pointerId;
    data.pointerPressRaycast.worldPosition = at;
    data.pointerPressRaycast.gameObject = jar_->GetGameObject();
    data.pointerCurrentRaycast = data.pointerPressRaycast;
    jar_->OnPointerDown(&data);
  }
  void DragTo(engine::Vector3 at, bool hits = true, int pointerId = 0) {
    engine::PointerEventData data;
    data.pointerId = pointerId;
    data.pointerCurrentRaycast.worldPosition = at;
    if (hits) data.pointerCurrentRaycast.gameObject = jar_->GetGameObject();
    jar_->OnDrag(&data);
  }
  void Release(int pointerId = 0) {
    engine::PointerEventData data;
    data.pointerId = pointerId;
    jar_->OnPointerUp(&data);
  }

  void Step() { world_->Step(DT); }
  void Run(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += DT) world_->Step(DT);
  }

  ScoreRecorder* RecordScores() {
    auto* recorder = engine::GameObject::Create("Recorder")->AddComponent<ScoreRecorder>();
    game_->ScoreEvent->RegisterListener(recorder);
    return recorder;
  }

  engine::Quaternion JarRotation() const { return jar_->body->GetRotation(); }

  Game* game_ = nullptr;
  JarItem* jar_ = nullptr;
};

}  // namespace shaketest
