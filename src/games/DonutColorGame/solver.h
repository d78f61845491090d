#pragma once
// The donut-colour game's solver. Include DonutColorGame.h, not this file.

#include <optional>

#include "engine/core/core.h"
#include "src/games/DonutColorGame/game.h"
#include "src/games/framework/framework.h"

namespace DonutColorGame {

// Plays a level as a person would: reads the pegs it sees, searches a
// shortest winning sequence breadth-first (FindWinningMoves) and plays each
// move as two taps, the first on the peg to lift from, the second on the peg
// to drop on, through injected pointer input. Each tap lands where the
// camera sees that peg's collider first, so pegs behind pegs are hit too.
// A tap that lifts nothing is tried again a moment later, as a player taps
// again when a dialog was in the way. Before every move it compares the
// pegs with the plan and searches again when they differ. A level without a winning sequence logs one line and is
// not played. Registered as the solver of the "DonutColor" levels.
class Solver : public BaseGame::SolverFor<Game> {
 public:
  // Taps not taken (the level's intro dialog may still cover the pegs), and
  // how long the solver waits before it taps again.
  int tapTries = 40;
  float retryWait = 0.25f;

 protected:
  engine::Routine Play(Game& game) override;

 private:
  engine::Routine TapPeg(Game& game, int index);
};

// The screen point whose ray meets the peg's own collider before anything
// else, searched from the middle of its column outwards; nullopt when no
// such point was found (no main camera, or the peg is hidden). Costs a ray
// query per height tried.
std::optional<engine::Vector2> PegScreenPoint(const BobItem& bob);

}  // namespace DonutColorGame
