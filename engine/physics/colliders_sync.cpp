// Keeping Bullet in line with the colliders: the role of each (part of a
// body's shape, a trigger following a body, or on its own), its shape,
// material, layer and moved transform.

#include <algorithm>
#include <cmath>

#include "engine/physics/world_impl.h"

namespace engine {

using physics::Access;
using physics::BodySlot;
using physics::ColliderSlot;
using physics::ObjectInfo;
using physics::PoseOf;
using physics::ShapePose;

namespace {

// Static objects carry whether anyone could hear their contacts (see SyncBody).
void MarkListening(ColliderSlot& c) {
  if (c.role != ColliderSlot::Role::Static) return;
  const uint64_t hierarchy = detail::HierarchyVersion();
  // Scanning the component list is the costly part, so the answer is kept until the hierarchy
  // version changes.
  if (c.markVersion != hierarchy) {
    c.markVersion = hierarchy;
    c.marked = physics::HasListener(c.collider->GetGameObject());
  }
  // ContactTracker::Update skips a manifold when both sides have an index of 0 or less.
  c.object->setUserIndex(c.marked ? 1 : 0);
}

bool Near(const btTransform& a, const btTransform& b) {
  constexpr btScalar EPS = 1e-5f;
  if ((a.getOrigin() - b.getOrigin()).length2() > EPS * EPS) return false;
  return std::fabs(a.getRotation().dot(b.getRotation())) > 1 - EPS * EPS;
}

// The list must already be sorted by sequence: 5 goes between 3 and 7. The order matters because
// the front solid supplies the body's material and positions in solids are matched to compound
// children.
void InsertBySequence(std::vector<ColliderSlot*>& list, ColliderSlot* c) {
  auto at = std::lower_bound(list.begin(), list.end(), c,
                             [](const ColliderSlot* a, const ColliderSlot* b) { return a->sequence < b->sequence; });
  list.insert(at, c);
}

}  // namespace

// ---- registration --------------------------------------------------------------

void PhysicsWorld::Impl::AddCollider(Collider* c) {
  // A collider that already has a slot is left alone, so adding twice is harmless. Bullet sees
  // nothing of a new slot until SyncCollider calls Enter.
  if (Access::Slot(c)) return;
  auto slot = std::make_unique<ColliderSlot>();
  slot->collider = c;
  slot->sequence = nextSequence_++;
  slot->info.collider = slot.get();
  Access::Slot(c) = slot.get();
  colliders_.push_back(std::move(slot));
}

void PhysicsWorld::Impl::RemoveCollider(Collider* c) {
  ColliderSlot* s = Access::Slot(c);
  if (!s) return;
  // The contact pairs hold raw pointers to the slot, so they go first, then its Bullet object or
  // place in the body. The erase at the end destroys the slot, after which s must not be used.
  contacts_.Forget(s);
  Leave(*s);
  Access::Slot(c) = nullptr;
  std::erase_if(colliders_, [s](const auto& p) { return p.get() == s; });
}

// Takes the nearest body that has a slot, beginning with the collider's own object. Null means the
// collider stands on its own.
BodySlot* PhysicsWorld::Impl::ResolveBody(const Collider* c) const {
  for (const Transform* t = c->GetTransform(); t; t = t->GetParent())
    for (const auto& comp : t->GetGameObject()->GetComponentList())
      if (physics::IsRigidbody(comp.get()))
        if (BodySlot* b = Access::Slot(static_cast<const Rigidbody*>(comp.get()))) return b;
  return nullptr;
}

// ---- Bullet membership ------------------------------------------------------------

void PhysicsWorld::Impl::AddToWorld(ColliderSlot& c) {
  // Does nothing for a collider that is part of a body's shape, since that role has no object of
  // its own.
  if (c.inWorld || !c.object) return;
  world_.addCollisionObject(c.object.get(), 1, -1);
  c.inWorld = true;
  ++sceneVersion;
}

void PhysicsWorld::Impl::RemoveFromWorld(ColliderSlot& c) {
  if (!c.inWorld) return;
  world_.removeCollisionObject(c.object.get());
  c.inWorld = false;
  ++sceneVersion;
}

// ---- collider roles -----------------------------------------------------------

void PhysicsWorld::Impl::Leave(ColliderSlot& c) {
  // Undoes what Enter set up for the current role. The collider's shape is kept, so a change of
  // role alone can use it again.
  switch (c.role) {
    case ColliderSlot::Role::None: break;
    case ColliderSlot::Role::BodySolid:
      // The body's shape points at this collider's: out of the world until rebuilt.
      RemoveFromWorld(*c.body);
      c.body->shapeDirty = true;
      std::erase(c.body->solids, &c);
      break;
    case ColliderSlot::Role::BodyTrigger:
      std::erase(c.body->triggers, &c);
      [[fallthrough]];
    case ColliderSlot::Role::Static:
      // Bullet holds a plain pointer to the object, so it has to leave the world before it is
      // destroyed.
      RemoveFromWorld(c);
      c.object.reset();
      break;
  }
  c.role = ColliderSlot::Role::None;
  c.body = nullptr;
}

// Expects shape, material and layer to be set already, and the slot to have left its former role.
// A solid on a body only joins the list and marks the body's shape for rebuilding; the other roles
// get a collision object here.
void PhysicsWorld::Impl::Enter(ColliderSlot& c, BodySlot* body, bool trigger) {
  c.body = body;
  c.trigger = trigger;
  if (body && !trigger) {
    c.role = ColliderSlot::Role::BodySolid;
    InsertBySequence(body->solids, &c);
    RemoveFromWorld(*body);
    body->shapeDirty = true;
    return;
  }
  c.role = body ? ColliderSlot::Role::BodyTrigger : ColliderSlot::Role::Static;
  if (body) {
    InsertBySequence(body->triggers, &c);
    // The shape's pose in the body's frame: with no rotation, a body at x = 10 and a shape at x =
    // 12 give an offset of 2.
    c.offset = PoseOf(body->rigidbody->GetTransform()).inverse() * ShapePose(c.collider);
  }
  c.object = std::make_unique<btCollisionObject>();
  // The object is new and carries no mark yet, so the stored answer is dropped to have
  // MarkListening scan again.
  c.markVersion = 0;
  btCollisionObject& o = *c.object;
  o.setCollisionShape(c.shape.get());
  o.setUserPointer(&c.info);
  o.setWorldTransform(ShapePose(c.collider));
  physics::ApplyMaterial(o, c.material);
  c.info.collider = &c;
  c.info.body = body;
  c.info.layer = c.layer;
  c.info.dynamic = false;
  if (body) {
    c.info.kind = ObjectInfo::Kind::AttachedTrigger;
    o.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    o.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    c.info.kind = trigger ? ObjectInfo::Kind::StaticTrigger : ObjectInfo::Kind::StaticSolid;
    o.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                        (trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
    // Static objects sleep: no bounding box updates, no static-static tests.
    o.forceActivationState(ISLAND_SLEEPING);
    c.wakeNeighbours = wakePending_ = true;
  }
  AddToWorld(c);
}

void PhysicsWorld::Impl::SyncCollider(ColliderSlot& c, bool resolveAll) {
  Collider* col = c.collider;
  const Transform* t = col->GetTransform();
  const uint64_t version = t->GetVersion();
  const bool fresh = c.role == ColliderSlot::Role::None;
  // A fresh collider counts as moved, which makes it read the real scale and look for its body
  // instead of using stored values.
  const bool moved = fresh || version != c.transformVersion;
  c.transformVersion = version;

  // The climb through the parents is skipped for an unmoved collider, so a body that came or went
  // above it is noticed only with resolveAll.
  BodySlot* body = (moved || resolveAll) ? ResolveBody(col) : c.body;
  const bool trigger = col->isTrigger;
  physics::ShapeState state{Access::Describe(col), moved ? t->GetLossyScale() : c.shapeState.scale};
  const bool shapeChanged = !c.shape || !(state == c.shapeState);
  const int layer = col->GetGameObject()->GetLayer();
  const physics::MaterialValues material = physics::MaterialOf(col);

  if (fresh || body != c.body || trigger != c.trigger) {
    // Leave must come before the new shape is stored, because the old object or body still points
    // at the old one. Enter must come last, because it reads the shape, material and layer set in
    // between.
    Leave(c);
    if (shapeChanged) {
      c.shapeState = state;
      c.shape = physics::MakeShape(state, col->GetGameObject()->GetName());
    }
    c.material = material;
    c.layer = layer;
    Enter(c, body, trigger);
    MarkListening(c);
    return;
  }

  if (shapeChanged) {
    // Whatever uses the old shape leaves the world before that shape is replaced: the whole body
    // for a solid, the collider's own object otherwise.
    if (c.role == ColliderSlot::Role::BodySolid) {
      RemoveFromWorld(*c.body);
      c.body->shapeDirty = true;
    } else {
      RemoveFromWorld(c);
    }
    c.shapeState = state;
    c.shape = physics::MakeShape(state, col->GetGameObject()->GetName());
    if (c.object) {
      c.object->setCollisionShape(c.shape.get());
      AddToWorld(c);
    }
  }

  if (!(material == c.material)) {
    c.material = material;
    if (c.object) physics::ApplyMaterial(*c.object, material);
    else if (c.role == ColliderSlot::Role::BodySolid && c.body->solids.front() == &c && c.body->body)
      physics::ApplyMaterial(*c.body->body, material);
  }

  if (layer != c.layer) {
    c.layer = layer;
    ++sceneVersion;  // queries test each collider's own layer
    if (c.object) {
      // Re-adding re-runs the pair filter for everything it overlaps.
      c.info.layer = layer;
      RemoveFromWorld(c);
      AddToWorld(c);
    }
  }

  MarkListening(c);
  // Everything below deals with a changed pose only.
  if (!moved) return;
  switch (c.role) {
    case ColliderSlot::Role::Static:
      c.object->setWorldTransform(ShapePose(col));
      // Static objects are put to sleep in Enter and get no bounding box updates from the step, so
      // the box is refreshed by hand.
      if (c.inWorld) world_.updateSingleAabb(c.object.get());
      c.wakeNeighbours = wakePending_ = true;
      ++sceneVersion;
      break;
    case ColliderSlot::Role::BodyTrigger:
      // Stored relative to the body, so it has to be worked out anew when the collider shifts
      // against its body.
      c.offset = PoseOf(c.body->rigidbody->GetTransform()).inverse() * ShapePose(col);
      ++sceneVersion;
      break;
    case ColliderSlot::Role::BodySolid: {
      BodySlot& b = *c.body;
      if (!b.compound || b.shapeDirty) break;
      // The body's own motion cancels out: if body and collider both go 1 along x, from 10 and 12
      // to 11 and 13, the relative position stays 2.
      const btTransform rel = PoseOf(b.rigidbody->GetTransform()).inverse() * ShapePose(col);
      // Children of the compound are matched to solids by position, the same rule ColliderAt uses
      // for contacts.
      const auto index = std::find(b.solids.begin(), b.solids.end(), &c) - b.solids.begin();
      if (index < b.compound->getNumChildShapes() && !Near(rel, b.compound->getChildTransform(int(index)))) {
        RemoveFromWorld(b);
        b.shapeDirty = true;
      }
      break;
    }
    case ColliderSlot::Role::None: break;
  }
}

}  // namespace engine
