// The shipped shake-down levels, loaded from the packaged assets with the
// packaged sound system, played headless by the solver through injected
// pointer input.

#include "engine/render/render.h"
#include "tests/src/games/ShakeDownGame/shake_fixture.h"

namespace shaketest {
namespace {

std::vector<std::string> Levels() {
  return BaseGame::LevelsOf("ShakeDown");
}

// Each level gets a new world through Load, first rests untouched and is then played to the win by
// its solver. Any message of warning level or above fails the level.
TEST_F(ShakeTest, EveryShippedLevelStartsWithItsCandiesInTheJarAndIsWonByItsSolver) {
  const std::vector<std::string> levels = Levels();
  ASSERT_GE(levels.size(), 3u);
  for (const std::string& level : levels) {
    SCOPED_TRACE(level);
    platform::log::Capture log;
    ASSERT_NE(Load(level), nullptr);
    ASSERT_NE(jar_, nullptr);
    ASSERT_NE(engine::Camera::Main(), nullptr);
    EXPECT_NE(engine::Camera::Main()->GetComponent<engine::PhysicsRaycaster>(), nullptr);
    ASSERT_TRUE(game_->objConfesti);
    game_->BeginGame(false);
    EXPECT_NE(engine::RenderSystem::Current().MainLight(), nullptr);
    // With fewer candies than the score asks for, the level could not be won.
    EXPECT_GE(game_->CandiesLeft(), game_->CompleteScore);

    // Left alone, every candy settles inside the jar and nothing scores.
    Run(2);
    // The game has begun but nothing has been pressed, so a score here would mean that candies
    // spill out on their own.
    EXPECT_EQ(game_->GetScore(), 0);
    for (CandyItem* candy : engine::FindObjectsOfType<CandyItem>()) {
      // Measured in the jar's local space, so the same bounds hold wherever a level places its jar
      // and however it is turned.
      const engine::Vector3 p = jar_->GetTransform()->InverseTransformPoint(candy->GetTransform()->GetPosition());
      EXPECT_LT(std::abs(p.x), 1.5f) << candy->GetGameObject()->GetName();
      EXPECT_LT(std::abs(p.z), 1.5f) << candy->GetGameObject()->GetName();
      EXPECT_GT(p.y, -2.1f) << candy->GetGameObject()->GetName();
    }

    engine::GameObject* bot = engine::GameObject::Create("Bot", game_->GetTransform());
    BaseGame::Solver* solver = BaseGame::CreateSolver(level, *bot);
    ASSERT_NE(solver, nullptr);
    solver->Begin(game_);
    // Returns whether the end came within the limit, so a solver that gets stuck fails here and
    // does not hang the test.
    EXPECT_TRUE(RunUntil([&] { return game_->HasEnd(); }, 170));
    EXPECT_TRUE(game_->HasWon());
    EXPECT_TRUE(game_->objConfesti->IsActiveInHierarchy());
    EXPECT_TRUE(log.AtLeast(platform::log::Level::Warning).empty())
        << ::testing::PrintToString(log.AtLeast(platform::log::Level::Warning));
    // Puts back the gravity saved by BeginGame before the next level is loaded.
    game_->EndGame(false);
  }
}

}  // namespace
}  // namespace shaketest
