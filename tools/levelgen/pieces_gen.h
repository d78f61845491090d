#pragma once
// The pieces generator: which of the tray's twelve slots start filled and
// with which pie, the piece that drops and how far a swipe must go, with
// more free slots as the target rises, and the solver's plan on the tray
// the game builds as the measure of how hard the level is. Registered for
// "Pieces".

#include <nlohmann/json.hpp>
#include <vector>

#include "src/games/PiecesGame/PiecesGame.h"
#include "tools/levelgen/levelgen.h"

namespace levelgen::pieces {

// The pie flavours of resources/PiecesGame/Pieces.
inline const std::vector<std::string> FLAVOURS = {"Cherry", "Blueberry", "Lemon"};
// The swipe lengths of the hand-made levels.
inline const std::vector<double> SWIPES = {1.0, 1.3};

struct Tray {
  // Per slot 0..11: the flavour (index into FLAVOURS) placed there, -1 free.
  std::vector<int> slots = std::vector<int>(PiecesGame::Game::SLOTS, -1);
  int dropFlavour = 0;  // the piece that hangs and drops
  double swipe = 1.0;   // drag of one slot's turn (the game's DETALMOVING)

  std::vector<int> FreeSlots() const;
};

// A tray aimed at `target` (0 gentlest, 1 hardest): 1 to 3 free slots at 0
// up to 9 to 10 at 1, spread at random; the placed pieces in one of a few
// patterns (one flavour, two alternating, runs of two, mixed). Costs O(12).
Tray RandomTray(double target, Stream& stream);

// The level's scene, like the hand-made ones: one instance of the stage
// prefab whose overrides set the piece and the swipe and put the placed
// pieces under the tray.
nlohmann::ordered_json SceneOf(const Tray& tray);

// The plan's counts as the generator writes them, and the score the curve
// orders by: it rises with the drops, the turns (longer with a longer
// swipe), the filled slots passed on the way and the choices of direction.
Rating RatingOf(const PiecesGame::Solver::Plan& plan, double swipe);

class Generator : public levelgen::Generator {
 public:
  std::string Game() const override { return "Pieces"; }
  std::optional<Candidate> Generate(Stream& stream, double target) const override;
  // The tray the game builds from the scene (its slot under the drop point,
  // its free slots and DETALMOVING in a scratch world), planned by the
  // solver (Solver::PlanFrom). The policy fills any tray with a free slot.
  levelgen::Rating Rate(const Candidate& candidate) const override;
};

}  // namespace levelgen::pieces
