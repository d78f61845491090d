#pragma once
// What a mini-game's tests over its shipped levels share: a fresh data folder
// and the packaged assets (put back after the test), a fresh world of fixed
// 20 ms frames with the packaged sound system, a shipped level loaded into it
// through its first frame, and the frame loops. A game's fixture derives from
// it and adds how it finds and begins its game. Not part of support.h: only
// the game tests need the engine's scenes.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/core.h"
#include "tests/support/state_guard.h"
#include "tests/support/temp_folder.h"

namespace testsupport {

class LevelWorldTest : public ::testing::Test {
 public:
  static constexpr double DT = 0.02;

 protected:
  // `folderName` names the temporary data folder.
  explicit LevelWorldTest(const std::string& folderName);
  ~LevelWorldTest() override;

  // A fresh world seeded with `seed`, holding the packaged sound system.
  void NewWorld(uint64_t seed);
  // NewWorld, then the shipped level added and stepped through one frame;
  // false when the level does not load.
  bool LoadLevel(const std::string& level, uint64_t seed);

  void Frames(int n);
  // Steps until `done` holds or `seconds` have passed; the last reading of done.
  bool RunUntil(const std::function<bool()>& done, double seconds);

  std::unique_ptr<engine::World> world_;

 private:
  TempFolder data_;
  StateGuard guard_;  // after the folder it points at
};

}  // namespace testsupport
