// The shared track on a game of the test's own: the build's positions and
// headings, its centring, a straight piece's stretch and a curve's generated
// colliders.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/core.h"
#include "engine/physics/physics.h"
#include "platform/log/log.h"
#include "src/games/framework/framework.h"
#include "src/games/rail/rail.h"

namespace RailTest {
// Declared ahead because the game and item templates refer to each other; the rail aliases below
// are then built on the finished Item.
class Item;
class Game : public BaseGame::Game<Game, Item> {};
class Item : public BaseGame::GameItem<Game, Item> {};
using RailSegment = rail::RailSegmentOf<Item>;
using StraightRailSegment = rail::StraightRailSegmentOf<RailSegment>;
using CurveRailSegment = rail::CurveRailSegmentOf<RailSegment>;
using Rail = rail::RailOf<Item>;
// One entry of the track as BuildTrack reads it. For a straight piece paramValue is its length;
// for a curve the tests use 1 for the plain turn and -1 for the mirrored one.
struct SegmentData {
  engine::AssetRef<engine::Prefab> segment;
  float paramValue = 1;
};
}  // namespace RailTest

// The fixture's prefab texts find their piece types by these registered strings, so a string
// changed here must change there as well.
DW_REGISTER_COMPONENT(RailTest::Game, "RailTest.Game") { BaseGame::DescribeGame(t); }
DW_REGISTER_COMPONENT(RailTest::Item, "RailTest.Item") { BaseGame::DescribeGameItem(t); }
DW_REGISTER_COMPONENT(RailTest::RailSegment, "RailTest.RailSegment") { rail::DescribeRailSegment(t); }
DW_REGISTER_COMPONENT(RailTest::StraightRailSegment, "RailTest.StraightRailSegment") {
  rail::DescribeStraightRailSegment(t);
}
DW_REGISTER_COMPONENT(RailTest::CurveRailSegment, "RailTest.CurveRailSegment") { rail::DescribeCurveRailSegment(t); }
DW_REGISTER_COMPONENT(RailTest::Rail, "RailTest.Rail") { rail::DescribeRail(t); }

namespace {

using engine::Vector2;
using engine::Vector3;
using RailTest::CurveRailSegment;
using RailTest::StraightRailSegment;

// Tolerance for positions, lengths and scales. Checks that go through rotations or several
// transforms use wider ones of 1e-3 or 1e-2.
constexpr float EPS = 1e-4f;

// Turns the local up axis and measures its angle counter-clockwise from +y, in degrees. At heading
// 90, up becomes (-1, 0), and atan2(1, 0) gives 90. Results lie within a half turn either way, so
// compare them through Wrap180.
float ZAngle(const engine::Transform* t) {
  const Vector3 up = t->GetLocalRotation() * Vector3(0, 1, 0);
  return std::atan2(-up.x, up.y) * 180.0f / 3.14159265f;
}
// Meant for differences of headings: 270 becomes -90, and 359.9999 becomes about -0.0001, so two
// angles a full turn apart compare as equal.
float Wrap180(float degrees) { return std::remainder(degrees, 360.0f); }

// Holds the prefabs and a Game object with a Rail child to build on. world_ is declared first, so
// it exists before the objects made in the constructor and is destroyed after the prefabs.
class RailTrack : public ::testing::Test {
 protected:
  RailTrack() : world_(std::make_unique<engine::World>()) {
    // The capsule height of 1.2 fits a piece of length 1: the length plus a radius of 0.1 at both
    // ends.
    straight_ = Parse(R"({"name": "Straight", "components": [
        {"type": "RailTest.StraightRailSegment", "radius": 0.1},
        {"type": "CapsuleCollider", "radius": 0.1, "height": 1.2}]})");
    curve_ = Parse(R"({"name": "Curve", "components": [
        {"type": "RailTest.CurveRailSegment", "radius": 0.1, "curveAngle": 90, "curveRadius": 1}]})");
    // Has no components, so it serves as an end cap and also as a segment prefab without a rail
    // piece.
    cap_ = Parse(R"({"name": "Cap"})");
    engine::GameObject* root = engine::GameObject::Create("Game");
    game_ = root->AddComponent<RailTest::Game>();
    railObject_ = engine::GameObject::Create("Rail", root->GetTransform());
    // A place off the origin keeps the node's own position distinct from the centring shift given
    // to its children.
    railObject_->GetTransform()->SetLocalPosition({0.5f, 2.0f, 0.0f});
  }

  std::shared_ptr<engine::Prefab> Parse(const char* text) {
    std::shared_ptr<engine::Prefab> prefab = engine::content::ParsePrefab(text, "rail_test");
    EXPECT_TRUE(prefab);
    return prefab;
  }

  // Lays params as alternating straight and curved pieces from heading 90, with the same cap at
  // both ends. The prefabs are passed as plain pointers, so the fixture's shared pointers must
  // keep them alive.
  rail::TrackBuilt Build(const std::vector<float>& params, std::vector<rail::PieceFrame>* seen = nullptr) {
    std::vector<RailTest::SegmentData> data;
    for (size_t i = 0; i < params.size(); ++i) {
      // Straight, curve, straight, ... as the track of every case here.
      data.push_back({engine::AssetRef<engine::Prefab>((i % 2 == 0 ? straight_ : curve_).get()), params[i]});
    }
    return rail::BuildTrack<StraightRailSegment, CurveRailSegment>(
        *game_, railObject_->GetTransform(), cap_.get(), cap_.get(), data, 90.0f,
        [seen](size_t, RailTest::RailSegment&, const rail::PieceFrame& frame) {
          // Stores a copy, since the test looks at the frames after the build has returned.
          if (seen) seen->push_back(frame);
        });
  }

  std::unique_ptr<engine::World> world_;
  std::shared_ptr<engine::Prefab> straight_, curve_, cap_;
  RailTest::Game* game_ = nullptr;
  engine::GameObject* railObject_ = nullptr;
};

