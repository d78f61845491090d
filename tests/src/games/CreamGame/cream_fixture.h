#pragma once
// What the cream tests share: the packaged assets with the packaged sound
// system in a fresh world of fixed 20 ms frames, a fresh data folder, shipped
// levels loaded and begun, and the flavour buttons pressed and released the
// way their EventTrigger calls them.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "platform/fs/fs.h"
#include "platform/log/log.h"
#include "src/audio/audio.h"
#include "src/games/CreamGame/CreamGame.h"
#include "tests/support/level_world.h"
#include "tests/support/support.h"

namespace creamtest {

using CreamGame::ButtomItem;
using CreamGame::CreamDisplay;
using CreamGame::CreamLevelData;
using CreamGame::Game;

constexpr double DT = 0.02;

class CreamTest : public testsupport::LevelWorldTest {
 protected:
  CreamTest() : LevelWorldTest("dw-cream") {}

  // A shipped level in a fresh world, through its first frame, begun.
  Game* Load(const std::string& level, uint64_t seed = 3) {
    game_ = nullptr;
    if (!LoadLevel(level, seed)) return nullptr;
    game_ = engine::FindObjectOfType<Game>();
    if (game_) game_->BeginGame(false);
    return game_;
  }


  ButtomItem* Button(int id) const { return game_->ButtonOf(id); }
  void Press(int id) {
    ButtomItem* b = Button(id);
    ASSERT_NE(b, nullptr) << "no button " << id;
    b->OnTouch();
  }
  void Release(int id) {
    ButtomItem* b = Button(id);
    ASSERT_NE(b, nullptr) << "no button " << id;
    b->OnOut();
  }
  std::string PercentText() const { return game_->lPercent ? game_->lPercent->text : std::string("<none>"); }

  Game* game_ = nullptr;
};

}  // namespace creamtest
