#pragma once
// What the hook tests share: the packaged assets with the packaged sound
// system in a fresh world of fixed 20 ms frames, a fresh data folder, shipped
// levels loaded and begun, and pointer events made by hand.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/input/input.h"
#include "platform/fs/fs.h"
#include "platform/log/log.h"
#include "src/audio/audio.h"
#include "src/games/HookGame/HookGame.h"
#include "tests/support/level_world.h"
#include "tests/support/support.h"

namespace hooktest {

using HookGame::Game;
using HookGame::Ring;

constexpr double DT = 0.02;

class HookTest : public testsupport::LevelWorldTest {
 protected:
  HookTest() : LevelWorldTest("dw-hook") {}

  // A shipped level in a fresh world, through its first frame, begun.
  Game* Load(const std::string& level, uint64_t seed = 3) {
    game_ = nullptr;
    if (!LoadLevel(level, seed)) return nullptr;
    game_ = engine::FindObjectOfType<Game>();
    if (game_) game_->BeginGame(false);
    return game_;
  }

  // The shipped stage in a fresh world with a track of the test's own:
  // `segments` as the level would write them, and targetRingCount.
  Game* Make(const engine::Json& segments, int target) {
    game_ = nullptr;
    world_.reset();
    world_ = std::make_unique<engine::World>(engine::WorldOptions{.simulatedRealTime = true, .seed = 1});
    std::ifstream in(platform::fs::AssetsPath() + "/resources/HookGame/Stage.json");
    engine::Json stage = engine::Json::parse(in);
    for (engine::Json& child : stage["children"])
      if (child["name"] == "Game") {
        child["components"][0]["segments"] = segments;
        child["components"][0]["targetRingCount"] = target;
      }
    prefab_ = engine::content::ParsePrefab(stage.dump(), "hook_test");
    if (!prefab_) return nullptr;
    engine::Instantiate(prefab_.get());
    world_->Step(DT);
    game_ = engine::FindObjectOfType<Game>();
    if (game_) game_->BeginGame(false);
    return game_;
  }
  // A straight track of `length` with rings at `distances` from its start.
  static engine::Json Straight(float length, const std::vector<float>& distances) {
    engine::Json rings = engine::Json::array();
    for (float d : distances) rings.push_back({{"distance", d}});
    return engine::Json::array({{{"segment", "HookGame/Pieces/Straight"}, {"paramValue", length}, {"ringData", rings}}});
  }

  void Run(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += DT) world_->Step(DT);
  }

  // A pointer event at the finger angle `angle` (radians) about the track's
  // centre, `onZone` saying whether the raycast meets the touch zone.
  engine::PointerEventData At(float angle, bool onZone = true) const {
    engine::PointerEventData e;
    e.pointerId = 0;
    const engine::Vector3 p{game_->centerPosition.x + 2.0f * std::cos(angle),
                            game_->centerPosition.y + 2.0f * std::sin(angle), -1.5f};
    e.pointerPressRaycast.worldPosition = p;
    e.pointerCurrentRaycast.worldPosition = p;
    if (onZone) {
      e.pointerPressRaycast.gameObject = game_->touchZone.Get();
      e.pointerCurrentRaycast.gameObject = game_->touchZone.Get();
    }
    return e;
  }

  Game* game_ = nullptr;
  std::unique_ptr<engine::Prefab> prefab_;

};

}  // namespace hooktest