// Straight 2 from heading 90 runs to (−2, 0); a quarter curve of radius 1
// turns to heading 180 at (−3, −1), or, mirrored, to heading 0 at (−3, 1);
// the last straight runs one unit on. The box spans the joints and (0, 0).
TEST_F(RailTrack, LaysPiecesAtTheirJointsAndCentresTheBox) {
  struct Case {
    float curveParam;
    Vector2 curveStart, lastStart, end;
    float lastHeading;
    float curveScaleX;
  };
  const Case cases[] = {
      {1.0f, {-2, 0}, {-3, -1}, {-3, -2}, 180.0f, 1.0f},
      {-1.0f, {-2, 0}, {-3, 1}, {-3, 2}, 0.0f, -1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.curveParam);
    // Clears the track of the previous case, or the child count and indices below would include
    // it. Going backwards keeps the remaining indices valid while children vanish at once.
    for (int i = railObject_->GetTransform()->GetChildCount() - 1; i >= 0; --i)
      engine::DestroyImmediate(railObject_->GetTransform()->GetChild(i)->GetGameObject());
    std::vector<rail::PieceFrame> seen;
    const rail::TrackBuilt built = Build({2.0f, c.curveParam, 1.0f}, &seen);
    // For the first case the corners are (-3, -2) and (0, 0), so the centre is (-1.5, -1);
    // mirrored they are (-3, 0) and (0, 2), giving (-1.5, 1). The last piece runs along y, so its
    // end already has the smallest x.
    const Vector2 min{std::min(0.0f, c.end.x), std::min({0.0f, c.lastStart.y, c.end.y})};
    const Vector2 max{0.0f, std::max({0.0f, c.lastStart.y, c.end.y})};
    const Vector2 centre = (min + max) * 0.5f;
    EXPECT_NEAR(built.offset.x, centre.x, EPS);
    EXPECT_NEAR(built.offset.y, centre.y, EPS);
    EXPECT_NEAR(Wrap180(built.endHeading - c.lastHeading), 0.0f, EPS);

    // The call saw every piece before the cursor passed it, uncentred.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_NEAR(seen[1].start.x, c.curveStart.x, EPS);
    EXPECT_NEAR(seen[2].start.x, c.lastStart.x, EPS);
    EXPECT_NEAR(seen[2].start.y, c.lastStart.y, EPS);

    // The objects: start cap, three pieces, end cap, shifted by the centre.
    engine::Transform* root = railObject_->GetTransform();
    ASSERT_EQ(root->GetChildCount(), 5);
    const Vector2 starts[] = {{0, 0}, {0, 0}, c.curveStart, c.lastStart, c.end};
    // The start cap is turned half round from the first heading, 90 to -90, so that it faces away
    // from the track; the end cap keeps the last heading.
    const float headings[] = {-90.0f, 90.0f, 90.0f, c.lastHeading, c.lastHeading};
    for (int i = 0; i < 5; ++i) {
      const engine::Transform* child = root->GetChild(i);
      EXPECT_NEAR(child->GetLocalPosition().x, starts[i].x - centre.x, EPS) << i;
      EXPECT_NEAR(child->GetLocalPosition().y, starts[i].y - centre.y, EPS) << i;
      EXPECT_NEAR(Wrap180(ZAngle(child) - headings[i]), 0.0f, 1e-3f) << i;
    }
    // Child 2 is the curve, after the start cap and the first straight. Mirroring is done by a
    // scale of -1 along x.
    EXPECT_NEAR(root->GetChild(2)->GetLocalScale().x, c.curveScaleX, EPS);
    EXPECT_EQ(built.centerPosition, railObject_->GetTransform()->GetLocalPosition());

    // The centred frames walk the same path: the arc's far end is the last
    // straight's start, and the whole track ends at the end cap.
    const rail::PathPoint curveEnd = built.pieces[1].End();
    EXPECT_NEAR(curveEnd.position.x, c.lastStart.x - centre.x, EPS);
    EXPECT_NEAR(curveEnd.position.y, c.lastStart.y - centre.y, EPS);
    // A distance 5 units beyond the track is clamped to its end.
    const rail::PathPoint end = built.PointAt(built.Length() + 5.0f);
    EXPECT_NEAR(end.position.x, c.end.x - centre.x, EPS);
    EXPECT_NEAR(end.position.y, c.end.y - centre.y, EPS);
    // 2 + 1 for the straights and a quarter circle of radius 1 make about 4.571. The mirrored
    // curve adds the same positive length.
    EXPECT_NEAR(built.Length(), 3.0f + 3.14159265f / 2.0f, EPS);
  }
}

