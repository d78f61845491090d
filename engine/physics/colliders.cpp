/*
 * Registers the collider types' fields by name and ties each collider's enabled state to the
 * physics world: enabling adds it, disabling takes it out. Bounds are worked out on request from
 * the current transform, without waiting for a simulation step. The box tests below work on plain
 * minimum and maximum corners.
 */
#include <algorithm>

#include "engine/physics/world_impl.h"

namespace engine {

DW_REGISTER_COMPONENT(Collider, "Collider") {
  t.Field("isTrigger", &Collider::isTrigger);
  t.Field("material", &Collider::material);
  t.Field("center", &Collider::center);
}

DW_REGISTER_COMPONENT(SphereCollider, "SphereCollider") {
  t.Base<Collider>();
  t.Field("radius", &SphereCollider::radius);
}

DW_REGISTER_COMPONENT(BoxCollider, "BoxCollider") {
  t.Base<Collider>();
  t.Field("size", &BoxCollider::size);
}

DW_REGISTER_COMPONENT(CapsuleCollider, "CapsuleCollider") {
  t.Base<Collider>();
  t.Field("radius", &CapsuleCollider::radius);
  t.Field("height", &CapsuleCollider::height);
  t.Field("direction", &CapsuleCollider::direction);
}

void Collider::OnEnable() { physics::CurrentWorld().AddCollider(this); }

void Collider::OnDisable() {
  if (auto* world = physics::ExistingWorld()) world->RemoveCollider(this);
}

Rigidbody* Collider::GetAttachedRigidbody() const {
  // Starts at the collider's own object and climbs. A body without a slot is passed over, so the
  // search can end at one further up.
  for (const Transform* t = GetTransform(); t; t = t->GetParent())
    for (const auto& c : t->GetGameObject()->GetComponentList())
      if (physics::IsRigidbody(c.get()) && physics::Access::Slot(static_cast<const Rigidbody*>(c.get())))
        return static_cast<Rigidbody*>(c.get());
  return nullptr;
}

Bounds Collider::GetBounds() const {
  const Transform* t = GetTransform();
  physics::ShapeState state{DescribeShape(), t->GetLossyScale()};
  return physics::ShapeBounds(state, btTransform(physics::ToBt(t->GetRotation()), physics::ToBt(t->TransformPoint(center))));
}

bool Bounds::Contains(Vector3 p) const {
  const Vector3 lo = GetMin(), hi = GetMax();
  return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

bool Bounds::Intersects(const Bounds& o) const {
  const Vector3 lo = GetMin(), hi = GetMax(), olo = o.GetMin(), ohi = o.GetMax();
  // Touching faces count: on one axis, 0 to 1 and 1 to 2 overlap because both comparisons allow
  // equality.
  return lo.x <= ohi.x && hi.x >= olo.x && lo.y <= ohi.y && hi.y >= olo.y && lo.z <= ohi.z && hi.z >= olo.z;
}

}  // namespace engine
