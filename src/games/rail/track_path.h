#pragma once
// The plane geometry of a rail track: where each piece starts, which way it
// heads, where a point a given distance along it lies, and the box around the
// piece joints. Include rail.h, not this file.
//
// Positions are in the track root's local x-y plane, headings in degrees; a
// heading of θ points along (−sin θ, cos θ), the local y axis turned by θ
// about z. Everything here is plain arithmetic on a few floats.

#include "engine/core/core.h"

namespace rail {

enum class SegmentType : int { STRAIGHT = 0, CURVE = 1 };

// A point on the track and the heading of the wire there.
struct PathPoint {
  engine::Vector2 position{0, 0};
  float heading = 0;  // degrees
};

// One placed piece as the build saw it: its start, the heading it starts
// with, and its shape after any mirroring (a mirrored curve has negative
// angle and radius).
struct PieceFrame {
  SegmentType type = SegmentType::STRAIGHT;
  engine::Vector2 start{0, 0};
  float heading = 0;      // degrees, before the piece
  float length = 0;       // straight: its length
  float curveAngle = 0;   // curve: degrees turned, signed
  float curveRadius = 0;  // curve: signed radius
  // Arc or straight length of the piece (always ≥ 0).
  float Length() const;
  // The point `distance` units along the piece from its start (not clamped),
  // heading included.
  PathPoint PointAt(float distance) const;
  // The point where the piece ends.
  PathPoint End() const;
};

// The running state of a build: the next piece's start and heading and the
// box around the joints so far (it starts as the single point (0, 0)).
class TrackCursor {
 public:
  explicit TrackCursor(float startAngle) : heading_(startAngle) {}

  // The frame of a straight piece of length L placed here; advances past it.
  PieceFrame Straight(float length);
  // The frame of a curve (angle in degrees and radius, already mirrored)
  // placed here; advances past it.
  PieceFrame Curve(float curveAngle, float curveRadius);

  engine::Vector2 Position() const { return position_; }
  float Heading() const { return heading_; }
  engine::Vector2 BoxMin() const { return min_; }
  engine::Vector2 BoxMax() const { return max_; }
  // The centre of the box: what the build subtracts to centre the track.
  engine::Vector2 Center() const { return (min_ + max_) * 0.5f; }

 private:
  void Grow();
  engine::Vector2 position_{0, 0};
  float heading_ = 0;
  engine::Vector2 min_{0, 0}, max_{0, 0};
};

// Unit direction of a heading in degrees.
engine::Vector2 HeadingDirection(float degrees);

}  // namespace rail
