#pragma once
// The shake-down game's solver. Include ShakeDownGame.h, not this file.

#include <vector>

#include "engine/core/core.h"
#include "src/games/ShakeDownGame/game.h"
#include "src/games/framework/framework.h"

namespace ShakeDownGame {

// Plays through pointer input only, as rounds of pouring: it reads where the
// candies still in the jar lie in the jar's own frame and picks the side to
// pour towards (away from the candies' middle, so candies caught under a
// ledge slide out from under it first; turned a quarter round after a round
// that scored nothing), presses on the drag surface, drags along the world
// direction that tips the mouth that way, holding at each of pourAngles
// degrees of lean while candies run out, rocks back and forth at the
// deepest, then jiggles the jar sideways, lets go
// and waits for it to swing upright. Registered for levels "ShakeDown_<n>".
class Solver : public BaseGame::SolverFor<Game> {
 public:
  // Degrees of lean a round pours at, one hold each: tipped past its side,
  // then over the top so candies on a shoulder slide to the neck.
  std::vector<float> pourAngles{140, 215};
  float holdSeconds = 2.5f;    // longest hold while candies run out
  float dragStep = 0.01f;      // world units the finger moves a frame
  int rocks = 2;               // rocks back and forth at the deepest lean
  int rockFrames = 40;         // frames of each half rock
  int jiggleFrames = 8;        // frames of each sideways jiggle

  // The world direction (x, z of a unit vector) the jar's mouth should lean
  // towards this round; `round` counts rounds that scored nothing. Costs a
  // pass over the game's items.
  static engine::Vector2 PourDirection(const Game& game, int round);

 protected:
  engine::Routine Play(Game& game) override;

 private:
  engine::Routine Pour(engine::Ref<Game> game, engine::Vector2 mouth);

  bool landed_ = false;  // the last round's press reached the jar
};

}  // namespace ShakeDownGame
