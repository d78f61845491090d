#pragma once
// The character of the snack game. Include SnackGame.h, not this file.

#include "engine/animation/animation.h"
#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"

namespace SnackGame {

class Game;

// Steered through a drag surface over the field: a press starts the game
// (the first time) and aims, a drag re-aims at the point under the finger,
// a release stops it. While the finger is down it runs at moveSpeed in the
// aimed direction, turns toward it at rotateSpeed, and slides along the
// rim of the field. Its body is kinematic: it pushes items and hears their
// contacts but nothing pushes it.
class MovingPlayer : public engine::Component {
 public:
  static constexpr float SMALL_MOVEMENT = 1e-7f;
  static constexpr float HOP_HEIGHT = 0.4f;
  static constexpr float HOP_TIME = 0.24f;

  engine::Ref<Game> game;  // the level's game; without one the character ignores input
  float moveSpeed = 8.0f;    // units per second
  float rotateSpeed = 720.0f;  // degrees per second
  engine::Ref<engine::Animator> animator;  // bool "IsRunning", trigger "die" (optional)
  engine::Ref<engine::GameObject> objScore;  // scoring effect, restarted on each point (optional)
  // Hops a little on each point; a node between the root and the animated
  // body, so the hop and the run cycle add up (optional).
  engine::Ref<engine::Transform> tfHop;
  bool isDragging = false;
  engine::Vector3 moveOffset{0, 0, 0};     // run direction and reach
  engine::Vector3 startPosition{0, 0, 0};  // world point of the last press

  // Wired to the drag surface's PointerDown, Drag and PointerUp. Only pointer
  // events of the first touch or a mouse button (id <= 0) count.
  void OnPointerDown(engine::BaseEventData* data);
  void OnDrag(engine::BaseEventData* data);
  void OnPointerUp(engine::BaseEventData* data);

  // Restarts the scoring effect and hops (HOP_HEIGHT up and down in HOP_TIME).
  void OnScore();
  // Fires "die".
  void OnDeath();
  // The body's position (the transform's without a body).
  engine::Vector3 GetPosition() const;
  // The circle the character runs in: the game's fieldRadius.
  float FieldRadius() const;

  void Awake() override;
  void Update() override;

 private:
  engine::PointerEventData* Accept(engine::BaseEventData* data) const;
  void AimAt(engine::Vector3 target);
  void SetRunning(bool running);

  engine::Rigidbody* body = nullptr;
};

}  // namespace SnackGame
