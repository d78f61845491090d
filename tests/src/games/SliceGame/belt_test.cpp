// The belt: its travel, the first row and the spawns after it, the world
// gravity of a run, and the end of the belt that clears what passed uncut.

#include <cmath>

#include "tests/src/games/SliceGame/slice_fixture.h"

namespace slicetest {
namespace {

using SliceGame::FoodItem;
using SliceGame::FoodLength;
using SliceGame::Game;

TEST_F(SliceLevel, BeltTravelsAtItsSpeedAndSpawnsTheFirstRowAfterHalfASecond) {
  ASSERT_TRUE(Load("Slice_3"));  // speed 10, nextPos 5: the defaults
  ASSERT_FLOAT_EQ(game_->speed, 10.0f);
  ASSERT_FLOAT_EQ(game_->nextPos, 5.0f);
  game_->BeginGame(false);
  Run(0.48);
  EXPECT_TRUE(game_->GetFoods().empty()) << "nothing spawns before the belt has travelled nextPos";
  EXPECT_NEAR(game_->movingDistance, -4.8f, 1e-3f);
  EXPECT_NEAR(game_->tfFoods->GetLocalPosition().z, game_->movingDistance, 1e-5f);
  Run(0.06);
  const std::vector<FoodItem*> foods = game_->GetFoods();
  ASSERT_EQ(foods.size(), 5u) << "the first row of four, then one food ahead";
  EXPECT_FALSE(game_->isFirstTime);
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(foods[static_cast<size_t>(i)]->GetTransform()->GetLocalPosition().z, Game::FIRST_ROW[i]);
  // The fifth food's near end sits startPos ahead of the belt's origin,
  // whatever the belt has travelled.
  const FoodItem* ahead = foods[4];
  const float length = ahead->GetComponent<FoodLength>()->lenght;
  const engine::Transform* origin = game_->tfFoods->GetParent();
  const float nearEnd = ahead->GetTransform()->GetPosition().z - length / 2 - origin->GetPosition().z;
  EXPECT_NEAR(nearEnd, game_->startPos, 0.25f);
  EXPECT_GE(game_->nextPos, Game::GAP_MIN + length - 0.25f);
  EXPECT_LE(game_->nextPos, Game::GAP_MAX + length);
}

TEST_F(SliceLevel, ConsecutiveFoodsKeepAGapOfOneToThreeUnits) {
  ASSERT_TRUE(Load("Slice_3", 4));
  game_->BeginGame(false);
  Run(12.0);
  std::vector<FoodItem*> foods = game_->GetFoods();
  ASSERT_GT(foods.size(), 12u);
  // After the first row, each food starts behind the previous one's far end.
  int checked = 0;
  for (size_t i = 5; i < foods.size(); ++i) {
    const auto ends = [](const FoodItem* f) {
      const float z = f->GetTransform()->GetLocalPosition().z, half = f->GetComponent<FoodLength>()->lenght / 2;
      return std::pair<float, float>{z - half, z + half};
    };
    const float gap = ends(foods[i]).first - ends(foods[i - 1]).second;
    EXPECT_GE(gap, Game::GAP_MIN - 1e-3f) << i;
    EXPECT_LE(gap, Game::GAP_MAX + game_->speed * static_cast<float>(DT) + 1e-3f) << i;
    ++checked;
  }
  EXPECT_GT(checked, 5);
}

TEST_F(SliceLevel, GravityIsTheGamesWhileItRunsAndComesBackAtTheEnd) {
  ASSERT_TRUE(Load("Slice_1"));
  const engine::Vector3 before = engine::Physics::GetGravity();
  game_->BeginGame(false);
  EXPECT_EQ(engine::Physics::GetGravity(), engine::Vector3(0, -5, 0));
  EXPECT_EQ(game_->oldPhysics, before);
  game_->EndGame(false);
  EXPECT_EQ(engine::Physics::GetGravity(), before);
}

TEST_F(SliceLevel, TheBeltStandsStillOnceTheLevelHasEnded) {
  ASSERT_TRUE(Begin());
  Run(0.2);
  game_->OnLose();
  const float stopped = game_->movingDistance;
  Run(0.5);
  EXPECT_FLOAT_EQ(game_->movingDistance, stopped);
  EXPECT_FALSE(game_->HasEnd()) << "the loss waits 1.5 s";
  Run(1.1);
  EXPECT_TRUE(game_->HasLost());
}

TEST_F(SliceLevel, FoodsThatPassTheKnifeUncutAreClearedAtTheEndOfTheBelt) {
  ASSERT_TRUE(Begin());
  FoodItem* carrot = Place("Carrot", 3.0f);
  FoodItem* can = Place("TinCan", 6.0f);
  const engine::Ref<FoodItem> carrotRef(carrot), canRef(can);
  std::vector<engine::Ref<engine::GameObject>> pieces;
  for (engine::GameObject* p : Tagged(carrot, SliceGame::SLICE_TAG)) pieces.emplace_back(p);
  ASSERT_EQ(pieces.size(), 6u);
  // Speed 6: the can's far end reaches the end volume within 4 s.
  Run(4.0);
  for (const auto& p : pieces) EXPECT_FALSE(p) << "an uncut piece is destroyed at the end of the belt";
  EXPECT_FALSE(carrotRef) << "an emptied food leaves play";
  EXPECT_FALSE(canRef) << "so does an obstacle's";
  EXPECT_TRUE(game_->GetFoods().empty());
  EXPECT_EQ(game_->GetScore(), 0);
  EXPECT_FALSE(game_->HasEnd());
}

}  // namespace
}  // namespace slicetest
