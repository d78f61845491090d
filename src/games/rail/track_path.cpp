/*
 * Computes points and headings along track pieces and moves the build's cursor from joint to
 * joint. TrackCursor and PieceFrame use the same arc formula, so a curve's end meets the next
 * piece's start up to rounding. TrackBuilt walks the stored frames in order to turn a distance
 * along the track into a point on one piece.
 */
#include <cmath>

#include "src/games/rail/rail.h"

namespace rail {

namespace {
constexpr float DEG = 3.14159265358979f / 180.0f;
}

engine::Vector2 HeadingDirection(float degrees) {
  return {-std::sin(degrees * DEG), std::cos(degrees * DEG)};
}

float PieceFrame::Length() const {
  if (type == SegmentType::STRAIGHT) return std::fabs(length);
  return std::fabs(curveAngle * curveRadius * DEG);
}

PathPoint PieceFrame::PointAt(float distance) const {
  if (type == SegmentType::STRAIGHT) return {start + distance * HeadingDirection(heading), heading};
  const float arc = Length();
  // A curve of no length turns nowhere: its every point is its start.
  if (arc <= 0) return {start, heading};
  const float theta = heading * DEG;
  const float phi = (heading + curveAngle * distance / arc) * DEG;
  // The centre is start minus curveRadius times (cos θ, sin θ). From (0, 0) at heading 0, angle 90
  // and radius 1 give the centre (−1, 0) and the end (−1, 1); mirrored to −90 and −1, the end is
  // (1, 1).
  const engine::Vector2 p{start.x - curveRadius * std::cos(theta) + curveRadius * std::cos(phi),
                          start.y - curveRadius * std::sin(theta) + curveRadius * std::sin(phi)};
  return {p, phi / DEG};
}

PathPoint PieceFrame::End() const { return PointAt(Length()); }

PieceFrame TrackCursor::Straight(float length) {
  PieceFrame frame{SegmentType::STRAIGHT, position_, heading_, length, 0, 0};
  position_ += length * HeadingDirection(heading_);
  Grow();
  return frame;
}

PieceFrame TrackCursor::Curve(float curveAngle, float curveRadius) {
  PieceFrame frame{SegmentType::CURVE, position_, heading_, 0, curveAngle, curveRadius};
  const float theta = heading_ * DEG, next = (heading_ + curveAngle) * DEG;
  position_ += curveRadius * engine::Vector2{std::cos(next) - std::cos(theta), std::sin(next) - std::sin(theta)};
  heading_ += curveAngle;
  Grow();
  return frame;
}

void TrackCursor::Grow() {
  // The box starts as a point, so min never exceeds max and one position cannot pass both; hence
  // the else.
  if (position_.x < min_.x) min_.x = position_.x;
  else if (position_.x > max_.x) max_.x = position_.x;
  if (position_.y < min_.y) min_.y = position_.y;
  else if (position_.y > max_.y) max_.y = position_.y;
}

float TrackBuilt::Length() const {
  float total = 0;
  for (const PieceFrame& piece : pieces) total += piece.Length();
  return total;
}

PathPoint TrackBuilt::PointAt(float distance) const {
  if (pieces.empty()) return {{0, 0}, endHeading};
  if (distance <= 0) return pieces.front().PointAt(0);
  // A distance exactly on a joint belongs to the earlier piece. With lengths 2 and 3, distance 4
  // becomes 2 along the second piece, while 6 runs out of pieces and gives the last one's end.
  for (const PieceFrame& piece : pieces) {
    const float length = piece.Length();
    if (distance <= length) return piece.PointAt(distance);
    distance -= length;
  }
  return pieces.back().End();
}

}  // namespace rail
