// The shipped snack levels, loaded from the packaged assets with the packaged
// sound system and played headless by their solver through injected pointer
// input, at the campaign's frame time, over many seeds: a level its solver
// wins with one seed and loses with another is a fault.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/physics/physics.h"
#include "platform/fs/fs.h"
#include "platform/log/log.h"
#include "src/games/SnackGame/SnackGame.h"
#include "tests/support/level_world.h"
#include "tests/support/support.h"

namespace {

// The campaign's frame time, not the shared world's 20 ms.
constexpr double CAMPAIGN_DT = 1.0 / 60.0;
constexpr int SEEDS = 30;

std::vector<std::string> Levels() {
  return BaseGame::LevelsOf("Snack");
}

class SnackLevels : public testsupport::LevelWorldTest {
 protected:
  SnackLevels() : LevelWorldTest("dw-snack") {}

  // A shipped level scene in a fresh world, through its first frame (of the
  // campaign's length); not begun.
  SnackGame::Game* Load(const std::string& level, uint64_t seed) {
    NewWorld(seed);
    if (!engine::SceneManager::LoadScene(level, engine::LoadSceneMode::Additive)) return nullptr;
    world_->Step(CAMPAIGN_DT);
    return engine::FindObjectOfType<SnackGame::Game>();
  }

  bool RunUntilEnd(const SnackGame::Game& game, double seconds) {
    for (double t = 0; t < seconds && !game.HasEnd(); t += CAMPAIGN_DT) world_->Step(CAMPAIGN_DT);
    return game.HasEnd();
  }
};

TEST_F(SnackLevels, EveryShippedLevelIsWonByItsSolverWithEverySeed) {
  const std::vector<std::string> levels = Levels();
  ASSERT_GE(levels.size(), 3u);
  for (const std::string& level : levels) {
    for (uint64_t seed = 1; seed <= SEEDS; ++seed) {
      SCOPED_TRACE(::testing::Message() << level << " seed " << seed);
      platform::log::Capture log;
      SnackGame::Game* game = Load(level, seed);
      ASSERT_NE(game, nullptr);
      ASSERT_NE(engine::Camera::Main(), nullptr);
      game->BeginGame(false);
      engine::GameObject* bot = engine::GameObject::Create("Bot", game->GetTransform());
      BaseGame::Solver* solver = BaseGame::CreateSolver(level, *bot);
      ASSERT_NE(solver, nullptr);
      solver->Begin(game);
      ASSERT_TRUE(RunUntilEnd(*game, 120));
      EXPECT_TRUE(game->HasWon()) << "score " << game->GetScore() << " of " << game->CompleteScore;
      EXPECT_TRUE(log.AtLeast(platform::log::Level::Warning).empty())
          << ::testing::PrintToString(log.AtLeast(platform::log::Level::Warning));
      game->EndGame(false);
    }
  }
}

}  // namespace
