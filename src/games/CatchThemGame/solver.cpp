#include <algorithm>
#include <cmath>

#include "platform/log/log.h"
#include "src/games/CatchThemGame/CatchThemGame.h"

namespace CatchThemGame {

namespace {

// Samples of a harmful item's swing while it is level with the stack.
constexpr int SWEEP_SAMPLES = 32;
// World units kept between the stack and a harmful item's band.
constexpr float CLEARANCE = 0.2f;
// Smaller steps than this are not worth a drag event.
constexpr float STILL = 1e-4f;

// The falling item's centre x, `t` seconds from now, as its swing goes on.
float CentreAt(const StackItem& f, float t) {
  return f.position.x + StackItem::Swing(f.slideTime + f.slidePingPongSpeed * t, f.slidePingPongRange) - f.lastSlideX;
}

float Dodge(const Stack& stack, const StackItem& f, float speed) {
  float left = 0, right = 0;
  if (!stack.Extent(left, right)) return stack.offsetX;
  float top = 0;
  for (const engine::Ref<StackItem>& ref : stack.items)
    if (const StackItem* s = ref.Get()) top = std::max(top, s->max.y);
  // From the moment the item's bottom reaches the stack's top until it
  // reaches the floor, when it is dodged.
  const float from = std::max(0.0f, (f.min.y - top) / speed);
  const float to = std::max(from, f.min.y / speed);
  float lo = CentreAt(f, from), hi = lo;
  for (int i = 1; i <= SWEEP_SAMPLES; ++i) {
    const float x = CentreAt(f, from + (to - from) * static_cast<float>(i) / SWEEP_SAMPLES);
    lo = std::min(lo, x);
    hi = std::max(hi, x);
  }
  // A full swing's turning points are inside the band even between samples.
  if (to - from >= 2.0f / std::max(f.slidePingPongSpeed, 1e-3f)) {
    lo = std::min(lo, -std::abs(f.slidePingPongRange) + f.position.x - f.lastSlideX);
    hi = std::max(hi, std::abs(f.slidePingPongRange) + f.position.x - f.lastSlideX);
  }
  lo -= f.size.x * 0.5f + CLEARANCE;
  hi += f.size.x * 0.5f + CLEARANCE;
  const float range = stack.offsetRange;
  const float onLeft = lo - right;   // the stack's right edge at the band's left
  const float onRight = hi - left;   // the stack's left edge at the band's right
  const bool leftFits = onLeft >= -range, rightFits = onRight <= range;
  const float centre = stack.offsetX + (left + right) * 0.5f;
  const bool isLeft = centre < (lo + hi) * 0.5f;
  if (leftFits && rightFits) return isLeft ? onLeft : onRight;
  if (leftFits) return onLeft;
  if (rightFits) return onRight;
  // No room either way: as far from the band as the stack goes.
  return (-range - onLeft) < (onRight - range) ? -range : range;
}

}  // namespace

float Solver::Target(const Game& game) {
  const Stack* stack = game.stack.Get();
  if (!stack) return 0;
  const StackItem* f = game.stackItem.Get();
  const StackItem* top = stack->Top();
  if (!f || !top || game.state != Game::State::DROP_ITEM) return stack->offsetX;
  const float speed = std::max(f->fallSpeed, 1e-3f);
  float target = 0;
  if (f->isHarmful) {
    target = Dodge(*stack, *f, speed);
  } else {
    const float meet = std::max(0.0f, (f->min.y - top->max.y) / speed);
    target = CentreAt(*f, meet) - top->position.x;
  }
  return std::clamp(target, -stack->offsetRange, stack->offsetRange);
}

engine::Routine Solver::Play(Game& game) {
  engine::Ref<Game> ref(&game);
  // Named, not a temporary in the co_await: g++ 12 destroys the captures of
  // such a temporary twice.
  const engine::WaitUntil running{[ref] {
    Game* g = ref.Get();
    return !g || g->HasEnd() || g->IsRunning();
  }};
  co_await running;
  engine::Vector3 anchor{0, 0, 0};
  engine::Vector2 finger{0, 0};
  for (;;) {
    Game* g = ref.Get();
    if (!g || g->HasEnd()) co_return;
    Stack* stack = g->stack.Get();
    if (!stack) {
      platform::log::Warning("CatchThem: solver finds no stack to move");
      co_return;
    }
    if (!IsPointerHeld() || !g->isTouchInside) {
      if (IsPointerHeld()) {
        PointerUp(finger);
        co_await engine::NextFrame{};
      }
      // The finger goes on the plate, where a player would put it.
      const StackItem* base = stack->items.empty() ? nullptr : stack->items.front().Get();
      engine::Vector3 at = stack->GetTransform()->GetPosition();
      if (base) at = base->GetTransform()->GetPosition() + engine::Vector3{0.0f, base->size.y * 0.5f, 0.0f};
      finger = ScreenPoint(at);
      if (!SurfacePoint(finger, anchor)) {
        platform::log::Warning("CatchThem: solver finds no drag surface over the plate");
        co_return;
      }
      PointerDown(finger);
      co_await engine::NextFrame{};
      co_await engine::NextFrame{};
      g = ref.Get();
      if (!g || g->HasEnd()) co_return;
      if (!g->isTouchInside) {
        // Something in front of the surface (the opening dialog) took the press.
        PointerUp(finger);
        co_await engine::WaitForSeconds{0.2f};
      }
      continue;
    }
    const float most = followSpeed * std::max(g->GetDeltaTime(), 1e-3f);
    const float dx = std::clamp(Target(*g) - stack->offsetX, -most, most);
    if (std::abs(dx) > STILL) {
      anchor.x += dx;
      finger = ScreenPoint(anchor);
      PointerMove(finger);
    }
    co_await engine::NextFrame{};
  }
}

}  // namespace CatchThemGame

DW_REGISTER_COMPONENT(CatchThemGame::Solver, "CatchThemGame.Solver") {
  t.Field("followSpeed", &CatchThemGame::Solver::followSpeed);
}

DW_REGISTER_SOLVER("CatchThem", CatchThemGame::Solver);
