// Every shipped level loads cleanly and is won headless by the registered
// solver through pointer input, with several seeds.

#include "tests/src/games/SliceGame/slice_fixture.h"

namespace slicetest {
namespace {

const char* const LEVELS[] = {"Slice_1", "Slice_2", "Slice_3"};

TEST_F(SliceLevel, EveryLevelLoadsCleanlyAndIsFinished) {
  for (const char* level : LEVELS) {
    // Opened before Load and renewed for each level, so the final check sees warnings logged while
    // this level loads and none from the one before.
    platform::log::Capture log;
    ASSERT_TRUE(Load(level)) << level;
    EXPECT_NE(engine::Camera::Main(), nullptr) << level;
    EXPECT_TRUE(game_->objLight && game_->objLight->GetComponent<engine::Light>()) << level;
    EXPECT_TRUE(game_->objConfesti && game_->objConfesti->GetComponent<engine::ParticleBurst>()) << level;
    EXPECT_TRUE(game_->ScoreEvent && game_->tfFoods) << level;
    EXPECT_TRUE(knife_->_anim && knife_->_bobAnim && knife_->cameraShake && knife_->tfDrop) << level;
    EXPECT_GT(game_->CompleteScore, 0) << level;
    // Templates are inspected as prefab data without being spawned; the obstacle count runs over
    // all of a level's templates, so one tagged direct child among them is enough.
    int obstacles = 0;
    for (const auto& food : game_->foodTemplates) {
      ASSERT_TRUE(food) << level;
      bool hasLength = false;
      for (const auto& c : food->root.components) hasLength |= c.type->name == "SliceGame.FoodLength";
      EXPECT_TRUE(hasLength) << level << " " << food->GetPath();
      for (const auto& piece : food->root.children) obstacles += piece.tag == SliceGame::OBSTACLE_TAG ? 1 : 0;
    }
    EXPECT_GT(obstacles, 0) << level << " has obstacles";
    EXPECT_TRUE(log.AtLeast(platform::log::Level::Warning).empty()) << level;
  }
}

// Inside the fixture's tests the name Run means SliceLevel::Run, the stepping method, which hides
// this struct.
struct Run {
  const char* level;
  uint64_t seed;
};
class SolvedLevel : public SliceLevel, public ::testing::WithParamInterface<Run> {};

TEST_P(SolvedLevel, SolverWinsThroughPointerInput) {
  platform::log::Capture log;
  ASSERT_TRUE(Load(GetParam().level, GetParam().seed));
  // Begun directly rather than through the fixture's Begin(), which would stop the belt's spawning
  // and replace the level's own score target.
  game_->BeginGame(false);
  engine::GameObject* host = engine::GameObject::Create("Solver");
  BaseGame::Solver* solver = BaseGame::CreateSolver(GetParam().level, *host);
  ASSERT_NE(solver, nullptr);
  solver->Begin(game_);
  int presses = 0;
  bool held = false;
  // RunUntil calls this before each 20 ms step, so a press counts only when holding follows a
  // frame without it: no, yes, yes, no, yes gives 2.
  const bool won = RunUntil(
      [&] {
        if (knife_->IsHolding() && !held) ++presses;
        held = knife_->IsHolding();
        return game_->HasEnd();
      },
      120.0);
  // HasEnd alone would also stop the run on a loss, hence the separate HasWon.
  EXPECT_TRUE(won && game_->HasWon()) << GetParam().level << " seed " << GetParam().seed << ": score "
                                      << game_->GetScore() << " of " << game_->CompleteScore;
  EXPECT_GT(presses, 1) << "timed holds, not one long press";
  EXPECT_TRUE(log.AtLeast(platform::log::Level::Warning).empty()) << GetParam().level;
}

INSTANTIATE_TEST_SUITE_P(Shipped, SolvedLevel,
                         ::testing::Values(Run{"Slice_1", 1}, Run{"Slice_1", 2}, Run{"Slice_2", 1}, Run{"Slice_2", 3},
                                           Run{"Slice_3", 1}, Run{"Slice_3", 5}),
                         [](const auto& info) {
                           // The seed keeps names unique when a level repeats, as in Slice_1_seed1
                           // and Slice_1_seed2.
                           return std::string(info.param.level) + "_seed" + std::to_string(info.param.seed);
                         });

}  // namespace
}  // namespace slicetest
