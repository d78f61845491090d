#pragma once
// The knife of the slice game and its cook. Include SliceGame.h, not this file.

#include <vector>

#include "engine/animation/animation.h"
#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "src/games/SliceGame/game_item.h"
#include "src/games/controls/controls.h"

namespace SliceGame {

// The knife: its animator chops ("action", a loop) while the touch surface is
// held and rests ("idle") when it is let go; its trigger volume, on the same
// object as its kinematic body, cuts the "Slice" pieces it meets and loses
// the level at the first "Obstacle" (with a calibrated tap delay, only when
// the knife is still held that long after the hit: Comfort::TapDelay). The chop clip calls OnSliceDone when the
// blade lands; the win clip calls OnKnifeComplete, which plays the win scene:
// a shake, the retained pieces dropped into the bowl (tfDrop), the camera
// turned onto the bowl.
class KnifeItem : public GameItem {
 public:
  // Physics layer of the pieces kept for the bowl; it meets the bowl only.
  static constexpr int RETAINED_LAYER = 20;
  // A cut piece flies straight up at a speed in this range (units per second)
  // and spins at up to SPIN on each axis (radians per second).
  static constexpr float LIFT_MIN = 3.0f;
  static constexpr float LIFT_MAX = 8.0f;
  static constexpr float SPIN = 60.0f;
  // Seconds a cut piece that is not kept lives on.
  static constexpr float PIECE_LIFETIME = 5.0f;
  // Out of 99 draws, how many keep the piece for the bowl.
  static constexpr int RETAIN_CHANCES = 10;

  engine::Ref<engine::Animator> _anim;      // triggers "action", "idle", "lose", "win"
  bool canPlay = true;
  engine::Ref<CameraShake> cameraShake;     // on the level camera (optional)
  engine::Ref<engine::Animator> _bobAnim;   // the cook: trigger "win" (optional)
  engine::Ref<engine::Transform> tfDrop;    // the bowl's drop point (optional)
  bool isWin = false;                       // the win scene has begun
  std::vector<engine::Ref<engine::Rigidbody>> listChop;  // pieces kept for the bowl
  // Where the win scene turns the camera: world position and Euler angles.
  engine::Vector3 winCameraPosition{3.3f, 8.1f, -5.8f};
  engine::Vector3 winCameraAngles{30.0f, -34.0f, 0.0f};
  // Bursts shown where a piece is cut and where the blade hits an obstacle (optional).
  engine::AssetRef<engine::Prefab> sliceEffect;
  engine::AssetRef<engine::Prefab> hitEffect;
  engine::Ref<engine::Transform> tfChop;  // cut pieces fly under it (the scene root when unset)

  // Wired to the press and release of the full-screen touch surface; only the
  // first touch and mouse buttons count. Both fire their trigger only while
  // the knife belongs to the game and canPlay holds; a release mid-chop
  // fires "idle" at once.
  void OnPointerDown(engine::BaseEventData* data);
  void OnPointerUp(engine::BaseEventData* data);
  // Animation events: the blade lands (a light pulse and the chop sound); the
  // win clip's strike starts the win scene (once).
  void OnSliceDone();
  void OnKnifeComplete();
  // Called by the game when the level is won: no more input; "win" on the
  // knife and the cook.
  void OnGameComplete();

  // Cuts a "Slice" piece: it flies up and spins, the game scores one, and
  // one draw decides whether it is destroyed after PIECE_LIFETIME or kept
  // for the bowl. A body that is no longer kinematic was cut already and is
  // ignored, so each piece scores once.
  void SlicePiece(engine::Rigidbody* body);

  void OnTriggerEnter(engine::Collider* other) override;

  // For the solver and tests: the world box of the knife's trigger volume
  // now (zero without one), and whether the touch is held.
  engine::Bounds GetBladeBounds() const;
  bool IsHolding() const { return holding; }

 private:
  void HitObstacle(engine::GameObject* obstacle);
  void Burst(const engine::AssetRef<engine::Prefab>& effect, engine::Vector3 at, const std::vector<engine::Color>* colors);
  engine::Routine WinScene();
  // The hit loses only when the knife is still held `delay` seconds later.
  engine::Routine JudgeHit(engine::Ref<engine::GameObject> obstacle, float delay);
  bool Accepts(engine::BaseEventData* data) const;

  bool holding = false;
  bool pendingHit = false;  // a hit waits for the player's calibrated delay
};

}  // namespace SliceGame
