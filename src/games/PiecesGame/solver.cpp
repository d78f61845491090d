#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/input/input.h"
#include "platform/log/log.h"
#include "src/games/PiecesGame/PiecesGame.h"

namespace PiecesGame {

namespace {

// A little more than one slot's drag, so each turn clears the threshold.
constexpr float OVERSHOOT = 1.25f;
// Presses land off the tray's centre line: a press at world x 0 reads as no press.
constexpr float PRESS_OFFSET = 0.35f;

}  // namespace

int Solver::Direction(int from, const std::vector<int>& free) {
  int best = Game::SLOTS + 1, dir = 0;
  for (int slot : free) {
    const int up = Game::Wrap(slot - from), down = Game::Wrap(from - slot);
    if (up == 0) return 0;
    if (up <= down && up < best) best = up, dir = 1;
    if (down < up && down < best) best = down, dir = -1;
  }
  return dir;
}

Solver::Plan Solver::PlanFrom(int from, std::vector<int> free) {
  Plan plan;
  int at = Game::Wrap(from);
  std::erase_if(free, [](int slot) { return slot < 0 || slot >= Game::SLOTS; });
  std::sort(free.begin(), free.end());
  free.erase(std::unique(free.begin(), free.end()), free.end());
  auto isFree = [&free](int slot) { return std::find(free.begin(), free.end(), slot) != free.end(); };
  while (!free.empty()) {
    const int dir = Direction(at, free);
    const int way = dir == 0 ? 1 : dir;
    // The first free slot each way round; a choice when they differ.
    int up = at, down = at;
    do up = Game::Wrap(up + 1); while (!isFree(up));
    do down = Game::Wrap(down - 1); while (!isFree(down));
    if (up != down) ++plan.choices;
    int reach = 0;
    do {
      at = Game::Wrap(at + way);
      ++reach;
      if (!isFree(at)) ++plan.passes;
    } while (!isFree(at));
    std::erase(free, at);
    ++plan.drops;
    plan.turns += reach;
    plan.longestReach = std::max(plan.longestReach, reach);
  }
  return plan;
}

engine::Routine Solver::Play(Game& game) {
  engine::Ref<Game> ref(&game);
  for (;;) {
    // Named, not a temporary in the co_await: g++ 12 destroys the captures
    // of such a temporary twice.
    const engine::WaitUntil ready{[ref] {
      Game* g = ref.Get();
      return !g || g->HasEnd() || (g->IsRunning() && g->AcceptsTurns());
    }};
    co_await ready;
    Game* g = ref.Get();
    if (!g || g->HasEnd()) co_return;
    const int dir = Direction(g->currentPos, g->FreeSlots());
    // Over a free slot already (content only): any turn finds one.
    const int way = dir == 0 ? 1 : dir;
    // Start on the side the swipe leaves from, so the finger stays on screen.
    engine::Transform* drop = g->tfPieDrop.Get();
    const engine::Vector3 centre = drop ? drop->GetPosition() : engine::Vector3{0, 0, 0};
    const float span = g->DETALMOVING * OVERSHOOT;
    engine::Vector3 aim = centre + engine::Vector3{-static_cast<float>(way) * (span + PRESS_OFFSET), 0.0f, 0.0f};
    engine::Vector3 anchor;
    const engine::Vector2 press = ScreenPoint(aim);
    if (!SurfacePoint(press, anchor)) {
      platform::log::Warning("Pieces: solver finds no drag surface over the tray");
      co_return;
    }
    PointerDown(press);
    co_await engine::NextFrame{};
    co_await engine::NextFrame{};
    g = ref.Get();
    if (!g || g->HasEnd()) co_return;
    if (g->startPosition == engine::Vector3{0, 0, 0}) {
      // Something in front of the surface (the opening dialog) took the press.
      PointerUp(press);
      co_await engine::WaitForSeconds{0.2f};
      continue;
    }
    // Swipe one slot at a time until the piece falls, at most a full turn.
    const int frames = std::max(1, framesPerSlot);
    const float step = static_cast<float>(way) * span / static_cast<float>(frames);
    engine::Vector2 last = press;
    for (int turn = 0; turn < Game::SLOTS && g && g->AcceptsTurns(); ++turn) {
      const int before = g->currentPos;
      for (int f = 0; f < frames && g && g->AcceptsTurns(); ++f) {
        anchor.x += step;
        last = ScreenPoint(anchor);
        PointerMove(last);
        co_await engine::NextFrame{};
        g = ref.Get();
      }
      // Back to the start each slot so a long swipe never leaves the screen.
      if (g && g->AcceptsTurns() && g->currentPos != before) {
        PointerUp(last);
        co_await engine::NextFrame{};
        anchor.x -= step * static_cast<float>(frames);
        last = ScreenPoint(anchor);
        PointerDown(last);
        co_await engine::NextFrame{};
        g = ref.Get();
      }
    }
    PointerUp(last);
    co_await engine::NextFrame{};
  }
}

}  // namespace PiecesGame

DW_REGISTER_COMPONENT(PiecesGame::Solver, "PiecesGame.Solver") {
  t.Field("framesPerSlot", &PiecesGame::Solver::framesPerSlot);
}

DW_REGISTER_SOLVER("Pieces", PiecesGame::Solver);
