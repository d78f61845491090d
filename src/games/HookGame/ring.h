#pragma once
// A ring threaded on the track. Include HookGame.h, not this file.

#include "engine/core/core.h"
#include "engine/physics/physics.h"
#include "src/games/HookGame/game_item.h"

namespace HookGame {

// While threaded, a ring is a bead on the wire: its body is kinematic and
// the game slides it along the track's path (Game::SlideRings), so the wire
// can never pass through it however fast the track turns. Once it runs off
// the open end it is let go as a dynamic body with the velocity it had, and
// falls into the goal zone ("HitBox" layer) to score, or onto the floor
// ("Floor" layer) where it is lost after lying TOUCH_FLOOR_TIME_LIMIT seconds
// in one stretch, or out of the level below LIMIT_Y.
class Ring : public GameItem {
 public:
  static constexpr float LIMIT_Y = -10.0f;
  static constexpr float TOUCH_FLOOR_TIME_LIMIT = 2.0f;  // seconds

  engine::Ref<engine::Rigidbody> ringBody;
  int floorLayer = -1;
  int hitBoxLayer = -1;
  bool hasEnded = false;
  bool isTouchingFloor = false;
  float touchFloorTime = 0;
  int collisionCount = 0;

  // The bead on the wire: distance from the start cap along the path
  // (track units) and speed along it (units per second, towards the open
  // end when positive).
  bool onRail = false;
  float railDistance = 0;
  float railSpeed = 0;

  void Awake() override;
  void FixedUpdateGame(float dt) override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnCollisionExit(const engine::Collision& collision) override;
  void OnTriggerEnter(engine::Collider* other) override;

  // Colours are carried by the level but not shown.
  void SetColor(engine::Color) {}
  // Threads the ring at `distance` along the path.
  void Thread(float distance);
  // Lets the ring go off the wire as a dynamic body moving at `velocity`.
  void Release(engine::Vector3 velocity);

  // Counts a floor contact starting or ending (what the contact calls do).
  void FloorContact(bool begins);
  // Scores (true) or fails (false), once.
  void End(bool valid);
};

}  // namespace HookGame
