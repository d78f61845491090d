#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/physics/physics.h"
#include "src/games/SnackGame/SnackGame.h"

namespace SnackGame {

namespace {

constexpr int DIRECTIONS = 16;
constexpr int SAMPLES = 10;
// Closer than this to the point it runs to, the character stands still.
constexpr float ARRIVED = 0.08f;
// How far ahead of the character the finger rests on a detour.
constexpr float DETOUR_REACH = 2.0f;
// What turning off the detour in progress costs, world units of goal
// distance. Every detour runs the same length, so without it the cheapest
// one points back across the goal each frame and the character dithers in
// place until the item it should flee comes down on it.
constexpr float SWITCH_COST = 1.5f;

// What the solver knows of an item in play.
struct Seen {
  engine::Vector3 position{0.0f}, velocity{0.0f};
  float radius = 0.5f;  // horizontal half size
  float below = 0.5f;   // from its centre down to its lowest point
  bool eat = false;     // an item to eat (else one to keep away from)
  float deadline = 0;   // seconds until it can no longer be eaten
};

struct Body {
  float radius = 0.6f, top = 1.4f;
};

float HalfWidth(const engine::Bounds& b) { return std::max(b.extents.x, b.extents.z); }

Body PlayerShape(const MovingPlayer& player) {
  Body shape;
  if (const auto* collider = player.GetComponent<engine::Collider>()) {
    const engine::Bounds b = collider->GetBounds();
    shape.radius = HalfWidth(b);
    shape.top = b.GetMax().y;
  }
  return shape;
}

// Seconds until a body at height y with vertical speed vy falls to `level`
// under gravity g (> 0); 0 when it is already there.
float TimeToFall(float y, float vy, float level, float g) {
  const float drop = y - level;
  if (drop <= 0) return 0.0f;
  return (vy + std::sqrt(vy * vy + 2.0f * g * drop)) / g;
}

std::vector<Seen> Look(const Game& game, const Body& player, float g) {
  std::vector<Seen> seen;
  const bool bob = game.GameType == GAMETYPE::BOB;
  for (const engine::Ref<GameItem>& ref : game.GetGameItems()) {
    auto* item = dynamic_cast<DropItem*>(ref.Get());
    if (!item || item->IsDeleted() || item->IsResolved()) continue;
    Seen s;
    s.position = item->GetTransform()->GetPosition();
    if (const auto* body = item->GetComponent<engine::Rigidbody>()) s.velocity = body->GetVelocity();
    if (const auto* collider = item->GetComponent<engine::Collider>()) {
      const engine::Bounds b = collider->GetBounds();
      s.radius = HalfWidth(b);
      s.below = s.position.y - b.GetMin().y;
    }
    s.eat = bob == item->isFood;
    if (s.eat) {
      const float falls = TimeToFall(s.position.y - s.below, s.velocity.y, player.top * 0.5f, g);
      s.deadline = bob ? falls : (item->CountdownLeft() >= 0 ? item->CountdownLeft() : falls + game.TimeWait);
    }
    seen.push_back(s);
  }
  return seen;
}

// Whether a character at `at` after `t` seconds touches an item to avoid.
bool Hits(const std::vector<Seen>& seen, const Body& player, engine::Vector3 at, float t, float g, float clearance) {
  for (const Seen& s : seen) {
    if (s.eat) continue;
    // Where its lowest point will be: falling, but never through the ground.
    const float bottom = std::max(s.position.y - s.below + s.velocity.y * t - 0.5f * g * t * t, 0.0f);
    if (bottom > player.top + clearance) continue;
    const float dx = s.position.x + s.velocity.x * t - at.x, dz = s.position.z + s.velocity.z * t - at.z;
    const float reach = s.radius + player.radius + clearance;
    if (dx * dx + dz * dz < reach * reach) return true;
  }
  return false;
}

engine::Vector3 OntoField(engine::Vector3 p, float radius) {
  const float d = std::sqrt(p.x * p.x + p.z * p.z);
  if (d > radius && d > 0) {
    p.x *= radius / d;
    p.z *= radius / d;
  }
  return p;
}

// How far inside the camera's view a press must be to count as on it.
constexpr float VIEW_MARGIN = 24.0f;

}  // namespace

// A point off the screen cannot be touched: the finger goes to the farthest
// point toward it that is on the screen, and the character runs on in that
// direction until the point comes into view.
engine::Vector2 Solver::Touchable(engine::Vector3 from, engine::Vector3 to) {
  if (InView(ScreenPoint(to), VIEW_MARGIN)) return ScreenPoint(to);
  float lo = 0.0f, hi = 1.0f;
  for (int i = 0; i < 12; ++i) {
    const float mid = 0.5f * (lo + hi);
    (InView(ScreenPoint(from + (to - from) * mid), VIEW_MARGIN) ? lo : hi) = mid;
  }
  return ScreenPoint(from + (to - from) * lo);
}

Solver::Plan Solver::Choose(const Game& game) {
  Plan plan;
  const MovingPlayer* player = game.GetPlayer();
  if (!player) return plan;
  const float g = std::max(-engine::Physics::GetGravity().y, 0.1f);
  const Body shape = PlayerShape(*player);
  const std::vector<Seen> seen = Look(game, shape, g);
  engine::Vector3 at = player->GetPosition();
  at.y = 0;

  // The item to eat that runs out first; without one, the middle of the
  // field, from where every landing point is closest.
  engine::Vector3 goal{0.0f};
  float soonest = std::numeric_limits<float>::infinity();
  for (const Seen& s : seen)
    if (s.eat && s.deadline < soonest) soonest = s.deadline, goal = {s.position.x, 0.0f, s.position.z};
  goal = OntoField(goal, game.fieldRadius);

  const float speed = player->moveSpeed;
  const float dt = horizon / SAMPLES;
  float bestCost = std::numeric_limits<float>::infinity();
  int chosen = 0;
  // Candidate 0 runs straight to the goal and stops there, 1 stands still,
  // the rest run in a fixed direction for the whole horizon.
  for (int c = 0; c < DIRECTIONS + 2; ++c) {
    engine::Vector3 dir{0.0f};
    if (c >= 2) {
      const float a = 6.2831853f * static_cast<float>(c - 2) / DIRECTIONS;
      dir = {std::sin(a), 0.0f, std::cos(a)};
    }
    engine::Vector3 p = at;
    bool hit = Hits(seen, shape, p, 0.0f, g, clearance * 0.5f);
    for (int i = 1; i <= SAMPLES && !hit; ++i) {
      if (c == 0) {
        const engine::Vector3 to = goal - p;
        const float d = glm::length(to);
        p = d <= speed * dt ? goal : p + to * (speed * dt / d);
      } else if (c >= 2) {
        p = OntoField(p + dir * (speed * dt), game.fieldRadius);
      }
      hit = Hits(seen, shape, p, dt * static_cast<float>(i), g, clearance);
    }
    // A run that hits is only taken when every run does, then the one
    // that ends farthest from the closest danger wins by its goal distance.
    const float cost = (hit ? 1000.0f : 0.0f) + glm::length(goal - p) + (c == 0 ? 0.0f : 0.05f) +
                       (c >= 2 && c - 2 != detour ? SWITCH_COST : 0.0f);
    if (cost < bestCost) {
      bestCost = cost;
      chosen = c;
      if (c == 0) {
        plan.move = glm::length(goal - at) > ARRIVED;
        plan.point = goal;
      } else if (c == 1) {
        plan.move = false;
      } else {
        plan.move = true;
        plan.point = at + dir * DETOUR_REACH;
      }
    }
  }
  detour = chosen >= 2 ? chosen - 2 : -1;
  return plan;
}

engine::Routine Solver::Play(Game& game) {
  engine::Ref<Game> ref(&game);
  for (;;) {
    Game* g = ref.Get();
    if (!g || g->HasEnd()) co_return;
    MovingPlayer* player = g->GetPlayer();
    if (!player) co_return;
    if (!g->IsStartTouched()) {
      // The first touch starts the drops; on the character itself it aims nowhere.
      const engine::Vector2 press = ScreenPoint(player->GetPosition());
      PointerDown(press);
      co_await engine::NextFrame{};
      PointerUp(press);
      co_await engine::NextFrame{};
      continue;
    }
    const Plan plan = Choose(*g);
    if (!plan.move) {
      if (IsPointerHeld()) PointerUp(ScreenPoint(player->GetPosition()));
    } else {
      engine::Vector3 point = plan.point, from = player->GetPosition();
      point.y = from.y = 0;
      const engine::Vector2 touch = Touchable(from, point);
      if (IsPointerHeld()) PointerMove(touch);
      else PointerDown(touch);
    }
    co_await engine::NextFrame{};
  }
}

}  // namespace SnackGame

DW_REGISTER_COMPONENT(SnackGame::Solver, "SnackGame.Solver") {
  t.Field("horizon", &SnackGame::Solver::horizon);
  t.Field("clearance", &SnackGame::Solver::clearance);
}

DW_REGISTER_SOLVER("Snack", SnackGame::Solver);
