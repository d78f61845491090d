// The catch-them solver's prediction: the stack offset it steers to when an
// item appears, held still from then on, is where a good item lands on the
// top and where a harmful one falls past, for swings of several widths and
// speeds.

#include <cmath>
#include <string>
#include <vector>

#include "tests/src/games/CatchThemGame/catchthem_fixture.h"

namespace catchthemtest {
namespace {

struct AimCase {
  const char* name;
  const char* item;
  float fall, range, speed;
};

TEST_F(CatchThemTest, TheSolversAimAtSpawnCatchesGoodItemsAndClearsHarmfulOnes) {
  const AimCase cases[] = {
      {"a good item without a swing", "Pancake", 2.0f, 0.0f, 0.0f},
      {"a good item on a wide slow swing", "Cheese", 2.5f, 1.2f, 0.35f},
      {"a good item on a quick swing, fast", "Tomato", 4.0f, 1.0f, 0.75f},
      {"a harmful item without a swing", "RottenApple", 2.0f, 0.0f, 0.0f},
      {"a harmful item on a wide swing", "BurntToast", 3.0f, 1.0f, 0.5f},
      {"a harmful item on a quick swing", "RottenApple", 3.6f, 0.8f, 0.7f},
  };
  for (const AimCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(Load("CatchThem_1"), nullptr);
    UseDrops({"Pancake", c.item, "Pancake"}, c.fall);
    game_->dropItems[1].slidePingPongRange = c.range;
    game_->dropItems[1].slidePingPongSpeed = c.speed;
    StackItem* first = Start();
    ASSERT_NE(first, nullptr);
    Place(*first, 0.3f, Plate().max.y - 0.01f);  // a stack that leans a little
    TheStack().CheckFallingItem(first);
    StackItem* f = game_->stackItem.Get();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(game_->itemIndex, 1);
    const float aim = CatchThemGame::Solver::Target(*game_);
    EXPECT_LE(std::abs(aim), TheStack().offsetRange);
    TheStack().Move(aim - TheStack().offsetX);
    ASSERT_TRUE(RunUntil([&] { return game_->stackItem.Get() != f || !game_->IsRunning(); }, 10));
    EXPECT_TRUE(game_->IsRunning());
    EXPECT_EQ(game_->itemIndex, 2) << "dealt with at the first try";
    EXPECT_EQ(TheStack().items.size(), f->isHarmful ? 2u : 3u);
  }
}

TEST_F(CatchThemTest, TheSolverHoldsStillWhileNothingFalls) {
  ASSERT_NE(Load("CatchThem_1"), nullptr);
  TheStack().Move(0.6f);
  EXPECT_FLOAT_EQ(CatchThemGame::Solver::Target(*game_), 0.6f) << "IDLE";
  Start();
  game_->SetState(State::LOSE);
  EXPECT_FLOAT_EQ(CatchThemGame::Solver::Target(*game_), 0.6f) << "the level is over";
}

}  // namespace
}  // namespace catchthemtest
