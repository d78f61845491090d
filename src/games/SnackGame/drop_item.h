#pragma once
// A falling item of the snack game. Include SnackGame.h, not this file.

#include "engine/animation/animation.h"
#include "engine/core/core.h"
#include "engine/physics/physics.h"
#include "src/games/SnackGame/game_item.h"

namespace SnackGame {

// Dropped by the game from a template of its listFoods: it gets a rigid body
// and falls. Its contacts decide its outcome:
//
//   touches       BOB, food     BOB, not food   TOILET, food    TOILET, not food
//   a "wall"      loss          point           point           countdown
//   the "player"  point         loss            loss            point
//
// and it is removed afterwards (never with isBob; the countdown keeps it).
// The countdown: TimeWait - 2 s, the warning animator switched on, 2 s, a
// loss. An item has one outcome: once it scored or lost, later contacts
// (a kept isBob item touched again, a removed item before it is destroyed)
// change nothing, and eating it ends its countdown.
class DropItem : public GameItem {
 public:
  // Seconds the warning runs before a lying item loses.
  static constexpr float WARNING_TIME = 2.0f;

  bool isFood = true;
  bool isBob = false;  // stays in the scene after its outcome
  engine::Ref<engine::Animator> _actionAnim;  // warning, switched on before a countdown ends (optional)
  float startY = 0;          // world height when dropped
  bool isCountTime = false;  // its countdown is running
  engine::Ref<engine::GameObject> objShadow;  // a soft disc under the item (content only)
  // The body a drop adds.
  float mass = 1.0f;
  float drag = 0.0f;
  float angularDrag = 2.0f;

  // Gives the item its falling body (a kinematic copy of a template is made dynamic).
  void AddBody();
  // The item scored or lost and is out of play.
  bool IsResolved() const { return resolved; }
  // Seconds its countdown has left, or a negative value without one.
  float CountdownLeft() const;

  void OnCollisionEnter(const engine::Collision& collision) override;

 private:
  engine::Routine Countdown(float total);
  // The item's outcome: a point or a loss, then removal unless isBob.
  void Resolve(bool scores);

  bool resolved = false;
  bool countStarted = false;
  float countEndsAt = 0;
  engine::RoutineHandle countdown;
};

}  // namespace SnackGame
