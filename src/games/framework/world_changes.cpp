/*
 * Wraps the engine's global physics and time setters so that a run's changes can be undone. An
 * empty optional or an absent pair means the run has not touched that setting, and Restore walks
 * whatever was stored.
 */
#include "src/games/framework/world_changes.h"

#include <algorithm>

#include "engine/physics/physics.h"

namespace BaseGame {

void WorldChanges::SetGravity(engine::Vector3 gravity) {
  // Read before the write below, and only once: a second call would otherwise save the run's own
  // gravity as the one to restore.
  if (!gravity_) gravity_ = engine::Physics::GetGravity();
  engine::Physics::SetGravity(gravity);
}

void WorldChanges::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
  // The matrix is symmetric: (a, b) and (b, a) are one setting.
  auto same = [layerA, layerB](const LayerPair& p) {
    return (p.a == layerA && p.b == layerB) || (p.a == layerB && p.b == layerA);
  };
  // After (3, 5), a call with (5, 3) finds the same entry and stores nothing.
  if (std::none_of(layers_.begin(), layers_.end(), same))
    layers_.push_back({layerA, layerB, engine::Physics::GetIgnoreLayerCollision(layerA, layerB)});
  engine::Physics::IgnoreLayerCollision(layerA, layerB, ignore);
}

void WorldChanges::SetFixedDeltaTime(float seconds) {
  if (!fixedDeltaTime_) fixedDeltaTime_ = engine::Time::FixedDeltaTime();
  engine::Time::SetFixedDeltaTime(seconds);
}

void WorldChanges::ShowWhileRunning(engine::GameObject* object) {
  if (!object) return;
  object->SetActive(true);
  shown_.emplace_back(object);
}

void WorldChanges::Restore() {
  if (gravity_) engine::Physics::SetGravity(*gravity_);
  if (fixedDeltaTime_) engine::Time::SetFixedDeltaTime(*fixedDeltaTime_);
  for (const LayerPair& p : layers_) engine::Physics::IgnoreLayerCollision(p.a, p.b, p.ignored);
  for (const engine::Ref<engine::GameObject>& o : shown_)
    if (engine::GameObject* object = o.Get()) object->SetActive(false);
  gravity_.reset();
  fixedDeltaTime_.reset();
  layers_.clear();
  shown_.clear();
}

// A setting counts as changed once its setter has run, even if the new value equals the old one.
bool WorldChanges::HasChanges() const {
  return gravity_ || fixedDeltaTime_ || !layers_.empty() || !shown_.empty();
}

}  // namespace BaseGame
