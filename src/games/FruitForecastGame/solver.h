#pragma once
// The fruit-forecast game's solver. Include FruitForecastGame.h, not this file.

#include <vector>

#include "engine/core/core.h"
#include "src/games/FruitForecastGame/game.h"
#include "src/games/framework/framework.h"

namespace FruitForcecastGame {

// Plays through pointer input only: presses on the drag surface once and
// keeps the finger down, then every frame reads the falling items (where
// they are, how fast they fall) and plans the basket's path over the next
// seconds so that it sits under the fruit as each one reaches the rim and
// never under a dropping while it passes the basket, moving the finger at
// most maxSpeed. Registered for levels "FruitForecast_<n>".
class Solver : public BaseGame::SolverFor<Game> {
 public:
  // Fastest finger travel, world units per second, as a quick player's.
  float maxSpeed = 4.5f;

  // What the planner knows of one item: where it is across, and the
  // seconds from now between which it passes the basket's catch opening
  // (enter) and its bottom (leave).
  struct Fall {
    float x = 0;
    float radius = 0;
    float enter = 0;
    float leave = 0;
    bool poop = false;
  };
  // The basket as the planner sees it: its x range, the half width of the
  // catch opening, and the heights of the opening and of the basket's bottom.
  struct Basket {
    float minX = -1, maxX = 1;
    float halfOpening = 0.3f;
    float top = 0, bottom = 0;
  };

  // The basket x to head for now, from `x`: the first move of the path over
  // the next PLAN_SECONDS that catches the most fruit and no dropping.
  // Costs about 40 time slots x 61 places x the reachable places per slot.
  static float Plan(const Basket& basket, float x, const std::vector<Fall>& falls, float maxSpeed);
  // When an item at height y falling at vy, with `drag`, under `gravity`
  // (negative), reaches `height`; -1 when not within `horizon` seconds.
  static float TimeToHeight(float y, float vy, float drag, float gravity, float height, float horizon);

  static constexpr float PLAN_SECONDS = 2.0f;
  // How long a plan is followed before it is made again (about a person's
  // reaction time), unless the falling items change first.
  static constexpr float REPLAN_SECONDS = 0.1f;
  static constexpr float SLOT = 0.05f;

 protected:
  engine::Routine Play(Game& game) override;

 private:
  static bool ReadBasket(const Game& game, Basket& basket);
  static std::vector<Fall> ReadFalls(const Game& game, const Basket& basket);
};

}  // namespace FruitForcecastGame
