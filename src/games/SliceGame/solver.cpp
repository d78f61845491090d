/*
 * Plays the slice game by looking ahead along the belt. Each frame Look turns the colliders of
 * uncut pieces and obstacles into the earliest arrival time of each kind, WantsHold weighs the
 * two, and Play presses or releases the pointer when the answer changes. Negative times mean
 * nothing is coming, so they must be tested before any comparison.
 */
#include <algorithm>

#include "engine/physics/physics.h"
#include "src/games/SliceGame/SliceGame.h"

namespace SliceGame {

namespace {

// Seconds until [z0, z1] (moving toward -z at `speed`) meets the blade's
// [b0, b1]: 0 while they overlap, negative once it has passed.
float Arrival(float z0, float z1, float b0, float b1, float speed) {
  // With the blade at [-1, 1] and speed 10, a box at [4, 5] arrives in (4 - 1) / 10 = 0.3 s, one
  // at [0, 3] gives 0, and one at [-3, -2] has passed. A belt that stands still brings nothing
  // new, hence -1.
  if (z1 < b0) return -1.0f;
  if (z0 <= b1) return 0.0f;
  return speed > 0 ? (z0 - b1) / speed : -1.0f;
}

void Earliest(float& best, float t) {
  if (t >= 0 && (best < 0 || t < best)) best = t;
}

}  // namespace

Solver::Outlook Solver::Look(const Game& game) {
  Outlook out;
  const KnifeItem* knife = game.knifeItem.Get();
  if (!knife) return out;
  const engine::Bounds blade = knife->GetBladeBounds();
  const float b0 = blade.GetMin().z, b1 = blade.GetMax().z;
  for (const FoodItem* food : game.GetFoods()) {
    const engine::Transform* belt = food->GetTransform();
    for (int i = 0; i < belt->GetChildCount(); ++i) {
      const engine::GameObject* piece = belt->GetChild(i)->GetGameObject();
      if (piece->IsDestroyed()) continue;
      const bool obstacle = piece->CompareTag(OBSTACLE_TAG);
      if (!obstacle && !piece->CompareTag(SLICE_TAG)) continue;
      if (!obstacle) {
        const auto* body = piece->GetComponent<engine::Rigidbody>();
        // Obstacles skip this test, so they count with or without a body.
        if (!body || !body->isKinematic) continue;  // cut already
      }
      for (const engine::Collider* collider : piece->GetComponentsInChildren<engine::Collider>()) {
        const engine::Bounds box = collider->GetBounds();
        Earliest(obstacle ? out.obstacle : out.piece, Arrival(box.GetMin().z, box.GetMax().z, b0, b1, game.speed));
      }
    }
  }
  return out;
}

bool Solver::WantsHold(const Game& game, const Outlook& outlook, float dt) const {
  if (outlook.piece < 0 || outlook.piece > chopReach) return false;
  if (outlook.obstacle < 0) return true;
  // Time the belt needs for the release plus the margin. With dt 0.02, speed 10 and the default
  // settings it is 3 * 0.02 + 0.25 / 10 = 0.085 s; an obstacle at exactly that time already forces
  // a release.
  const float guard = static_cast<float>(releaseFrames) * dt + (game.speed > 0 ? margin / game.speed : 0.0f);
  return outlook.obstacle > guard;
}

engine::Routine Solver::Play(Game& game) {
  engine::Ref<Game> ref(&game);
  for (;;) {
    // Fetched again after every frame, because the game or the knife may be destroyed while the
    // routine waits.
    Game* g = ref.Get();
    KnifeItem* knife = g ? g->knifeItem.Get() : nullptr;
    if (!g || !knife || g->isWin || !knife->canPlay) break;
    // The longer of the two steps, so that short frames do not shrink the guard below what the
    // physics step needs.
    const float dt = std::max(engine::Time::DeltaTime(), engine::Time::FixedDeltaTime());
    const bool hold = WantsHold(*g, Look(*g), dt);
    const engine::Vector2 at = ScreenPoint(knife->GetTransform()->GetPosition());
    if (hold && !IsPointerHeld()) PointerDown(at);
    else if (!hold && IsPointerHeld()) PointerUp(at);
    co_await engine::NextFrame{};
  }
  // The level can end in mid-hold; the touch must not stay down afterwards.
  if (IsPointerHeld()) {
    PointerUp(ScreenPoint(engine::Vector3(0.0f)));
    co_await engine::NextFrame{};
  }
}

}  // namespace SliceGame

DW_REGISTER_COMPONENT(SliceGame::Solver, "SliceGame.Solver") {
  t.Field("chopReach", &SliceGame::Solver::chopReach);
  t.Field("releaseFrames", &SliceGame::Solver::releaseFrames);
  t.Field("margin", &SliceGame::Solver::margin);
}

DW_REGISTER_SOLVER("Slice", SliceGame::Solver);
