#pragma once
// The pull game's solver. Include PullGame.h, not this file.

#include <string>
#include <vector>

#include "engine/core/core.h"
#include "src/games/PullGame/game.h"
#include "src/games/framework/framework.h"

namespace PullGame {

// Plays through pointer input only. Once the candies are spawned it searches
// the order of pulls: each candidate order is rehearsed headless in a
// scratch world from the level's file, with the live candies copied in
// (Rehearse), and the first winning order is played. Each pull waits until
// the level rests, presses on the stick and drags it towards +x as a player
// would. Registered for levels "Pull_<n>".
class Solver : public BaseGame::SolverFor<Game> {
 public:
  // The order planned at the start of the play, as indices into the sticks
  // in the order they joined the game (read by tests).
  std::vector<int> plan;

 protected:
  engine::Routine Play(Game& game) override;
};

}  // namespace PullGame
