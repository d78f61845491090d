// The shipped catch-them levels, loaded from the packaged assets with the
// packaged sound system and played headless through injected pointer input
// by the registered solver, with every seed the autoplay checks use: every
// good item ends on the stack, every harmful one on the floor.

#include "engine/render/render.h"
#include "tests/src/games/CatchThemGame/catchthem_fixture.h"

namespace catchthemtest {
namespace {

TEST_F(CatchThemTest, EveryShippedLevelIsWonByItsSolverWithEverySeed) {
  const std::vector<std::string> levels = BaseGame::LevelsOf("CatchThem");
  ASSERT_GE(levels.size(), 3u);
  for (const std::string& level : levels) {
    for (uint64_t seed = 1; seed <= 5; ++seed) {
      SCOPED_TRACE(level + " seed " + std::to_string(seed));
      platform::log::Capture log;
      ASSERT_NE(Load(level, false, seed), nullptr);
      ASSERT_NE(engine::Camera::Main(), nullptr);
      EXPECT_NE(engine::RenderSystem::Current().MainLight(), nullptr);
      size_t good = 0, harmful = 0;
      engine::GameObject* bot = engine::GameObject::Create("Bot", game_->GetTransform());
      BaseGame::Solver* solver = BaseGame::CreateSolver(level, *bot);
      ASSERT_NE(solver, nullptr);
      solver->Begin(game_);
      size_t spawned = 0;
      const StackItem* last = nullptr;
      RunUntil([&] {
        const StackItem* now = game_->stackItem.Get();
        if (now && now != last) {
          ++spawned;
          (now->isHarmful ? harmful : good) += 1;
        }
        last = now;
        return game_->HasEnd();
      }, 180);
      EXPECT_TRUE(game_->HasWon());
      EXPECT_EQ(spawned, game_->dropItems.size()) << "no item was missed and dropped again";
      EXPECT_EQ(game_->stack->items.size(), 1 + good) << "every good item is on the stack";
      EXPECT_GE(harmful, 1u) << "every level mixes in harmful items";
      EXPECT_EQ(game_->DealtItems(), static_cast<int>(game_->dropItems.size()));
      EXPECT_TRUE(game_->objConfesti->IsActiveInHierarchy());
      EXPECT_TRUE(log.AtLeast(platform::log::Level::Warning).empty())
          << ::testing::PrintToString(log.AtLeast(platform::log::Level::Warning));
    }
  }
}

}  // namespace
}  // namespace catchthemtest
