/*
 * Plays a level through injected taps: Play waits until the game can take input, plans on a copy
 * of the board and turns each planned move into two TapPeg calls. TapPeg asks PegScreenPoint for a
 * point and waits for the game to settle again. The copy advances with each move sent and is
 * compared with the live board before the next lift, so a drop that went elsewhere leads to a new
 * search. Failed lifts, hanging donuts and new searches share one miss counter.
 */
#include <array>

#include "engine/physics/physics.h"
#include "platform/log/log.h"
#include "src/games/DonutColorGame/DonutColorGame.h"

namespace DonutColorGame {

namespace {
std::string LevelOf(const Game& game) {
  const engine::Scene* scene = game.GetGameObject()->GetScene();
  return scene ? scene->GetName() : game.GetGameObject()->GetName();
}

// A won or ended game counts too, so a wait on this finishes even if canTap stays false.
bool Settled(const Game& game) { return game.canTap || game.IsWinning() || game.HasEnd(); }
}  // namespace

std::optional<engine::Vector2> PegScreenPoint(const BobItem& bob) {
  engine::Camera* camera = engine::Camera::Main();
  if (!camera) return std::nullopt;
  // Heights up the peg's column, middle first: the top half stays clear of
  // a peg standing in front.
  constexpr std::array<float, 7> HEIGHTS = {5.5f, 8.0f, 10.0f, 3.5f, 11.5f, 6.8f, 1.5f};
  const engine::Vector3 base = bob.GetTransform()->GetPosition();
  for (float y : HEIGHTS) {
    const engine::Vector3 p = camera->WorldToScreenPoint(base + engine::Vector3(0, y, 0));
    // A point level with or behind the camera gives no usable screen position.
    if (p.z <= 0) continue;
    const engine::Vector2 screen{p.x, p.y};
    const engine::Ray ray = camera->ScreenPointToRay(screen);
    engine::RaycastHit hit;
    if (engine::Physics::Raycast(ray.origin, ray.direction, hit) && hit.collider &&
        hit.collider->GetGameObject() == bob.GetGameObject())
      return screen;
  }
  return std::nullopt;
}

engine::Routine Solver::Play(Game& game) {
  const auto settled = [&game] { return Settled(game); };
  co_await engine::WaitUntil{settled};
  Board expected = game.GetBoard();
  std::optional<std::vector<Move>> plan = FindWinningMoves(expected, game.totalColor);
  size_t next = 0;
  // Runs over the whole level, as a successful move does not reset it: with tapTries at 40, the
  // 41st miss stops the solver.
  int misses = 0;
  while (plan && next < plan->size()) {
    co_await engine::WaitUntil{settled};
    if (game.IsWinning() || game.HasEnd()) co_return;
    if (misses > tapTries) {
      platform::log::Warning("DonutColorGame: the solver's taps on " + LevelOf(game) + " go astray; it stops");
      co_return;
    }
    if (game.activeDonut) {  // a drop tap not taken: the donut still hangs over its peg
      ++misses;
      co_await engine::WaitForSeconds{retryWait};
      // expected already includes the move that was not taken, so once the donut is back on its
      // peg the comparison below differs and a new search starts.
      co_await TapPeg(game, game.oldPos);
      continue;
    }
    if (Board now = game.GetBoard(); !(now == expected)) {
      platform::log::Info("DonutColorGame: the solver finds " + LevelOf(game) + " not as planned; searching again");
      ++misses;
      expected = now;
      plan = FindWinningMoves(expected, game.totalColor);
      next = 0;
      continue;
    }
    const Move move = (*plan)[next];
    co_await TapPeg(game, move.from);
    // Nothing was lifted: expected and next stay as they are, so the same move is tried again.
    if (!game.activeDonut) {
      ++misses;
      co_await engine::WaitForSeconds{retryWait};
      continue;
    }
    co_await TapPeg(game, move.to);
    // Assumes the drop was taken; while moves remain, the next pass checks this against the live
    // board.
    expected.Apply(move);
    ++next;
  }
  if (!plan) platform::log::Warning("DonutColorGame: the solver finds no winning moves for " + LevelOf(game));
}

engine::Routine Solver::TapPeg(Game& game, int index) {
  const BobItem* bob = game.GetBob(index);
  if (!bob) co_return;
  const std::optional<engine::Vector2> point = PegScreenPoint(*bob);
  if (!point) {
    platform::log::Warning("DonutColorGame: the solver cannot see " + bob->GetGameObject()->GetName());
    co_return;
  }
  co_await Tap(*point);
  // The click reaches the peg at the start of the next frame.
  co_await engine::NextFrame{};
  co_await engine::WaitUntil{[&game] { return Settled(game); }};
}

}  // namespace DonutColorGame

DW_REGISTER_COMPONENT(DonutColorGame::Solver, "DonutColorGame.Solver") {
  t.Field("tapTries", &DonutColorGame::Solver::tapTries);
  t.Field("retryWait", &DonutColorGame::Solver::retryWait);
}
DW_REGISTER_SOLVER("DonutColor", DonutColorGame::Solver);
