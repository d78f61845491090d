#pragma once
// The review game's solver. Include ReviewGame.h, not this file.

#include "engine/core/core.h"
#include "src/games/ReviewGame/game.h"
#include "src/games/ReviewGame/throw_model.h"
#include "src/games/framework/framework.h"

namespace ReviewGame {

// What the solver knows of the basket: the floor's opening and the rim's
// top, world units.
struct BasketShape {
  engine::Vector3 centre{0, 0, 0};  // the floor's centre at its top
  float halfX = 0, halfZ = 0;       // the opening inside the rim
  float rimTop = 0;                 // the highest point of the rim
};

// Plays through pointer input only, by simulating candidate throws: once an
// item is loaded and no earlier throw is still in the air (the basket may
// jump when it lands), it reads the launcher, the loaded item's mass and
// size and the basket, runs the ballistic model for every aim in a sweep of
// the allowed range and keeps the one that drops a food item deepest into
// the opening (or, for a non-food item, lands farthest from the basket).
// Then it presses on the throwing surface, swipes up along that direction
// and lets go. Registered for levels "Review_<n>".
class Solver : public BaseGame::SolverFor<Game> {
 public:
  // Frames the finger takes for the swipe.
  int swipeFrames = 6;

  // The basket of the live scene: the collider whose object's name holds
  // "Basket" and its sibling colliders as the rim; false when there is none.
  static bool FindBasket(BasketShape& basket);
  // The best aim (degrees) for an item of `mass` and `radius` thrown from
  // `start`; `margin` gets how far (world units) the item's edge stays
  // inside the opening (negative: a miss). Costs about 260 simulated flights.
  static float BestAim(const ThrowModel& model, const BasketShape& basket, engine::Vector3 start, float mass,
                       float radius, bool isFood, float& margin);
  // How far inside the opening an item of `radius` passes the rim's top and
  // reaches the floor on that throw (negative: it hits the rim or misses).
  static float Margin(const ThrowModel& model, const BasketShape& basket, engine::Vector3 start, float degrees,
                      float mass, float radius);

 protected:
  engine::Routine Play(Game& game) override;
};

}  // namespace ReviewGame
