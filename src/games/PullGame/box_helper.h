#pragma once
// The pull game's rail-track parts and the track builder. Include
// PullGame.h, not this file.

#include <vector>

#include "engine/core/core.h"
#include "src/games/PullGame/game_item.h"
#include "src/games/framework/framework.h"
#include "src/games/rail/rail.h"

namespace PullGame {

using RailSegment = rail::RailSegmentOf<GameItem>;
using StraightRailSegment = rail::StraightRailSegmentOf<RailSegment>;
using CurveRailSegment = rail::CurveRailSegmentOf<RailSegment>;
using Rail = rail::RailOf<GameItem>;

// Lays a track (a chute or a ramp the candies roll on) under its rail's
// node when it is created: the start cap, the segments in order, the end
// cap, then centres the track on the rail's node. A helper game object: the
// game view passes it over for the level's game, and the pieces join that
// game when it begins (its autoAddSceneItems), so the helper only begins
// each piece as it lays it (a straight piece fetches its collider then).
class BoxHelper : public BaseGame::BaseGame {
 public:
  struct SegmentData {
    engine::AssetRef<engine::Prefab> segment;  // carries a StraightRailSegment or a CurveRailSegment
    float paramValue = 1;  // a straight piece's length; for a curve, negative mirrors it
    static void Fields(engine::RecordFields<SegmentData>& f);
  };

  engine::AssetRef<engine::Prefab> startCap;
  engine::AssetRef<engine::Prefab> endCap;
  std::vector<SegmentData> segments;
  engine::Ref<Rail> rail;  // its node is the track root
  float startAngle = 90;   // degrees: the first piece's heading; the final heading after the build
  engine::Vector3 centerPosition{0, 0, 0};  // the track root's local position after the build

  bool IsHelper() const override { return true; }
  void Awake() override;

  // What the build laid (empty before it ran or without a rail).
  const rail::TrackBuilt& Built() const { return built; }

 private:
  rail::TrackBuilt built;
};

}  // namespace PullGame
