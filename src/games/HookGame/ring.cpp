#include <string>

#include "platform/log/log.h"
#include "src/games/HookGame/HookGame.h"

namespace HookGame {

namespace {
// The layer of a name from the layer settings; a world started without them
// (a test, a tool) reads them first. -1, with one log line, when unnamed.
int LayerNamed(const std::string& name) {
  int layer = engine::LayerMask::NameToLayer(name);
  if (layer < 0) {
    engine::LayerMask::Load();
    layer = engine::LayerMask::NameToLayer(name);
  }
  if (layer < 0) platform::log::Warning("Hook: no \"" + name + "\" layer in the layer settings; rings cannot tell it");
  return layer;
}
}  // namespace

void Ring::Awake() {
  GameItem::Awake();
  ringBody = GetComponent<engine::Rigidbody>();
  floorLayer = LayerNamed("Floor");
  hitBoxLayer = LayerNamed("HitBox");
  // A ring let go with the wire still through its hole must not be shot out.
  if (engine::Rigidbody* body = ringBody.Get()) body->maxDepenetrationVelocity = 0;
}

void Ring::Thread(float distance) {
  onRail = true;
  railDistance = distance;
  railSpeed = 0;
  if (engine::Rigidbody* body = ringBody.Get()) body->isKinematic = true;
}

void Ring::Release(engine::Vector3 velocity) {
  onRail = false;
  engine::Rigidbody* body = ringBody.Get();
  if (!body) return;
  body->isKinematic = false;
  body->SetVelocity(velocity);
}

void Ring::FixedUpdateGame(float dt) {
  if (hasEnded || !GetGame()) return;
  if (isTouchingFloor) {
    touchFloorTime += dt;
    if (touchFloorTime > TOUCH_FLOOR_TIME_LIMIT) End(false);
    return;
  }
  const engine::Rigidbody* body = ringBody.Get();
  const float y = body ? body->GetPosition().y : GetTransform()->GetPosition().y;
  if (y < LIMIT_Y) End(false);
}

void Ring::FloorContact(bool begins) {
  if (hasEnded) return;
  if (begins) {
    isTouchingFloor = true;
    if (collisionCount == 0) touchFloorTime = 0;
    ++collisionCount;
    return;
  }
  --collisionCount;
  if (collisionCount <= 0) {
    collisionCount = 0;
    isTouchingFloor = false;
  }
}

void Ring::OnCollisionEnter(const engine::Collision& collision) {
  if (collision.gameObject && collision.collider && collision.collider->GetGameObject()->GetLayer() == floorLayer)
    FloorContact(true);
}

void Ring::OnCollisionExit(const engine::Collision& collision) {
  if (collision.gameObject && collision.collider && collision.collider->GetGameObject()->GetLayer() == floorLayer)
    FloorContact(false);
}

void Ring::OnTriggerEnter(engine::Collider* other) {
  // A ring still on the wire is not in the goal, whatever the wire dips into.
  if (hasEnded || onRail || !other || other->GetGameObject()->GetLayer() != hitBoxLayer) return;
  End(true);
}

void Ring::End(bool valid) {
  if (hasEnded) return;
  hasEnded = true;
  onRail = false;
  Delete();
  if (Game* owner = GetGame()) owner->EndRing(valid, this);
}

}  // namespace HookGame

DW_REGISTER_COMPONENT(HookGame::Ring, "HookGame.Ring") {
  using HookGame::Ring;
  BaseGame::DescribeGameItem(t);
  t.Field("ringBody", &Ring::ringBody);
}
