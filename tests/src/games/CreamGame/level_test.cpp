// The shipped cream levels, loaded from the packaged assets with the
// packaged sound system and played headless through injected pointer input
// by the registered solver, with every seed the autoplay checks use.

#include "engine/input/input.h"
#include "engine/render/render.h"
#include "tests/src/games/CreamGame/cream_fixture.h"

namespace creamtest {
namespace {

TEST_F(CreamTest, EveryShippedLevelIsWonByItsSolverWithAFullGrade) {
  const std::vector<std::string> levels = BaseGame::LevelsOf("Cream");
  ASSERT_GE(levels.size(), 3u);
  for (const std::string& level : levels) {
    for (uint64_t seed = 1; seed <= 5; ++seed) {
      SCOPED_TRACE(level + " seed " + std::to_string(seed));
      platform::log::Capture log;
      ASSERT_NE(Load(level, seed), nullptr);
      ASSERT_NE(engine::Camera::Main(), nullptr);
      EXPECT_NE(engine::Camera::Main()->GetComponent<engine::PhysicsRaycaster>(), nullptr);
      EXPECT_NE(engine::RenderSystem::Current().MainLight(), nullptr);
      EXPECT_GE(game_->Buttons().size(), game_->_listPercent.empty() ? 1u : 2u);
      engine::GameObject* bot = engine::GameObject::Create("Bot", game_->GetTransform());
      BaseGame::Solver* solver = BaseGame::CreateSolver(level, *bot);
      ASSERT_NE(solver, nullptr);
      solver->Begin(game_);
      RunUntil([&] { return game_->HasEnd(); }, 180);
      EXPECT_TRUE(game_->HasWon());
      EXPECT_EQ(game_->grade, 100);
      EXPECT_EQ(game_->_listCreamColor.size(), game_->_listPosition.size());
      EXPECT_EQ(PercentText(), "100%");
      EXPECT_TRUE(game_->objConfesti->IsActiveInHierarchy());
      EXPECT_TRUE(log.AtLeast(platform::log::Level::Warning).empty())
          << ::testing::PrintToString(log.AtLeast(platform::log::Level::Warning));
    }
  }
}

}  // namespace
}  // namespace creamtest