TEST_F(RailTrack, SkipsASegmentWithoutAPieceAndSaysSo) {
  platform::log::Capture log;
  std::vector<RailTest::SegmentData> data = {{engine::AssetRef<engine::Prefab>(cap_.get()), 2.0f},
                                             {engine::AssetRef<engine::Prefab>(straight_.get()), 1.0f}};
  const rail::TrackBuilt built = rail::BuildTrack<StraightRailSegment, CurveRailSegment>(
      *game_, railObject_->GetTransform(), cap_.get(), cap_.get(), data, 90.0f,
      [](size_t, RailTest::RailSegment&, const rail::PieceFrame&) {});
  ASSERT_EQ(built.pieces.size(), 1u);
  // The skipped entry asks for length 2, so a total of 1 shows that it did not move the build
  // forward.
  EXPECT_NEAR(built.Length(), 1.0f, EPS);
  EXPECT_TRUE(log.Contains("Rail: segment 0 has no prefab with a rail piece"));
}

// Scaled by L along y, the capsule of height 2r/L + 1 spans L + 2r.
TEST_F(RailTrack, SetLengthStretchesThePieceAndItsCapsule) {
  struct Case {
    float length;
    float height;  // unscaled capsule height after the call
    float scaleY;
  };
  // For length 2 with radius 0.1 the height is 0.2 / 2 + 1 = 1.1, which scaled by 2 spans 2.2.
  // Zero and negative lengths leave the prefab's height and scale as they were and log a line.
  const Case cases[] = {{2.0f, 1.1f, 2.0f}, {0.5f, 1.4f, 0.5f}, {0.0f, 1.2f, 1.0f}, {-1.0f, 1.2f, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    platform::log::Capture log;
    // A new instance for each case, so a rejected length is checked against the prefab's values
    // and not against an earlier stretch.
    engine::GameObject* object = engine::Instantiate(straight_.get());
    auto* piece = object->GetComponent<StraightRailSegment>();
    game_->AddObject(piece);
    ASSERT_TRUE(piece->segmentCollider);
    piece->SetLength(c.length);
    EXPECT_NEAR(object->GetTransform()->GetLocalScale().y, c.scaleY, EPS);
    EXPECT_NEAR(object->GetTransform()->GetLocalScale().x, 1.0f, EPS);
    EXPECT_NEAR(piece->segmentCollider->height, c.height, EPS);
    EXPECT_EQ(log.Contains("Rail: "), !(c.length > 0));
  }
}

// n = ⌈arc / 0.5⌉ capsules, each spanning a chord of the arc: both ends of
// every capsule's core lie on the circle of radius R about (−R, 0).
TEST_F(RailTrack, GenerateCollidersLaysChordsAlongTheArc) {
  struct Case {
    float angle, radius;
    int count;
  };
  // With radius 1, a quarter arc is 1.571 long, and 1.571 / 0.5 = 3.14 rounds up to 4. The half
  // turn gives 6.28, so 7; radius 0.25 gives 0.79, so a single capsule.
  const Case cases[] = {{90.0f, 1.0f, 4}, {180.0f, 1.0f, 7}, {90.0f, 0.25f, 1}, {30.0f, 3.0f, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    engine::GameObject* object = engine::Instantiate(curve_.get());
    // Layer, angle and radius are set before the colliders are generated, because the call reads
    // them then.
    object->SetLayer(11);
    auto* curve = object->GetComponent<CurveRailSegment>();
    curve->curveAngle = c.angle;
    curve->curveRadius = c.radius;
    curve->GenerateColliders();
    // The curve prefab has no capsule of its own, so the ones found here are those just generated.
    const std::vector<engine::CapsuleCollider*> capsules = object->GetComponentsInChildren<engine::CapsuleCollider>();
    ASSERT_EQ(static_cast<int>(capsules.size()), c.count);
    const float share = c.angle / static_cast<float>(c.count) * 3.14159265f / 180.0f;
    // Chord of one capsule's share of the angle: 90 degrees in 4 shares is 22.5 each, and 2 *
    // sin(11.25°) is about 0.390 at radius 1.
    const float chord = 2.0f * c.radius * std::sin(share / 2.0f);
    const Vector3 centre{-c.radius, 0, 0};
    float covered = 0;
    for (engine::CapsuleCollider* capsule : capsules) {
      EXPECT_EQ(capsule->GetGameObject()->GetName(), "Collider");
      EXPECT_EQ(capsule->GetGameObject()->GetLayer(), 11);
      EXPECT_EQ(capsule->GetTransform()->GetParent()->GetGameObject()->GetName(), "ColliderPivot");
      // The height includes both round ends, so it exceeds the chord by twice the radius of 0.1.
      EXPECT_NEAR(capsule->height, chord + 0.2f, EPS);
      EXPECT_NEAR(capsule->radius, 0.1f, EPS);
      const engine::Transform* t = capsule->GetTransform();
      for (float end : {-0.5f, 0.5f}) {
        // Takes an end of the core from the capsule's space through the world into the curve's,
        // where the arc's centre is known.
        const Vector3 p = object->GetTransform()->InverseTransformPoint(t->TransformPoint({0, end * chord, 0}));
        EXPECT_NEAR(glm::length(p - centre), c.radius, 1e-3f);
        float around = std::atan2(p.y, p.x + c.radius);
        // atan2 turns negative past 180 degrees, so a full turn is added. The small allowance
        // keeps a start point that rounds just below zero from counting as a whole turn and
        // spoiling the maximum.
        if (around < -1e-3f) around += 2.0f * 3.14159265f;  // past a half turn
        covered = std::max(covered, around);
      }
    }
    // The last chord ends where the arc does.
    EXPECT_NEAR(covered, c.angle * 3.14159265f / 180.0f, 1e-3f);
  }
}

TEST_F(RailTrack, RailCapsItsBodyAndTurnsByAPhysicsMove) {
  // Without a body the node turns at once; with one the next step turns it.
  auto* bare = railObject_->AddComponent<RailTest::Rail>();
  EXPECT_FALSE(bare->railBody);
  // The argument is in radians, while ZAngle gives degrees: 0.5 is about 28.65.
  bare->SetRotation(0.5f);
  EXPECT_NEAR(ZAngle(railObject_->GetTransform()), 0.5f * 180.0f / 3.14159265f, 1e-3f);

  engine::GameObject* moving = engine::GameObject::Create("Body");
  // The body is added before the rail, which picks it up from its own object and sets its angular
  // speed limit as it is added.
  auto* body = moving->AddComponent<engine::Rigidbody>();
  body->isKinematic = true;
  auto* rail = moving->AddComponent<RailTest::Rail>();
  ASSERT_EQ(rail->railBody.Get(), body);
  EXPECT_FLOAT_EQ(body->maxAngularVelocity, RailTest::Rail::MAX_ROTATION_SPEED);
  rail->SetRotation(-1.0f);
  // The turn is only requested so far; the node still stands at zero until the step below carries
  // the move out.
  EXPECT_NEAR(ZAngle(moving->GetTransform()), 0.0f, 1e-3f);
  world_->Step(0.02);
  EXPECT_NEAR(ZAngle(moving->GetTransform()), -1.0f * 180.0f / 3.14159265f, 1e-2f);
}

}  // namespace
