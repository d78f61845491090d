#pragma once
// The jar of the shake-down game. Include ShakeDownGame.h, not this file.

#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "src/audio/audio.h"
#include "src/games/ShakeDownGame/game.h"

namespace ShakeDownGame {

// The jar: a kinematic body whose colliders (walls, floor, neck) hold the
// candies. Wire OnPointerDown, OnDrag and OnPointerUp to the pointer events
// of a drag surface hit by the 3D raycaster. Only the first touch and the
// mouse buttons count (pointer id <= 0); every event is ignored while the
// jar is not registered with a running game.
//
// Each drag event that hits the surface turns the jar, in its own frame, by
// Euler angles (u.z, 0, u.x) x rotateSpeed x 0.1 degrees, u being the unit
// direction of the hit's motion since the last event: motion along world z
// tilts it about its x axis, motion along world x about its z axis, by the
// same amount whatever the finger's speed. While not dragged (and once the
// game has started) each of its world Euler angles moves back towards 0 by
// rotateSpeed x 10 degrees per second, the shorter way round. Turns are
// physics moves, so the walls push the candies instead of passing through.
class JarItem : public GameItem {
 public:
  engine::Ref<engine::Rigidbody> body;  // the jar's body, turned with physics moves
  float rotateSpeed = 5;                // tilt per drag event rotateSpeed x 0.1 degrees
  float MaxSpeed = 10;                  // bound of the tilt per drag event, degrees
  engine::Vector3 moveOffset{0, 0, 0};     // the last tilt step (x and z, degrees)
  engine::Vector3 startPosition{0, 0, 0};  // world position of the last pointer hit
  bool isDragging = false;
  // Sounds, by id: the jar grabbed, a clink every rattleDegrees of tilt, the
  // jar let go (one drawn from sfxRelease..sfxReleaseLast).
  SoundIDs sfxGrab = SoundIDs::SFX_POP_BUBBLE_1;
  SoundIDs sfxRattle = SoundIDs::SFX_IMPACT_SOFT_1;
  float rattleDegrees = 12;
  SoundIDs sfxRelease = SoundIDs::SFX_WHOOP_SMALL_1;
  SoundIDs sfxReleaseLast = SoundIDs::SFX_WHOOP_SMALL_4;

  void OnPointerDown(engine::BaseEventData* data);
  void OnDrag(engine::BaseEventData* data);
  void OnPointerUp(engine::BaseEventData* data);

  // The tilt of one move to world position p (nothing before the game has
  // started): the step from startPosition, which becomes p. Costs one
  // physics move.
  void ProcessMove(engine::Vector3 p);

  // Returns towards upright (see the class comment).
  void UpdateGame(float dt) override;
  // The physics step after this call carries out the pending turn.
  void FixedUpdateGame(float dt) override;

  // The rotation the jar is turning to: the last physics move not yet
  // carried out, else the body's (the transform's without a body).
  engine::Quaternion CurrentRotation() const;
  // Degrees between the jar's up axis and world up.
  float TiltDegrees() const;
  // Eases the jar upright (the win: the jar is set down). A tween of its
  // transform, which carries the kinematic body along.
  void SettleUpright(float seconds);

 private:
  // The event as a pointer event that counts, or null.
  engine::PointerEventData* Accept(engine::BaseEventData* data) const;
  void TurnTo(engine::Quaternion rotation);

  engine::Quaternion pending_{1, 0, 0, 0};
  bool hasPending_ = false;
  bool settling_ = false;
  float rattle_ = 0;  // degrees of tilt since the last clink
};

}  // namespace ShakeDownGame
