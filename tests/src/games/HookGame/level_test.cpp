// The shipped hook levels, loaded from the packaged assets and played
// headless through injected pointer input by the registered solver, with
// every seed the autoplay checks use.

#include "engine/render/render.h"
#include "tests/src/games/HookGame/hook_fixture.h"

namespace hooktest {
namespace {

TEST_F(HookTest, EveryShippedLevelIsWonByItsSolverWithEverySeed) {
  const std::vector<std::string> levels = BaseGame::LevelsOf("Hook");
  ASSERT_GE(levels.size(), 3u);
  for (const std::string& level : levels) {
    for (uint64_t seed = 1; seed <= 5; ++seed) {
      SCOPED_TRACE(level + " seed " + std::to_string(seed));
      platform::log::Capture log;
      ASSERT_NE(Load(level, seed), nullptr);
      EXPECT_NE(engine::RenderSystem::Current().MainLight(), nullptr);
      ASSERT_GE(game_->ringCount, 3);
      engine::GameObject* bot = engine::GameObject::Create("Bot", game_->GetTransform());
      BaseGame::Solver* solver = BaseGame::CreateSolver(level, *bot);
      ASSERT_NE(solver, nullptr);
      solver->Begin(game_);
      float turned = 0;
      RunUntil([&] {
        turned = std::max(turned, std::fabs(game_->curRailAngle));
        return game_->HasEnd();
      }, 180);
      EXPECT_TRUE(game_->HasWon()) << game_->ringEndCount << " scored, " << game_->ringEndFailCount << " lost";
      EXPECT_GT(turned, 0.3f) << "the solver turns the track";
      EXPECT_TRUE(game_->objConfesti->IsActiveInHierarchy());
      EXPECT_TRUE(log.AtLeast(platform::log::Level::Warning).empty())
          << ::testing::PrintToString(log.AtLeast(platform::log::Level::Warning));
    }
  }
}

}  // namespace
}  // namespace hooktest
