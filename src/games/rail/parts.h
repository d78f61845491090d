#pragma once
// The rail-track pieces and the turning body, as templates over a game's own
// item base, so each game registers them in its own namespace. Include
// rail.h, not this file.
//
//   namespace HookGame {
//   using RailSegment = rail::RailSegmentOf<GameItem>;
//   using StraightRailSegment = rail::StraightRailSegmentOf<RailSegment>;
//   using CurveRailSegment = rail::CurveRailSegmentOf<RailSegment>;
//   using Rail = rail::RailOf<GameItem>;
//   }
//   DW_REGISTER_COMPONENT(HookGame::Rail, "HookGame.Rail") { rail::DescribeRail(t); }
//
// A piece's model and colliders are one unit long along its local y axis
// (straight) or follow an arc in its local x-y plane (curve).

#include <cmath>
#include <string>

#include "engine/core/core.h"
#include "engine/physics/physics.h"
#include "platform/log/log.h"
#include "src/games/rail/track_path.h"

namespace rail {

// Any piece of track. `radius` is half the wire's thickness: the radius of
// its capsule colliders.
template <class Item>
class RailSegmentOf : public Item {
 public:
  using RailItemBase = Item;
  float radius = 0.1f;
  virtual SegmentType GetSegmentType() const = 0;
};

// A straight piece; its capsule collider runs along local y.
template <class Segment>
class StraightRailSegmentOf : public Segment {
 public:
  using SegmentBase = Segment;
  engine::Ref<engine::CapsuleCollider> segmentCollider;

  SegmentType GetSegmentType() const override { return SegmentType::STRAIGHT; }

  // Fetches the capsule collider (the game's AddObject begins the piece).
  void BeginGame() override {
    Segment::BeginGame();
    segmentCollider = this->template GetComponent<engine::CapsuleCollider>();
  }

  // Stretches the piece to `value` units: local scale (1, value, 1), and a
  // capsule height of 2·radius/value + 1 so that, once scaled, it spans the
  // length plus its two round ends. A length of 0 or less is refused (it
  // would divide by zero or turn the piece inside out) with one log line.
  void SetLength(float value) {
    if (!(value > 0)) {
      platform::log::Warning("Rail: " + this->GetGameObject()->GetName() + " cannot take length " +
                             std::to_string(value) + "; kept as it was");
      return;
    }
    this->GetTransform()->SetLocalScale({1.0f, value, 1.0f});
    if (engine::CapsuleCollider* capsule = segmentCollider.Get()) capsule->height = 2.0f * this->radius / value + 1.0f;
  }
};

// A circular arc starting at the piece's origin, centred on local
// (−curveRadius, 0, 0), turning through curveAngle degrees.
template <class Segment>
class CurveRailSegmentOf : public Segment {
 public:
  using SegmentBase = Segment;
  // Arc length that one generated capsule covers at most.
  static constexpr float MAX_COLLIDER_DISTANCE = 0.5f;
  float curveAngle = 90.0f;  // degrees
  float curveRadius = 1.0f;

  SegmentType GetSegmentType() const override { return SegmentType::CURVE; }

  // Mirrors the piece: negates its local x scale.
  void FlipX() {
    engine::Transform* t = this->GetTransform();
    engine::Vector3 s = t->GetLocalScale();
    s.x = -s.x;
    t->SetLocalScale(s);
  }

  // Authoring step, not called in play: lays n = ⌈arc length / 0.5⌉ capsules
  // along the arc, each on a "ColliderPivot" child at the arc's centre turned
  // to the middle of its share, holding a "Collider" child at the chord's
  // midpoint whose capsule spans the chord plus two round ends. Costs n new
  // objects; a piece with no arc gets none.
  void GenerateColliders() {
    constexpr float DEG = 3.14159265358979f / 180.0f;
    const float R = curveRadius, A = curveAngle;
    const int n = static_cast<int>(std::ceil(R * A * DEG / MAX_COLLIDER_DISTANCE - 1e-4f));
    if (n <= 0) return;
    const float c = A / static_cast<float>(n);
    const float d = 2.0f * R * std::sin(c * 0.5f * DEG);
    engine::GameObject* self = this->GetGameObject();
    for (int i = 0; i < n; ++i) {
      engine::GameObject* pivot = engine::GameObject::Create("ColliderPivot", this->GetTransform());
      pivot->SetLayer(self->GetLayer());
      pivot->GetTransform()->SetLocalPosition({-R, 0.0f, 0.0f});
      pivot->GetTransform()->SetLocalRotation(engine::math::Euler(0.0f, 0.0f, c * 0.5f + c * static_cast<float>(i)));
      engine::GameObject* piece = engine::GameObject::Create("Collider", pivot->GetTransform());
      piece->SetLayer(self->GetLayer());
      piece->GetTransform()->SetLocalPosition({std::sqrt(R * R - d * d * 0.25f), 0.0f, 0.0f});
      auto* capsule = piece->template AddComponent<engine::CapsuleCollider>();
      capsule->radius = this->radius;
      capsule->height = d + 2.0f * this->radius;
      capsule->direction = 1;
    }
  }
};

// The body that carries and turns the track; its node is the track root.
template <class Item>
class RailOf : public Item {
 public:
  using RailItemBase = Item;
  // Radians per second the body may spin of its own accord; a kinematic
  // body moved by SetRotation is not held to it.
  static constexpr float MAX_ROTATION_SPEED = 0.05f;
  engine::Ref<engine::Rigidbody> railBody;

  void Awake() override {
    Item::Awake();
    railBody = this->template GetComponent<engine::Rigidbody>();
    if (engine::Rigidbody* body = railBody.Get()) body->maxAngularVelocity = MAX_ROTATION_SPEED;
  }

  // Turns the track to `angle` radians about its parent's z axis: a physics
  // move of the body (it sweeps there in the next step and pushes what is in
  // the way), or, without a body, a plain turn of the node.
  void SetRotation(float angle) {
    engine::Transform* t = this->GetTransform();
    const engine::Quaternion local = engine::math::AngleAxis(angle * 180.0f / 3.14159265358979f, {0.0f, 0.0f, 1.0f});
    if (engine::Rigidbody* body = railBody.Get()) {
      const engine::Transform* parent = t->GetParent();
      body->MoveRotation(parent ? parent->GetRotation() * local : local);
    } else {
      t->SetLocalRotation(local);
    }
  }
};

// Registration of the parts' fields and methods, for each game's own names.
template <class T>
void DescribeRailSegment(engine::TypeBuilder<T>& t) {
  t.template Base<typename T::RailItemBase>();
  t.Field("radius", &T::radius);
}
template <class T>
void DescribeStraightRailSegment(engine::TypeBuilder<T>& t) {
  t.template Base<typename T::SegmentBase>();
  t.Field("segmentCollider", &T::segmentCollider);
  t.Method("SetLength", &T::SetLength);
}
template <class T>
void DescribeCurveRailSegment(engine::TypeBuilder<T>& t) {
  t.template Base<typename T::SegmentBase>();
  t.Field("curveAngle", &T::curveAngle);
  t.Field("curveRadius", &T::curveRadius);
  t.Method("FlipX", &T::FlipX);
  t.Method("GenerateColliders", &T::GenerateColliders);
}
template <class T>
void DescribeRail(engine::TypeBuilder<T>& t) {
  t.template Base<typename T::RailItemBase>();
  t.Field("railBody", &T::railBody);
}

}  // namespace rail
