/*
 * Lays a rail track once, when the helper awakes, and registers the rail types under the pull
 * game's names. Awake hands the caps, the segments and a starter to rail::BuildTrack, keeps the
 * result in built, and copies its final heading and centre into the public fields.
 */
#include "platform/log/log.h"
#include "src/games/PullGame/PullGame.h"

namespace PullGame {

namespace {
// What the build registers each piece with: the helper is not the level's
// game, so a piece is begun here and joins the game when that begins.
struct PieceStarter {
  // Shares its name with the game's AddObject but only begins the piece; nothing is registered
  // here, and a null piece is skipped.
  void AddObject(RailSegment* piece) {
    if (piece) piece->BeginGame();
  }
};
}  // namespace

void BoxHelper::SegmentData::Fields(engine::RecordFields<SegmentData>& f) {
  f.Field("segment", &SegmentData::segment);
  f.Field("paramValue", &SegmentData::paramValue);
}

void BoxHelper::Awake() {
  Rail* track = rail.Get();
  // Without a rail there is no node to build under, so built stays empty and startAngle keeps its
  // input heading.
  if (!track) {
    platform::log::Warning("Pull: " + GetGameObject()->GetName() + " has no rail to lay its track on");
    return;
  }
  PieceStarter starter;
  built = rail::BuildTrack<StraightRailSegment, CurveRailSegment>(
      starter, track->GetTransform(), startCap.Get(), endCap.Get(), segments, startAngle,
      [](size_t, RailSegment&, const rail::PieceFrame&) {});
  // The build has to read startAngle before this line replaces it; a second run would start from
  // the final heading instead of the first one.
  startAngle = built.endHeading;
  centerPosition = built.centerPosition;
}

}  // namespace PullGame

DW_REGISTER_COMPONENT(PullGame::RailSegment, "PullGame.RailSegment") { rail::DescribeRailSegment(t); }
DW_REGISTER_COMPONENT(PullGame::StraightRailSegment, "PullGame.StraightRailSegment") {
  rail::DescribeStraightRailSegment(t);
}
DW_REGISTER_COMPONENT(PullGame::CurveRailSegment, "PullGame.CurveRailSegment") { rail::DescribeCurveRailSegment(t); }
DW_REGISTER_COMPONENT(PullGame::Rail, "PullGame.Rail") { rail::DescribeRail(t); }

DW_REGISTER_COMPONENT(PullGame::BoxHelper, "PullGame.BoxHelper") {
  using PullGame::BoxHelper;
  t.Base<BaseGame::BaseGame>();
  t.Field("startCap", &BoxHelper::startCap);
  t.Field("endCap", &BoxHelper::endCap);
  t.Field("segments", &BoxHelper::segments);
  t.Field("rail", &BoxHelper::rail);
  t.Field("startAngle", &BoxHelper::startAngle);
  t.Field("centerPosition", &BoxHelper::centerPosition);
}
