#pragma once
// The hook game. Include HookGame.h, not this file.

#include <vector>

#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "src/games/HookGame/game_item.h"
#include "src/games/HookGame/ring.h"
#include "src/games/framework/framework.h"

namespace HookGame {

// One per level scene: builds the track and threads its rings at creation,
// turns it with the finger's angle about its centre, slides the threaded
// rings along the wire each physics step and counts the rings that score or
// are lost.
class Game : public BaseGame::Game<Game, GameItem> {
 public:
  static constexpr float GAME_GRAVITY = -15.0f;

  struct RingData {
    float distance = 0;  // along the piece from its start
    engine::Color color{1, 1, 1, 1};
    static void Fields(engine::RecordFields<RingData>& f) {
      f.Field("distance", &RingData::distance);
      f.Field("color", &RingData::color);
    }
  };
  struct SegmentData {
    engine::AssetRef<engine::Prefab> segment;  // carries a straight or curved piece
    float paramValue = 1;                      // straight: length; curve: < 0 mirrors it
    std::vector<RingData> ringData;
    static void Fields(engine::RecordFields<SegmentData>& f) {
      f.Field("segment", &SegmentData::segment);
      f.Field("paramValue", &SegmentData::paramValue);
      f.Field("ringData", &SegmentData::ringData);
    }
  };

  // ---- content ----
  engine::AssetRef<engine::Prefab> startCap;  // the closed end: rings stop against it
  engine::AssetRef<engine::Prefab> endCap;    // the open tip
  std::vector<SegmentData> segments;
  engine::Ref<Rail> rail;
  engine::Ref<engine::Transform> ringRoot;
  engine::AssetRef<engine::Prefab> ringPrefab;  // carries a Ring and a rigid body
  float startAngle = 90.0f;                     // degrees
  float rotationMaxSpeed = 10.0f;               // radians per second
  engine::Ref<engine::GameObject> touchZone;
  int targetRingCount = 0;  // 0: every ring
  engine::AssetRef<engine::Prefab> scoreEffect;  // burst where a ring scores (optional)
  engine::AssetRef<engine::Prefab> loseEffect;   // puff where a ring is lost (optional)
  engine::Ref<engine::Transform> goalBowl;       // bobs when a ring lands in it (optional)

  // ---- the bead model of the threaded rings ----
  // Where the first ring rests against the start cap, and the distance
  // between two touching rings, along the wire (track units).
  float startStop = 0.3f;
  float ringGap = 0.16f;
  // Sliding friction of a ring on the wire: a share of the push the wire
  // takes, and a drag per second on the speed along it.
  float wireFriction = 0.15f;
  float wireDrag = 4.0f;

  // ---- run-time state (public for the solver and tests) ----
  engine::Ref<engine::Transform> railRoot;
  engine::Vector2 centerPosition{0, 0};
  bool isDragging = false;
  bool isTouchInside = false;
  float dragAngle = 0, lastDragAngle = 0;  // radians
  float curRailAngle = 0;                  // radians
  int ringCount = 0, ringEndCount = 0, ringEndFailCount = 0;
  engine::Vector3 saveGravity{0, 0, 0};
  rail::TrackBuilt track;               // the built path, centred on the root
  std::vector<engine::Ref<Ring>> rings;  // placed, in the order placed

  int GetColorID() override { return 1; }

  // The framework's creation step, then the track build with its rings.
  void Awake() override;
  void BeginGame(bool isRefresh) override;
  void EndGame(bool isRefresh) override;
  // The framework's step (every ring), the steering, then the threaded rings slide.
  void FixedUpdateGame(float dt) override;

  // Wired to touchZone's pointer events.
  void OnBeginDrag(engine::BaseEventData* data);
  void OnDrag(engine::BaseEventData* data);
  void OnEndDrag(engine::BaseEventData* data);
  void OnPointerEnter(engine::BaseEventData* data);
  void OnPointerExit(engine::BaseEventData* data);

  // A ring scored (valid) or was lost.
  void EndRing(bool valid, Ring* ring = nullptr);

  // The finger's angle about the centre for a world point, radians.
  float FingerAngle(engine::Vector3 world) const;
  // One physics step of the turn: δ is the finger's turn since the last
  // step, taken the short way round (so crossing atan2's jump at ±π turns
  // the track by the finger's small motion, never a full turn); the track
  // follows it by at most rotationMaxSpeed·dt and the rest is dropped.
  void Steer(float dt);
  // One physics step of the bead model: gravity and the pull of the turn
  // along the wire, friction, the start cap and the rings in each other's
  // way; a ring past the open end is let go. Costs a pass over the rings.
  void SlideRings(float dt, float angularSpeed);
  // Where the path point at `distance` is in the world, and the wire's
  // world direction there, at track angle `angle`.
  engine::Vector3 PathWorld(float distance, float angle, engine::Vector3* direction = nullptr) const;
  // The rings still threaded, in path order.
  std::vector<Ring*> ThreadedRings() const;

  // The centre the track turns about, in the world.
  engine::Vector3 Pivot() const;

 private:
  void SpawnRing(engine::Vector2 at, float heading, float distance);
  void Burst(const engine::Prefab* effect, engine::Vector3 at) const;
  void BobBowl();
};

}  // namespace HookGame
