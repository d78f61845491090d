#pragma once
// The cream game's solver. Include CreamGame.h, not this file.

#include <vector>

#include "engine/core/core.h"
#include "src/games/CreamGame/game.h"
#include "src/games/framework/framework.h"

namespace CreamGame {

// Plays through pointer input only, as a steering policy on the live scene:
// from the spiral's slot count and the target pattern it knows which
// flavour every slot should get; it holds that flavour's button, and as soon
// as the slot about to be filled belongs to the next band it lets go and
// presses the next flavour. The dollop clock only runs while a button is
// held, so the switch costs no slot. Once the cone is full it keeps holding
// until the grading starts, then lets go. Registered for levels
// "Cream_<n>".
class Solver : public BaseGame::SolverFor<Game> {
 public:
  // The flavour to pour at slot `index` of `total`: the band's flavour, or
  // for slots past the last band (which no band grades) the last band's,
  // so the pour need not switch; -1 for an empty pattern. Costs one pass
  // over the bands.
  static int PlannedFlavour(const std::vector<CreamLevelData>& pattern, int index, int total);

 protected:
  engine::Routine Play(Game& game) override;
};

}  // namespace CreamGame
