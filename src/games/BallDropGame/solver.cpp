/*
 * Plays the level by itself, turning a chosen drop position into simulated pointer events. Play
 * waits for a ball that can be dropped and a quiet pile, ChooseDropX scans the width for the best
 * landing, and DragBallTo presses, drags and releases so that the game's own input handlers do the
 * rest. Game and balls are looked up again after waits, since either may have gone in the
 * meantime.
 */
#include <cmath>
#include <limits>
#include <vector>

#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "platform/log/log.h"
#include "src/games/BallDropGame/BallDropGame.h"

namespace BallDropGame {

namespace {

// World units the pointer first moves toward the middle: past the drag
// threshold, and never into the clamp, so the whole drag counts.
constexpr float DETOUR = 0.6f;
constexpr int DETOUR_FRAMES = 3;
constexpr int AIM_FRAMES = 6;
constexpr float SCAN_STEP = 0.1f;

struct Resting {
  float x, y, radius;
  int level;
};

// Takes a snapshot of the balls a drop could land on; held, fusing and deleted ones are left out.
std::vector<Resting> FreeBalls(const Game& game, const BallItem* except) {
  std::vector<Resting> out;
  for (const engine::Ref<GameItem>& ref : game.GetGameItems()) {
    auto* ball = dynamic_cast<BallItem*>(ref.Get());
    if (!ball || ball == except || ball->IsDeleted() || ball->IsHeld() || ball->onMerge || ball->willDeadth) continue;
    const engine::Vector3 p = ball->GetTransform()->GetLocalPosition();
    out.push_back({p.x, p.y, ball->GetRadius(), ball->GetBallID()});
  }
  return out;
}

bool PileAtRest(const Game& game, float restSpeed) {
  for (const engine::Ref<GameItem>& ref : game.GetGameItems()) {
    auto* ball = dynamic_cast<BallItem*>(ref.Get());
    if (!ball || ball->IsDeleted() || ball->IsHeld()) continue;
    // A fusing ball has no body whose speed could be tested, yet the pile is about to change, so
    // it counts as moving.
    if (ball->onMerge || ball->willDeadth) return false;
    if (auto* body = ball->GetComponent<engine::Rigidbody>(); body && glm::length(body->GetVelocity()) > restSpeed)
      return false;
  }
  return true;
}

}  // namespace

float Solver::ChooseDropX(const Game& game, const BallItem& held) {
  const std::vector<Resting> balls = FreeBalls(game, &held);
  const float heldRadius = held.GetRadius();
  const int level = held.GetBallID();
  float bestX = held.GetTransform()->GetLocalPosition().x;
  float best = -std::numeric_limits<float>::infinity();
  // 6.0 / 0.1 is rounded, not truncated, so a float quotient just under 60 still gives 60 steps,
  // and both ends of the range are sampled.
  const int samples = static_cast<int>(std::lround(2.0f * Game::DRAG_LIMIT / SCAN_STEP));
  for (int i = 0; i <= samples; ++i) {
    const float x = -Game::DRAG_LIMIT + SCAN_STEP * static_cast<float>(i);
    // The first ball a ball falling straight down at x would touch.
    const Resting* first = nullptr;
    float firstY = -std::numeric_limits<float>::infinity(), firstReach = 1.0f, firstDx = 0.0f;
    for (const Resting& b : balls) {
      const float reach = b.radius + heldRadius, dx = std::abs(b.x - x);
      if (dx >= reach) continue;
      // The centre height of the falling ball at contact. With reach 1.0 and a sideways offset of
      // 0.6 it is 0.8 above the other centre; the highest such contact is met first.
      const float y = b.y + std::sqrt(reach * reach - dx * dx);
      if (y > firstY) first = &b, firstY = y, firstReach = reach, firstDx = dx;
    }
    float score;
    // An equal level scores above 900 and up to 1000 for a centred hit, ahead of the bare floor's
    // 100. Otherwise a contact at y -6 scores 6, or 1 when the ball below is smaller.
    if (!first) score = 100.0f;  // the floor: nothing buried
    else if (first->level == level) score = 1000.0f - 100.0f * firstDx / firstReach;  // any touch fuses
    else score = -firstY - (first->level < level ? 5.0f : 0.0f);  // low, and not on top of a smaller ball
    // A strict comparison keeps the leftmost of equal samples, so an empty field yields x = -3.
    if (score > best) best = score, bestX = x;
  }
  return bestX;
}

engine::Routine Solver::Play(Game& game) {
  engine::Ref<Game> ref(&game);
  // Named, not a temporary in the co_await: g++ 12 destroys the captures of
  // such a temporary twice.
  const engine::WaitUntil ballReady{[ref] {
    Game* g = ref.Get();
    return !g || g->IsWin() || (g->IsReadyAdd() && g->GetCurrentBall());
  }};
  for (;;) {
    co_await ballReady;
    // A pile that never settles delays the drop by settleTimeout at most.
    for (float waited = 0; waited < settleTimeout; waited += engine::Time::DeltaTime()) {
      Game* g = ref.Get();
      if (!g || g->IsWin() || PileAtRest(*g, restSpeed)) break;
      co_await engine::NextFrame{};
    }
    Game* g = ref.Get();
    if (!g || g->IsWin()) co_return;
    BallItem* held = g->GetCurrentBall();
    // The ball may have vanished while the pile settled; wait for the next one.
    if (!held) continue;
    co_await DragBallTo(ref, ChooseDropX(*g, *held));
    co_await engine::NextFrame{};
  }
}

engine::Routine Solver::DragBallTo(engine::Ref<Game> ref, float targetX) {
  Game* game = ref.Get();
  engine::GameObject* held = game ? game->GetDragObject() : nullptr;
  if (!held) co_return;
  const engine::Vector2 press = ScreenPoint(held->GetTransform()->GetPosition());
  engine::Vector3 anchor;
  if (!SurfacePoint(press, anchor)) {
    platform::log::Warning("BallDrop: solver finds no drag surface under the held ball");
    co_await engine::NextFrame{};
    co_return;
  }
  const float heldX = held->GetTransform()->GetLocalPosition().x;
  // Move multiplies pointer travel by DRAG_GAIN, so a ball that must go 2 units needs 0.8 of
  // pointer travel.
  const float shift = (targetX - heldX) / Game::DRAG_GAIN;
  const float detour = heldX > 0 ? -DETOUR : DETOUR;
  PointerDown(press);
  engine::Vector2 at = press;
  for (int i = 1; i <= DETOUR_FRAMES + AIM_FRAMES; ++i) {
    co_await engine::NextFrame{};
    // Frames 1 to 3 reach 0.2, 0.4 and 0.6 of detour; frames 4 to 9 then run evenly to shift, hit
    // exactly at frame 9.
    const float dx = i <= DETOUR_FRAMES
                         ? detour * static_cast<float>(i) / DETOUR_FRAMES
                         : detour + (shift - detour) * static_cast<float>(i - DETOUR_FRAMES) / AIM_FRAMES;
    at = ScreenPoint(anchor + engine::Vector3(dx, 0.0f, 0.0f));
    PointerMove(at);
  }
  co_await engine::NextFrame{};
  PointerUp(at);
}

}  // namespace BallDropGame

DW_REGISTER_COMPONENT(BallDropGame::Solver, "BallDropGame.Solver") {
  t.Field("settleTimeout", &BallDropGame::Solver::settleTimeout);
  t.Field("restSpeed", &BallDropGame::Solver::restSpeed);
}

DW_REGISTER_SOLVER("BallDrop", BallDropGame::Solver);
