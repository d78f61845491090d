/*
 * Chooses a throw by simulating flights and then performs it as a press, a swipe and a release.
 * Play waits until the game can take a throw, measures the basket with FindBasket, gets an angle
 * from BestAim and turns it into finger positions on the surface. BestAim scores its candidates
 * with Margin, which asks ThrowModel where the item comes down. The loop repeats until the game
 * ends, is won or lacks something the solver needs.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "platform/log/log.h"
#include "src/games/ReviewGame/ReviewGame.h"

namespace ReviewGame {

namespace {

// World units of the swipe on the throwing surface: well past the minimum,
// short enough to stay on screen at the widest aim.
constexpr float SWIPE_LENGTH = 1.2f;
// World units a non-food item's flight passes beside the basket's wall.
constexpr float CLEARANCE = 0.6f;
// The sweep of the aim, then a finer one around the best of it.
constexpr float COARSE_STEP = 0.5f;
constexpr float FINE_STEP = 0.05f;
// Far below any real margin, so a flight that never comes down through the basket loses against
// every flight that does.
constexpr float MISS = -1e9f;

// Distance from the item's edge to the nearest side of the opening, negative once it sticks out.
// With both half sizes 1, radius 0.2 and an item 0.3 off centre in x, the sides leave 0.5 and 0.8,
// so the result is 0.5.
float Inside(const BasketShape& b, engine::Vector3 p, float radius) {
  return std::min(b.halfX - radius - std::abs(p.x - b.centre.x), b.halfZ - radius - std::abs(p.z - b.centre.z));
}

// Takes the largest half size over all colliders and axes, so a long item counts as a ball of its
// full length. Without colliders the radius is 0.
float ItemRadius(const engine::GameObject& item) {
  float radius = 0;
  for (const engine::Collider* c : item.GetComponentsInChildren<engine::Collider>()) {
    const engine::Vector3 e = c->GetBounds().extents;
    radius = std::max({radius, e.x, e.y, e.z});
  }
  return radius;
}

}  // namespace

bool Solver::FindBasket(BasketShape& basket) {
  for (engine::Collider* floor : engine::FindObjectsOfType<engine::Collider>()) {
    engine::GameObject* object = floor->GetGameObject();
    if (object->GetName().find("Basket") == std::string::npos) continue;
    const engine::Bounds b = floor->GetBounds();
    basket.centre = {b.center.x, b.GetMax().y, b.center.z};
    basket.halfX = b.extents.x;
    basket.halfZ = b.extents.z;
    basket.rimTop = b.GetMax().y;
    // The rim starts at the floor's own top and can only rise, so a basket without a parent or
    // without other colliders is treated as having no wall.
    if (engine::Transform* parent = object->GetTransform()->GetParent())
      for (engine::Collider* rim : parent->GetGameObject()->GetComponentsInChildren<engine::Collider>())
        if (rim != floor) basket.rimTop = std::max(basket.rimTop, rim->GetBounds().GetMax().y);
    return true;
  }
  return false;
}

// Both planes are raised by the radius, since the model tracks the item's centre and its underside
// arrives that much earlier. The smaller of the two margins counts: clearing the rim is no use if
// the item has drifted into a wall by the time it reaches the floor.
float Solver::Margin(const ThrowModel& model, const BasketShape& basket, engine::Vector3 start, float degrees,
                     float mass, float radius) {
  engine::Vector3 overRim, onFloor;
  if (!model.Crossing(start, degrees, mass, basket.rimTop + radius, overRim)) return MISS;
  if (!model.Crossing(start, degrees, mass, basket.centre.y + radius, onFloor)) return MISS;
  return std::min(Inside(basket, overRim, radius), Inside(basket, onFloor, radius));
}

float Solver::BestAim(const ThrowModel& model, const BasketShape& basket, engine::Vector3 start, float mass,
                      float radius, bool isFood, float& margin) {
  if (!isFood) {
    // Wide of the basket by CLEARANCE where the flight passes it, at the
    // smallest turn that does so, straight ahead first.
    const float depth = std::max(basket.centre.z - start.z, 0.1f);
    // Treats the path as a straight line seen from above. With the basket dead ahead at depth 5,
    // halfX 1 and radius 0.2, the line must pass 1.8 to the side: 19.5 degrees gives 1.77, 20
    // gives 1.82, so 20 is taken, to the right because that side is tried first.
    for (float a = 0; a <= Game::MAX_ANGLE + 1e-3f; a += COARSE_STEP) {
      for (float side : {a, -a}) {
        const float x = start.x + depth * std::tan(side * 3.14159265358979f / 180.0f);
        if (std::abs(x - basket.centre.x) >= basket.halfX + radius + CLEARANCE) {
          margin = Margin(model, basket, start, side, mass, radius);
          return side;
        }
      }
    }
    // No allowed angle clears the basket, so turn as far as possible away from it.
    const float side = basket.centre.x >= start.x ? -Game::MAX_ANGLE : Game::MAX_ANGLE;
    margin = Margin(model, basket, start, side, mass, radius);
    return side;
  }
  float best = 0, bestMargin = MISS;
  auto consider = [&](float a) {
    const float m = Margin(model, basket, start, a, mass, radius);
    // Strictly greater, so the first of equal aims stays, and if every flight misses the aim
    // remains 0 with margin MISS.
    if (m > bestMargin) bestMargin = m, best = a;
  };
  for (float a = -Game::MAX_ANGLE; a <= Game::MAX_ANGLE + 1e-3f; a += COARSE_STEP) consider(a);
  // Copied because consider may change best while the fine sweep is running, which would shift the
  // loop's bounds.
  const float around = best;
  for (float a = around - COARSE_STEP; a <= around + COARSE_STEP + 1e-4f; a += FINE_STEP)
    if (std::abs(a) <= Game::MAX_ANGLE) consider(a);
  margin = bestMargin;
  return best;
}

engine::Routine Solver::Play(Game& game) {
  engine::Ref<Game> ref(&game);
  for (;;) {
    // Named, not a temporary in the co_await: g++ 12 destroys the captures
    // of such a temporary twice.
    const engine::WaitUntil ready{[ref] {
      Game* g = ref.Get();
      // A destroyed or finished game also counts as ready; otherwise the wait would never end and
      // the routine could not leave.
      if (!g || g->HasEnd()) return true;
      if (!g->IsRunning() || !g->IsReady() || !g->InFlight().empty()) return false;
      engine::GameObject* basket = g->objBacket.Get();
      return !basket || !engine::Tweens::IsTweening(basket->GetTransform());
    }};
    co_await ready;
    // The game may be destroyed during any wait, so the pointer is fetched again from the Ref
    // after waiting.
    Game* g = ref.Get();
    if (!g || g->HasEnd() || g->isWin) co_return;
    engine::Rigidbody* body = g->objShoot.Get();
    FoodItem* item = body ? body->GetGameObject()->GetComponent<FoodItem>() : nullptr;
    BasketShape basket;
    if (!item || !FindBasket(basket)) {
      platform::log::Warning("Review: solver finds no loaded item or no basket");
      co_return;
    }
    ThrowModel model;
    model.gravity = engine::Physics::GetGravity();
    model.fixedDeltaTime = engine::Time::FixedDeltaTime();
    const engine::Vector3 start = body->GetTransform()->GetPosition();
    float margin = 0;
    const float aim = BestAim(model, basket, start, body->mass, ItemRadius(*body->GetGameObject()), item->isFood, margin);

    // The press goes where the launcher appears on screen, and anchor is the surface point under
    // that spot, from which the swipe is laid out.
    const engine::Vector2 press = ScreenPoint(start);
    engine::Vector3 anchor;
    if (!SurfacePoint(press, anchor)) {
      platform::log::Warning("Review: solver finds no throwing surface over the launcher");
      co_return;
    }
    PointerDown(press);
    co_await engine::NextFrame{};
    co_await engine::NextFrame{};
    g = ref.Get();
    if (!g || g->HasEnd()) co_return;
    if (!g->isTouchInside) {
      // Something in front of the surface (the opening dialog) took the press.
      PointerUp(press);
      co_await engine::WaitForSeconds{0.2f};
      continue;
    }
    const float rad = aim * 3.14159265358979f / 180.0f;
    // Sine in x and cosine in y is the inverse of Game::AimAngle: an aim of 30 gives (0.5, 0.87),
    // which is read back as 30 degrees.
    const engine::Vector3 direction{std::sin(rad), std::cos(rad), 0.0f};
    // At least one step, which avoids a division by zero and guarantees a drag before the release.
    // With 6 frames the finger advances 0.2 units a frame.
    const int frames = std::max(1, swipeFrames);
    engine::Vector2 last = press;
    for (int f = 1; f <= frames; ++f) {
      last = ScreenPoint(anchor + direction * (SWIPE_LENGTH * static_cast<float>(f) / static_cast<float>(frames)));
      PointerMove(last);
      co_await engine::NextFrame{};
    }
    PointerUp(last);
    co_await engine::NextFrame{};
    co_await engine::NextFrame{};
  }
}

}  // namespace ReviewGame

DW_REGISTER_COMPONENT(ReviewGame::Solver, "ReviewGame.Solver") {
  t.Field("swipeFrames", &ReviewGame::Solver::swipeFrames);
}

DW_REGISTER_SOLVER("Review", ReviewGame::Solver);
