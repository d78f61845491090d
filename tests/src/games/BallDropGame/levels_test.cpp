// Every shipped level, played headless to a win by the registered solver.

#include "tests/src/games/BallDropGame/level_fixture.h"

namespace balldroptest {
namespace {

const char* const LEVELS[] = {"BallDrop_1", "BallDrop_2", "BallDrop_3"};

TEST_F(BallDropLevel, EveryLevelLoadsCleanlyAndIsFinished) {
  for (const char* level : LEVELS) {
    platform::log::Capture log;
    ASSERT_TRUE(Load(level)) << level;
    EXPECT_NE(engine::Camera::Main(), nullptr) << level;
    EXPECT_NE(engine::FindObjectOfType<engine::PhysicsRaycaster>(), nullptr) << level;
    EXPECT_TRUE(game_->objLight && game_->objLight->GetComponent<engine::Light>()) << level << " names its light";
    EXPECT_TRUE(game_->objConfesti && game_->objConfesti->GetComponent<engine::ParticleBurst>()) << level;
    EXPECT_TRUE(game_->objWall && game_->objCamera && game_->_animTutorial && game_->ScoreEvent) << level;
    EXPECT_GT(game_->CompleteScore, 0) << level;
    EXPECT_EQ(game_->LevelCount(), 7) << level;
    EXPECT_FALSE(Balls().empty()) << level << " has pre-placed balls";
    for (BallDropGame::BallItem* ball : Balls())
      EXPECT_EQ(ball->listMat.size(), game_->_listColor.size()) << level << " " << ball->GetGameObject()->GetName();
    EXPECT_TRUE(log.AtLeast(platform::log::Level::Warning).empty()) << level;
  }
}

class SolvedLevel : public BallDropLevel, public ::testing::WithParamInterface<const char*> {};

TEST_P(SolvedLevel, SolverWinsThroughPointerInput) {
  platform::log::Capture log;
  ASSERT_TRUE(Load(GetParam(), 3));
  game_->BeginGame(false);
  engine::GameObject* host = engine::GameObject::Create("Solver");
  BaseGame::Solver* solver = BaseGame::CreateSolver(GetParam(), *host);
  ASSERT_NE(solver, nullptr);
  solver->Begin(game_);
  int drops = 0;
  bool wasHeld = false;
  const bool won = RunUntil(
      [&] {
        const bool held = game_->GetCurrentBall() != nullptr;
        if (wasHeld && !held) ++drops;
        wasHeld = held;
        return game_->HasWon();
      },
      400.0);
  EXPECT_TRUE(won) << GetParam() << ": score " << game_->GetScore() << " of " << game_->CompleteScore << " after "
                   << drops << " drops";
  EXPECT_GE(game_->GetScore(), game_->CompleteScore);
  EXPECT_GT(drops, 0);
  EXPECT_TRUE(log.AtLeast(platform::log::Level::Warning).empty()) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Shipped, SolvedLevel, ::testing::ValuesIn(LEVELS));

}  // namespace
}  // namespace balldroptest
