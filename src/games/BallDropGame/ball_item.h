#pragma once
// A ball of the ball-drop game. Include BallDropGame.h, not this file.

#include <vector>

#include "engine/core/core.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "src/games/BallDropGame/game_item.h"

namespace BallDropGame {

// Held (no rigid body, on the template's layer) -> falling (a body with z
// frozen, on dropLayer) -> fusing (the survivor without a body on
// waitLayer) -> falling again a level up; or absorbed into another ball
// (willDeadth) and destroyed; or destroyed by a top-level fusion. Two balls
// of the same level that touch fuse: the one whose contact call runs first
// survives at the pair's midpoint.
class BallItem : public GameItem {
 public:
  // Seconds the pair takes to meet at the midpoint, and from the start of a
  // fusion to the new level.
  static constexpr float MEET_TIME = 0.05f;
  static constexpr float FUSE_TIME = 0.1f;

  engine::Ref<engine::MeshRenderer> render;  // receives the level's material (optional)
  engine::Ref<engine::GameObject> objTrail;  // shown until the first contact (optional)
  std::vector<engine::AssetRef<engine::Material>> listMat;  // one per level, as the game's _listColor
  bool onMerge = false;     // taking part in a fusion
  bool willDeadth = false;  // being absorbed; removed at the end of the fusion
  int waitLayer = 12;       // layer while held or fusing
  int dropLayer = 0;        // layer of a free ball
  bool isAutomatic = false;  // placed in the scene by the level author
  int AutoID = 0;            // level of such a ball
  // The body a drop adds.
  float mass = 1.0f;
  float drag = 0.0f;
  float angularDrag = 0.05f;
  // Caps how fast a ball that grew into its neighbours pushes them away.
  float maxDepenetrationVelocity = 4.0f;

  int GetBallID() const { return BallID; }
  // Sets the level: material listMat[ballID] and scale 0.8 + 0.2 x level.
  // `mat` is not used; the ball's own list decides.
  void OnSetupBallID(int ballID, engine::Material* mat);
  // Lets the ball fall: a rigid body with z frozen, on dropLayer.
  void OnDrop();
  // Marks the ball as absorbed: waitLayer, no body.
  void WillDeadth();
  // Removes the ball (a fusion of two top-level balls).
  void OnExplode();

  // A pre-placed ball drops itself, at its AutoID level.
  void OnEnable() override;
  void OnCollisionEnter(const engine::Collision& collision) override;

  // The radius of the ball's sphere in tfBallPosition units, 0 without one.
  float GetRadius() const;
  bool IsHeld() const;

 private:
  engine::Routine Fuse(engine::Ref<engine::GameObject> other);
  void AddBody();
  void RemoveBody();

  int BallID = 0;
};

}  // namespace BallDropGame
