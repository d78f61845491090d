#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "platform/log/log.h"
#include "src/games/FruitForecastGame/FruitForecastGame.h"

namespace FruitForcecastGame {

namespace {

constexpr float CELL = 0.04f;      // planning grid across, world units
constexpr float FRUIT_GAIN = 1.0f;
constexpr float POOP_COST = 6.0f;  // worse than losing a few fruit
constexpr float MOVE_COST = 0.002f;
// A fruit counts as caught only this far inside the opening, a dropping as
// dodged only this far outside it: the rim and the lean take the rest.
constexpr float FRUIT_MARGIN = 0.04f;
constexpr float POOP_MARGIN = 0.16f;
// Where the press lands behind the basket: on the drag surface.
constexpr float SURFACE_DEPTH = 1.0f;

}  // namespace

float Solver::TimeToHeight(float y, float vy, float drag, float gravity, float height, float horizon) {
  if (y <= height) return 0.0f;
  const float dt = engine::Time::FixedDeltaTime() > 0 ? engine::Time::FixedDeltaTime() : 0.02f;
  // The engine's step: drag first, then gravity, then the move.
  float t = 0;
  while (t < horizon) {
    vy = vy / (1.0f + drag * dt) + gravity * dt;
    const float next = y + vy * dt;
    if (next <= height) return t + dt * (y - height) / std::max(y - next, 1e-6f);
    y = next;
    t += dt;
  }
  return -1.0f;
}

float Solver::Plan(const Basket& basket, float x, const std::vector<Fall>& falls, float maxSpeed) {
  const int cells = std::max(1, static_cast<int>(std::lround((basket.maxX - basket.minX) / CELL))) + 1;
  const int slots = static_cast<int>(std::lround(PLAN_SECONDS / SLOT));
  const int reach = std::max(1, static_cast<int>(std::floor(maxSpeed * SLOT / CELL)));
  auto at = [&](int cell) { return basket.minX + CELL * static_cast<float>(cell); };

  // reward[slot][cell]: what being there in that slot earns.
  std::vector<float> reward(static_cast<size_t>(slots * cells), 0.0f);
  int lastSlot = -1;  // the last slot any item earns or costs in
  for (const Fall& f : falls) {
    if (f.poop) {
      const int from = std::max(0, static_cast<int>(std::floor(f.enter / SLOT)) - 1);
      const int to = std::min(slots - 1, static_cast<int>(std::ceil(f.leave / SLOT)));
      const float danger = basket.halfOpening + f.radius + POOP_MARGIN;
      lastSlot = std::max(lastSlot, to);
      for (int s = from; s <= to; ++s)
        for (int c = 0; c < cells; ++c)
          if (std::abs(at(c) - f.x) < danger) reward[static_cast<size_t>(s * cells + c)] -= POOP_COST;
    } else {
      const int s = static_cast<int>(std::lround(f.enter / SLOT));
      if (s >= slots) continue;
      lastSlot = std::max(lastSlot, s);
      const float room = basket.halfOpening - f.radius - FRUIT_MARGIN;
      // Later fruit weigh a little less, so an early sure catch wins.
      const float gain = FRUIT_GAIN * (1.0f - 0.2f * f.enter / PLAN_SECONDS);
      for (int c = 0; c < cells; ++c)
        if (std::abs(at(c) - f.x) <= std::max(room, CELL)) reward[static_cast<size_t>(s * cells + c)] += gain;
    }
  }

  // Best value from each cell of a slot to the end, backwards. After the last
  // slot an item reaches every value is exactly 0 and every best move is to
  // stay, so the pass starts there. Of a cell's moves the best is the highest
  // value, and of equal values the shortest move, the one to the left first:
  // the moves are tried in that order and only a higher value replaces one.
  std::vector<float> moveCost(static_cast<size_t>(reach) + 1);
  for (int d = 0; d <= reach; ++d) moveCost[static_cast<size_t>(d)] = MOVE_COST * static_cast<float>(d);
  std::vector<float> value(static_cast<size_t>(cells), 0.0f), next(static_cast<size_t>(cells), 0.0f);
  auto bestMove = [&](int c, float& best) {
    best = value[static_cast<size_t>(c)] - moveCost[0];
    int bestTo = c;
    for (int d = 1; d <= reach; ++d) {
      const float cost = moveCost[static_cast<size_t>(d)];
      if (c - d >= 0)
        if (const float v = value[static_cast<size_t>(c - d)] - cost; v > best) best = v, bestTo = c - d;
      if (c + d < cells)
        if (const float v = value[static_cast<size_t>(c + d)] - cost; v > best) best = v, bestTo = c + d;
    }
    return bestTo;
  };
  for (int s = std::min(lastSlot, slots - 1); s >= 1; --s) {
    for (int c = 0; c < cells; ++c) {
      float best;
      bestMove(c, best);
      next[static_cast<size_t>(c)] = reward[static_cast<size_t>(s * cells + c)] + best;
    }
    std::swap(value, next);
  }
  // Only the first slot's move from here is taken.
  const int here = std::clamp(static_cast<int>(std::lround((x - basket.minX) / CELL)), 0, cells - 1);
  float best;
  return at(bestMove(here, best));
}

bool Solver::ReadBasket(const Game& game, Basket& basket) {
  engine::GameObject* object = game.objBacket.Get();
  if (!object) return false;
  engine::Transform* t = object->GetTransform();
  const float x = t->GetPosition().x;
  const float localX = t->GetLocalPosition().x;
  basket.minX = x - localX - game.DisX;
  basket.maxX = x - localX + game.DisX;
  bool haveTrigger = false;
  float bottom = std::numeric_limits<float>::infinity();
  for (engine::Collider* collider : object->GetComponentsInChildren<engine::Collider>()) {
    const engine::Bounds b = collider->GetBounds();
    bottom = std::min(bottom, b.GetMin().y);
    if (collider->isTrigger && !haveTrigger) {
      haveTrigger = true;
      basket.halfOpening = b.extents.x;
      basket.top = b.GetMax().y;
    }
  }
  basket.bottom = std::isfinite(bottom) ? bottom : basket.top;
  return haveTrigger;
}

std::vector<Solver::Fall> Solver::ReadFalls(const Game& game, const Basket& basket) {
  std::vector<Fall> falls;
  const float gravity = engine::Physics::GetGravity().y;
  for (const engine::Ref<GameItem>& ref : game.GetGameItems()) {
    auto* item = dynamic_cast<DropItem*>(ref.Get());
    if (!item || item->IsDeleted() || !item->canScore) continue;
    const auto* body = item->GetComponent<engine::Rigidbody>();
    const engine::Vector3 p = item->GetTransform()->GetPosition();
    const float vy = body ? body->GetVelocity().y : 0.0f;
    const float drag = body ? body->drag : 0.0f;
    Fall f;
    f.x = p.x;
    f.radius = item->GetRadius();
    f.poop = item->isPoop;
    f.enter = TimeToHeight(p.y - f.radius, vy, drag, gravity, basket.top, PLAN_SECONDS);
    if (f.enter < 0) continue;
    f.leave = TimeToHeight(p.y + f.radius, vy, drag, gravity, basket.bottom, PLAN_SECONDS + 1.0f);
    if (f.leave < 0) f.leave = PLAN_SECONDS;
    if (f.leave <= 0 && p.y + f.radius < basket.bottom) continue;  // already below the basket
    falls.push_back(f);
  }
  return falls;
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
  Basket basket;
  if (!ref || ref->HasEnd()) co_return;
  if (!ReadBasket(*ref, basket)) {
    platform::log::Warning("FruitForecast: solver finds no basket with a catch zone");
    co_return;
  }
  for (;;) {
    Game* g = ref.Get();
    if (!g || g->HasEnd()) co_return;
    // Press on the drag surface right behind the basket. Something in front
    // of it (the level's opening dialog) takes the press instead: let go and
    // try again a moment later.
    const engine::Vector3 start = g->objBacket->GetTransform()->GetPosition();
    const engine::Vector2 press = ScreenPoint(start + engine::Vector3(0.0f, 0.0f, SURFACE_DEPTH));
    engine::Vector3 anchor;
    if (!SurfacePoint(press, anchor)) {
      platform::log::Warning("FruitForecast: solver finds no drag surface behind the basket");
      co_return;
    }
    PointerDown(press);
    co_await engine::NextFrame{};
    co_await engine::NextFrame{};
    g = ref.Get();
    if (!g || g->HasEnd()) co_return;
    if (!g->IsTouchInside()) {
      PointerUp(press);
      co_await engine::WaitForSeconds{0.2f};
      continue;
    }
    // Where the basket will be once the moves sent so far arrived.
    float intended = g->objBacket->GetTransform()->GetPosition().x;
    // A plan looks two seconds ahead, so it holds for a few frames: it is made
    // again every REPLAN_SECONDS, or at once when an item appears or leaves.
    float target = intended, sincePlan = REPLAN_SECONDS;
    size_t fallsPlanned = 0;
    while (g && !g->HasEnd() && g->IsTouchInside()) {
      const float step = maxSpeed * std::max(engine::Time::DeltaTime(), 1e-3f);
      const std::vector<Fall> falls = ReadFalls(*g, basket);
      sincePlan += engine::Time::DeltaTime();
      if (sincePlan >= REPLAN_SECONDS || falls.size() != fallsPlanned) {
        target = Plan(basket, intended, falls, maxSpeed);
        sincePlan = 0;
        fallsPlanned = falls.size();
      }
      const float move = std::clamp(target - intended, -step, step);
      intended += move;
      anchor.x += move;
      PointerMove(ScreenPoint(anchor));
      co_await engine::NextFrame{};
      g = ref.Get();
    }
  }
}

}  // namespace FruitForcecastGame

DW_REGISTER_COMPONENT(FruitForcecastGame::Solver, "FruitForcecastGame.Solver") {
  t.Field("maxSpeed", &FruitForcecastGame::Solver::maxSpeed);
}

DW_REGISTER_SOLVER("FruitForecast", FruitForcecastGame::Solver);
