#pragma once
// The track build: end caps and pieces laid one after another under the
// track root, then centred on it. Include rail.h, not this file.

#include <limits>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "platform/log/log.h"
#include "src/games/rail/parts.h"
#include "src/games/rail/track_path.h"

namespace rail {

// What a build made: the centring offset it subtracted, the final heading,
// the root's local position, and every placed piece in order with its start
// already centred (so the frames describe the track as it stands).
struct TrackBuilt {
  engine::Vector2 offset{0, 0};
  float endHeading = 0;
  engine::Vector3 centerPosition{0, 0, 0};
  std::vector<PieceFrame> pieces;
  // Path length from the start cap to the end cap.
  float Length() const;
  // The point `distance` along the whole track (clamped to its two ends).
  PathPoint PointAt(float distance) const;
};

// Lays a track under `railRoot`. Data is a game's segment record with
// `segment` (a prefab carrying a Straight or Curve piece) and `paramValue`
// (a straight piece's length; for a curve, a negative value mirrors it).
// Each piece is instantiated at the running position and heading, registered
// with `game` (AddObject begins it), stretched or mirrored, and handed to
// `onPiece(index, piece, frame)` before the cursor moves past it; frame
// holds the uncentred start. Then the end cap goes on, and every child of
// the root is shifted by minus the centre of the joints' box. A segment
// whose prefab is missing or carries no piece is skipped with one log line.
// Costs one instantiation per piece and cap and one pass over the root's
// children.
template <class Straight, class Curve, class Owner, class Data, class OnPiece>
TrackBuilt BuildTrack(Owner& game, engine::Transform* railRoot, const engine::Prefab* startCap,
                      const engine::Prefab* endCap, const std::vector<Data>& segments, float startAngle,
                      OnPiece&& onPiece) {
  using Segment = typename Straight::SegmentBase;
  TrackBuilt built;
  if (!railRoot) {
    platform::log::Warning("Rail: no track root; nothing built");
    return built;
  }
  auto place = [&](const engine::Prefab* prefab, engine::Vector2 at, float heading) -> engine::GameObject* {
    if (!prefab) return nullptr;
    engine::GameObject* object = engine::Instantiate(prefab, railRoot);
    object->GetTransform()->SetLocalPosition({at.x, at.y, 0.0f});
    object->GetTransform()->SetLocalRotation(engine::math::Euler(0.0f, 0.0f, heading));
    return object;
  };
  TrackCursor cursor(startAngle);
  place(startCap, {0, 0}, -startAngle);
  for (size_t i = 0; i < segments.size(); ++i) {
    const Data& data = segments[i];
    engine::GameObject* object = place(data.segment.Get(), cursor.Position(), cursor.Heading());
    Segment* piece = object ? object->template GetComponent<Segment>() : nullptr;
    if (!piece) {
      platform::log::Warning("Rail: segment " + std::to_string(i) + " has no prefab with a rail piece; skipped");
      if (object) engine::Destroy(object);
      continue;
    }
    game.AddObject(piece);
    PieceFrame frame;
    if (auto* curve = dynamic_cast<Curve*>(piece)) {
      float a = curve->curveAngle, r = curve->curveRadius;
      if (data.paramValue < -std::numeric_limits<float>::denorm_min()) {
        curve->FlipX();
        a = -a;
        r = -r;
      }
      frame = {SegmentType::CURVE, cursor.Position(), cursor.Heading(), 0, a, r};
      onPiece(i, *piece, frame);
      cursor.Curve(a, r);
    } else {
      if (auto* straight = dynamic_cast<Straight*>(piece)) straight->SetLength(data.paramValue);
      frame = {SegmentType::STRAIGHT, cursor.Position(), cursor.Heading(), data.paramValue, 0, 0};
      onPiece(i, *piece, frame);
      cursor.Straight(data.paramValue);
    }
    built.pieces.push_back(frame);
  }
  place(endCap, cursor.Position(), cursor.Heading());
  built.offset = cursor.Center();
  built.endHeading = cursor.Heading();
  for (int c = 0; c < railRoot->GetChildCount(); ++c) {
    engine::Transform* child = railRoot->GetChild(c);
    child->SetLocalPosition(child->GetLocalPosition() - engine::Vector3(built.offset, 0.0f));
  }
  for (PieceFrame& frame : built.pieces) frame.start -= built.offset;
  built.centerPosition = railRoot->GetLocalPosition();
  return built;
}

}  // namespace rail
