/*
 * Holds the solver's basket planner to a slow reference planner that must return exactly the same
 * float. The reference turns the falling items into a reward for each time slot and track cell,
 * then works back from the last slot to find the best first move. The test draws 3000 baskets,
 * item lists, positions and speeds from one seeded generator and gives each case to both planners.
 * Since the results are compared without a tolerance, the order of the float operations and the
 * tie rule count as much as the formulas.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "src/games/FruitForecastGame/FruitForecastGame.h"

namespace {

using FruitForcecastGame::Solver;

// The planner written the plain way: every slot, every cell, every move tried
// from left to right, a tie going to the shorter move. The solver's decisions
// must stay exactly these, however it gets to them.
float PlainPlan(const Solver::Basket& basket, float x, const std::vector<Solver::Fall>& falls, float maxSpeed) {
  // These weights and margins have to agree with the solver's own; a change on one side alone can
  // make the plans differ.
  constexpr float CELL = 0.04f, FRUIT_GAIN = 1.0f, POOP_COST = 6.0f, MOVE_COST = 0.002f;
  constexpr float FRUIT_MARGIN = 0.04f, POOP_MARGIN = 0.16f;
  const float SLOT = Solver::SLOT, PLAN_SECONDS = Solver::PLAN_SECONDS;
  // Cells are grid points, so there is one more than there are intervals: a track from -1 to 1 has
  // 50 intervals and 51 cells.
  const int cells = std::max(1, static_cast<int>(std::lround((basket.maxX - basket.minX) / CELL))) + 1;
  const int slots = static_cast<int>(std::lround(PLAN_SECONDS / SLOT));
  // Rounded down so that a move never asks for more than the speed allows, but at least one cell,
  // or a slow basket could not move at all.
  const int reach = std::max(1, static_cast<int>(std::floor(maxSpeed * SLOT / CELL)));
  auto at = [&](int cell) { return basket.minX + CELL * static_cast<float>(cell); };
  std::vector<float> reward(static_cast<size_t>(slots * cells), 0.0f);
  for (const Solver::Fall& f : falls) {
    if (f.poop) {
      // The time over the basket is widened to whole slots, with one more in front, and cut to the
      // plan. An item beyond the plan leaves from above to, and the loop does nothing.
      const int from = std::max(0, static_cast<int>(std::floor(f.enter / SLOT)) - 1);
      const int to = std::min(slots - 1, static_cast<int>(std::ceil(f.leave / SLOT)));
      // With a half opening of 0.3 and a radius of 0.1, each cell closer than 0.56 is charged.
      // Droppings that overlap add up their costs.
      const float danger = basket.halfOpening + f.radius + POOP_MARGIN;
      for (int s = from; s <= to; ++s)
        for (int c = 0; c < cells; ++c)
          if (std::abs(at(c) - f.x) < danger) reward[static_cast<size_t>(s * cells + c)] -= POOP_COST;
    } else {
      // A fruit pays in one slot only, the one nearest to when it enters, so waiting under it
      // earns nothing more.
      const int s = static_cast<int>(std::lround(f.enter / SLOT));
      if (s >= slots) continue;
      // The room can be negative, as in 0.15 - 0.2 - 0.04 = -0.09. The larger of it and CELL is
      // used below, so such a fruit still has cells that pay.
      const float room = basket.halfOpening - f.radius - FRUIT_MARGIN;
      const float gain = FRUIT_GAIN * (1.0f - 0.2f * f.enter / PLAN_SECONDS);
      for (int c = 0; c < cells; ++c)
        if (std::abs(at(c) - f.x) <= std::max(room, CELL)) reward[static_cast<size_t>(s * cells + c)] += gain;
    }
  }
  std::vector<float> value(static_cast<size_t>(cells), 0.0f), next(static_cast<size_t>(cells), 0.0f);
  std::vector<int> firstMove(static_cast<size_t>(cells), 0);
  // Goes backwards because each slot needs the totals of the one after it. firstMove is
  // overwritten in each pass, so at the end it holds the moves of slot 0.
  for (int s = slots - 1; s >= 0; --s) {
    for (int c = 0; c < cells; ++c) {
      float best = -std::numeric_limits<float>::infinity();
      int bestTo = c;
      for (int to = std::max(0, c - reach); to <= std::min(cells - 1, c + reach); ++to) {
        const float v = (s + 1 < slots ? value[static_cast<size_t>(to)] : 0.0f) - MOVE_COST * static_cast<float>(std::abs(to - c));
        // From cell 10 with equal totals at 8, 9 and 12, the choice goes from 8 to 9 and stays
        // there. With only 8 and 12 equal, the left one stays, since it is tried first and is not
        // further away.
        if (v > best || (v == best && std::abs(to - c) < std::abs(bestTo - c))) best = v, bestTo = to;
      }
      next[static_cast<size_t>(c)] = reward[static_cast<size_t>(s * cells + c)] + best;
      firstMove[static_cast<size_t>(c)] = bestTo;
    }
    std::swap(value, next);
  }
  const int here = std::clamp(static_cast<int>(std::lround((x - basket.minX) / CELL)), 0, cells - 1);
  return at(firstMove[static_cast<size_t>(here)]);
}

TEST(ForecastPlan, ChoosesExactlyWhatThePlainPlannerChooses) {
  std::mt19937 random(7);
  auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
  int moved = 0;
  for (int i = 0; i < 3000; ++i) {
    Solver::Basket basket;
    basket.minX = uniform(-1.6f, -0.8f);
    basket.maxX = uniform(0.8f, 1.6f);
    basket.halfOpening = uniform(0.15f, 0.5f);
    std::vector<Solver::Fall> falls(static_cast<size_t>(i % 9));  // none up to a crowd
    for (Solver::Fall& f : falls) {
      f.x = uniform(-1.8f, 1.8f);
      f.radius = uniform(0.04f, 0.2f);
      f.poop = uniform(0, 1) < 0.35f;
      // On the grid now and then, where equal values meet equal moves.
      f.enter = i % 3 == 0 ? Solver::SLOT * static_cast<float>(i % 50) : uniform(0.0f, 2.3f);
      f.leave = f.enter + uniform(0.0f, 0.9f);
    }
    // Positions up to 0.2 beyond either end exercise the clamp to the first or last cell.
    const float x = i % 5 == 0 ? basket.minX : uniform(basket.minX - 0.2f, basket.maxX + 0.2f);
    const float speed = i % 4 == 0 ? 1.0f : (i % 4 == 1 ? 9.0f : 4.5f);
    const float expected = PlainPlan(basket, x, falls, speed);
    ASSERT_EQ(Solver::Plan(basket, x, falls, speed), expected) << "case " << i;
    // On the track, rounding to the nearest cell shifts x by about 0.02 at most, so 0.05 does not
    // count a basket that merely stays.
    moved += std::abs(expected - x) > 0.05f;
  }
  EXPECT_GT(moved, 300);  // the cases make the planner move, not only stay
}

}  // namespace
