/*
 * Plays the planned flips while keeping a model board, expected, in step with the game. Each round
 * waits for IDLE, compares the two boards, swipes, and applies the flip to the model once the game
 * has left IDLE. A refused flip leaves IDLE too, so it is noticed only by the next round's
 * comparison.
 */
#include "platform/log/log.h"
#include "src/games/SandwichGame/SandwichGame.h"

namespace SandwichGame {

namespace {
bool WaitsForSwipe(const Game& game) { return game.GetState() == Game::State::IDLE; }

std::string LevelOf(const Game& game) {
  const engine::Scene* scene = game.GetGameObject()->GetScene();
  return scene ? scene->GetName() : game.GetGameObject()->GetName();
}
}  // namespace

engine::Routine Solver::Play(Game& game) {
  const auto waiting = [&game] { return WaitsForSwipe(game); };
  co_await engine::WaitUntil{waiting};
  Board expected = Board::FromGame(game);
  std::optional<std::vector<Flip>> plan = FindWinningFlips(expected);
  size_t next = 0;
  int misses = 0;  // swipes not taken or not played as planned, over the whole level
  while (plan && next < plan->size()) {
    co_await engine::WaitUntil{waiting};
    if (Board now = Board::FromGame(game); !(now == expected)) {
      platform::log::Info("SandwichGame: the solver finds " + LevelOf(game) + " not as planned; searching again");
      // Not reset by a new plan, so a level that keeps differing still runs out of tries. With
      // swipeTries = 3 the fourth miss stops the solver.
      ++misses;
      expected = now;
      plan = FindWinningFlips(expected);
      next = 0;
      continue;
    }
    if (misses > swipeTries) {
      platform::log::Warning("SandwichGame: the solver's swipes on " + LevelOf(game) + " go astray; it stops");
      co_return;
    }
    const Flip flip = (*plan)[next];
    co_await Swipe(game, flip);
    // The flip starts at the begin drag, during the swipe; give it a frame.
    if (WaitsForSwipe(game)) co_await engine::NextFrame{};
    if (WaitsForSwipe(game)) {
      ++misses;
      // next is unchanged, so the same flip is swiped again.
      continue;
    }
    expected.Apply(flip);
    ++next;
  }
  if (!plan) platform::log::Warning("SandwichGame: the solver finds no winning flips for " + LevelOf(game));
}

engine::Routine Solver::Swipe(const Game& game, const Flip& flip) {
  const engine::Vector3 from = game.GetCellWorldPosition(flip.row, flip.column);
  // The two cell centres differ along one grid axis only, which OnBeginDrag reads back as this
  // flip's direction.
  const engine::Vector3 to = game.GetCellWorldPosition(flip.row + flip.dRow, flip.column + flip.dColumn);
  co_await Drag(ScreenPoint(from), ScreenPoint(to), swipeFrames);
}

}  // namespace SandwichGame

DW_REGISTER_COMPONENT(SandwichGame::Solver, "SandwichGame.Solver") {
  t.Field("swipeFrames", &SandwichGame::Solver::swipeFrames);
  t.Field("swipeTries", &SandwichGame::Solver::swipeTries);
}
DW_REGISTER_SOLVER("Sandwich", SandwichGame::Solver);
