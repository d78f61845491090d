// Every shipped ball-drop level holds what a finished level shows. Winning
// each one with its solver is the shipped-level test's job (tests/e2e/levels).

#include "tests/src/games/BallDropGame/level_fixture.h"
#include <filesystem>

namespace balldroptest {
namespace {

// The shipped ball-drop levels, from the build's scene list.
std::vector<std::string> Levels() {
  return BaseGame::LevelsOf("BallDrop");
}

TEST_F(BallDropLevel, EveryLevelLoadsCleanlyAndIsFinished) {
  const std::vector<std::string> levels = Levels();
  ASSERT_FALSE(levels.empty()) << "no ball-drop level ships";
  for (const std::string& level : levels) {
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


}  // namespace
}  // namespace balldroptest
