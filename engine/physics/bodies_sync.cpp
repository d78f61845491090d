// Keeping Bullet in line with the bodies: building each body from its
// colliders, its fields, layer and moved transform, and the sync pass over
// everything before a step or a query.

#include <algorithm>
#include <cmath>

#include "engine/physics/world_impl.h"
#include "platform/log/log.h"

namespace engine {

using physics::Access;
using physics::BodySlot;
using physics::ColliderSlot;
using physics::ObjectInfo;
using physics::PoseOf;
using physics::ShapePose;
using physics::ToBt;

namespace {

// Sleep once slower than this for two seconds (metres and radians per second).
constexpr float LINEAR_SLEEP = 0.1f;
constexpr float ANGULAR_SLEEP = 0.3f;
// Bullet treats a mass of 0 as immovable, so a dynamic body must stay above it.
constexpr float MIN_MASS = 1e-7f;

// The fields whose change makes SyncBodyState call ApplySettings. Drag and the depenetration cap
// are not among them, as they are read afresh on each sync.
physics::BodySettings SettingsOf(const Rigidbody& rb) {
  physics::BodySettings s;
  s.mass = rb.mass;
  s.useGravity = rb.useGravity;
  s.isKinematic = rb.isKinematic;
  s.constraints = rb.constraints;
  s.collisionDetection = rb.collisionDetection;
  return s;
}

}  // namespace

// ---- registration --------------------------------------------------------------

void PhysicsWorld::Impl::AddBody(Rigidbody* rb) {
  // A body that already has a slot is left alone. The Bullet body is not made here but at the next
  // sync, which finds the slot without one.
  if (Access::Slot(rb)) return;
  auto slot = std::make_unique<BodySlot>();
  slot->rigidbody = rb;
  slot->sequence = nextSequence_++;
  slot->info.kind = ObjectInfo::Kind::Body;
  // Bullet's user pointer leads to this info and from there back to the slot. The slot is on the
  // heap, so its address holds when bodies_ grows.
  slot->info.body = slot.get();
  Access::Slot(rb) = slot.get();
  bodies_.push_back(std::move(slot));
  attachmentsDirty_ = true;
}

void PhysicsWorld::Impl::RemoveBody(Rigidbody* rb) {
  BodySlot* b = Access::Slot(rb);
  if (!b) return;
  // Bullet keeps a plain pointer to the body, so it must leave the world before the slot that owns
  // it is destroyed.
  RemoveFromWorld(*b);
  // Its colliders find their new role (static, or an outer body) at the next sync.
  for (ColliderSlot* c : b->solids) {
    c->role = ColliderSlot::Role::None;
    c->body = nullptr;
  }
  for (ColliderSlot* c : b->triggers) {
    RemoveFromWorld(*c);
    c->object.reset();
    c->role = ColliderSlot::Role::None;
    c->body = nullptr;
  }
  Access::Slot(rb) = nullptr;
  // Destroys the slot together with its Bullet body; b must not be used after this.
  std::erase_if(bodies_, [b](const auto& p) { return p.get() == b; });
  attachmentsDirty_ = true;
}

// ---- Bullet membership ------------------------------------------------------------

void PhysicsWorld::Impl::AddToWorld(BodySlot& b) {
  // Repeated calls change nothing, so sceneVersion rises only when membership really changes.
  if (b.inWorld || !b.body) return;
  // Group and mask are unused: the pair filter decides.
  world_.addRigidBody(b.body.get(), 1, -1);
  b.inWorld = true;
  ++sceneVersion;
}

void PhysicsWorld::Impl::RemoveFromWorld(BodySlot& b) {
  if (!b.inWorld) return;
  world_.removeRigidBody(b.body.get());
  b.inWorld = false;
  ++sceneVersion;
}

// ---- bodies -----------------------------------------------------------------------

void PhysicsWorld::Impl::RebuildBody(BodySlot& b) {
  Rigidbody* rb = b.rigidbody;
  const Transform* t = rb->GetTransform();
  RemoveFromWorld(b);

  btCollisionShape* shape = nullptr;
  std::unique_ptr<btCompoundShape> compound;
  // A single collider on the body's own object with no offset needs no compound: its shape is used
  // as it is.
  const bool direct = b.solids.size() == 1 && b.solids[0]->collider->GetGameObject() == rb->GetGameObject() &&
                      b.solids[0]->collider->center == Vector3(0);
  if (direct) {
    shape = b.solids[0]->shape.get();
  } else {
    // A tree only pays off for many children.
    compound = std::make_unique<btCompoundShape>(b.solids.size() > 8, int(b.solids.size()));
    // Children are stored relative to the body: with the body at x = 10 and a collider at x = 12,
    // both unrotated, the child sits at x = 2.
    const btTransform toBody = PoseOf(t).inverse();
    for (ColliderSlot* c : b.solids) compound->addChildShape(toBody * ShapePose(c->collider), c->shape.get());
    shape = compound.get();
  }

  if (!b.body) {
    // The mass of 1 is only a start value that keeps the body from being created static;
    // ApplySettings sets the real one.
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, shape);
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserPointer(&b.info);
    const btTransform pose = PoseOf(t);
    b.body->setWorldTransform(pose);
    b.body->setInterpolationWorldTransform(pose);
    // Without this, SyncBodyState would take the first placement for a teleport.
    b.transformVersion = t->GetVersion();
  } else {
    b.body->setCollisionShape(shape);
  }
  // The old compound is freed here, so the body must already point to the new shape.
  b.compound = std::move(compound);
  b.listenVersion = 0;
  b.info.empty = b.solids.empty();
  b.layer = b.info.layer = rb->GetGameObject()->GetLayer();
  physics::ApplyMaterial(*b.body, b.solids.empty() ? physics::MaterialValues{} : b.solids.front()->material);
  // Inertia and sweep radius depend on the shape, so everything is applied anew even if no field
  // changed.
  b.applied = {};
  ApplySettings(b);
  b.shapeDirty = false;
  AddToWorld(b);
}

void PhysicsWorld::Impl::ApplySettings(BodySlot& b) {
  const Rigidbody& rb = *b.rigidbody;
  const physics::BodySettings s = SettingsOf(rb);
  // A negative applied mass also counts as a change of kind.
  const bool kindChanged = s.isKinematic != b.applied.isKinematic || b.applied.mass < 0;
  const bool readd = b.inWorld && kindChanged;
  if (readd) RemoveFromWorld(b);
  btRigidBody& body = *b.body;

  // Read before setMassProps, which marks a body of zero mass as static. Writing these flags back
  // afterwards leaves the body kinematic without that mark.
  int flags = body.getCollisionFlags();
  if (s.isKinematic) {
    body.setMassProps(0, btVector3(0, 0, 0));
    body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    // Always awake, so moves are swept and touching bodies wake.
    body.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    float mass = s.mass;
    // Negated so that NaN takes the minimum too.
    if (!(mass >= MIN_MASS)) {
      if (s.mass != b.applied.mass)
        platform::log::Warning("Physics: \"" + rb.GetGameObject()->GetName() + "\": Rigidbody mass " +
                               physics::Num(s.mass) + " is too small; using 1e-7");
      mass = MIN_MASS;
    }
    btVector3 inertia(0, 0, 0);
    // A body without solids has no shape to compute from, and zero inertia would keep it from
    // turning. A solid sphere of radius 0.5 has 2/5 * mass * 0.25, so mass 10 gives 1 per axis.
    if (b.info.empty) inertia = btVector3(1, 1, 1) * (0.1f * mass);  // a 1 m sphere's
    else body.getCollisionShape()->calculateLocalInertia(mass, inertia);
    body.setCollisionFlags(flags & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT));
    body.setMassProps(mass, inertia);
    // setMassProps changes only the local inertia; this brings the world-space one in line with
    // it.
    body.updateInertiaTensor();
    if (kindChanged) {
      // Plain setActivationState cannot leave DISABLE_DEACTIVATION, so a body that was kinematic
      // would never sleep again without the forced call.
      body.forceActivationState(ACTIVE_TAG);
      body.setDeactivationTime(0);
    }
  }
  b.info.dynamic = !s.isKinematic;

  if (s.useGravity && !s.isKinematic) {
    body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    // Bullet turns this acceleration into a force with the current mass, so the mass has to be set
    // first.
    body.setGravity(ToBt(gravity));
  } else {
    // The flag is needed besides the zero: adding a body to the world would otherwise give it the
    // world's gravity again.
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(btVector3(0, 0, 0));
  }
  // Drag is applied before each step (Bullet's own damping loses strong drag to float rounding).
  body.setDamping(0, 0);
  body.setSleepingThresholds(LINEAR_SLEEP, ANGULAR_SLEEP);

  using C = RigidbodyConstraints;
  b.linearFactor = btVector3(HasFlag(s.constraints, C::FreezePositionX) ? 0 : 1,
                             HasFlag(s.constraints, C::FreezePositionY) ? 0 : 1,
                             HasFlag(s.constraints, C::FreezePositionZ) ? 0 : 1);
  b.angularFactor = btVector3(HasFlag(s.constraints, C::FreezeRotationX) ? 0 : 1,
                              HasFlag(s.constraints, C::FreezeRotationY) ? 0 : 1,
                              HasFlag(s.constraints, C::FreezeRotationZ) ? 0 : 1);
  body.setLinearFactor(b.linearFactor);
  body.setAngularFactor(b.angularFactor);
  // The factors act on later impulses only, so speed the body already has along a frozen axis is
  // removed here: (3, 2, 0) with Y frozen becomes (3, 0, 0).
  body.setLinearVelocity(body.getLinearVelocity() * b.linearFactor);
  body.setAngularVelocity(body.getAngularVelocity() * b.angularFactor);
  // The gyroscopic term would turn a body about a frozen axis.
  const bool rotationFrozen = b.angularFactor != btVector3(1, 1, 1);
  body.setFlags(rotationFrozen ? body.getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY
                               : body.getFlags() | BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);

  if (s.collisionDetection == CollisionDetectionMode::Discrete || b.info.empty) {
    body.setCcdMotionThreshold(0);
  } else {
    // Sweep a sphere inside the shape once a step moves more than that.
    btVector3 lo, hi;
    body.getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
    const btVector3 half = (hi - lo) * 0.5f;
    // Half extents of 1, 0.1 and 2 give a threshold of 0.1 and a radius of 0.09. The floor matters
    // for flat shapes, as a threshold of 0 switches sweeping off.
    const btScalar smallest = std::max<btScalar>(half[half.minAxis()], 0.001f);
    body.setCcdMotionThreshold(smallest);
    body.setCcdSweptSphereRadius(smallest * 0.9f);
  }

  b.applied = s;
  // Last, so that the body enters the world with its final flags.
  if (readd) AddToWorld(b);
}

// Triggers are separate Bullet objects that don't follow the body by themselves; each is put at
// its stored offset from the body's current pose.
void PhysicsWorld::Impl::PlaceTriggers(BodySlot& b) {
  const btTransform& pose = b.body->getWorldTransform();
  for (ColliderSlot* c : b.triggers) {
    if (!c->object) continue;
    c->object->setWorldTransform(pose * c->offset);
    if (c->inWorld) world_.updateSingleAabb(c->object.get());
  }
}

void PhysicsWorld::Impl::SyncBodyState(BodySlot& b) {
  Rigidbody& rb = *b.rigidbody;
  // A rebuild applies the settings as well, so the comparison is needed only when the shape is
  // still good.
  if (!b.body || b.shapeDirty) RebuildBody(b);
  else if (!(SettingsOf(rb) == b.applied)) ApplySettings(b);

  const int layer = rb.GetGameObject()->GetLayer();
  if (layer != b.layer) {
    b.layer = b.info.layer = layer;
    // Leaving and entering again drops the existing pairs, so the pair filter judges them by the
    // new layer.
    RemoveFromWorld(b);
    AddToWorld(b);
  }
  b.depenetrationCap = rb.maxDepenetrationVelocity;

  const Transform* t = rb.GetTransform();
  if (t->GetVersion() != b.transformVersion) {
    // Game code moved the transform: a teleport, without velocity.
    const btTransform pose = PoseOf(t);
    b.body->setWorldTransform(pose);
    b.body->setInterpolationWorldTransform(pose);
    b.body->activate(true);
    b.transformVersion = t->GetVersion();
    ++sceneVersion;
    // Queries before the next step must find it in its new place.
    if (b.inWorld) world_.updateSingleAabb(b.body.get());
  }
}

void PhysicsWorld::Impl::SyncBody(BodySlot& b, bool stepping) {
  SyncBodyState(b);
  btRigidBody& body = *b.body;
  // Drag belongs to a step, so a sync for a query must not slow bodies down.
  if (stepping && !b.applied.isKinematic && body.isActive()) {
    const Rigidbody& rb = *b.rigidbody;
    // Drag 2 with a step of 0.02 s divides by 1.04, so a speed of 10 becomes about 9.62. However
    // strong the drag, the factor stays above zero and cannot reverse the motion.
    if (rb.drag > 0) body.setLinearVelocity(body.getLinearVelocity() * (1.0f / (1.0f + rb.drag * fixedDt)));
    if (rb.angularDrag > 0)
      body.setAngularVelocity(body.getAngularVelocity() * (1.0f / (1.0f + rb.angularDrag * fixedDt)));
  }
  if (b.depenetrationCap < physics::NO_DEPENETRATION_CAP && !b.applied.isKinematic) ++solver_.cappedBodies;
  // Runs after SyncBodyState, so a pending move wins over a changed transform. Position and
  // rotation are separate requests; whichever is not pending keeps its current value.
  if (b.movePending || b.rotatePending) {
    btTransform pose = body.getWorldTransform();
    if (b.movePending) pose.setOrigin(ToBt(b.movePosition));
    if (b.rotatePending) pose.setRotation(ToBt(b.moveRotation));
    b.movePending = b.rotatePending = false;
    // A kinematic body keeps its last pose as the start: the step turns the
    // move into a velocity that pushes what is in the way. A dynamic one is placed.
    body.setWorldTransform(pose);
    if (!b.applied.isKinematic) {
      body.setInterpolationWorldTransform(pose);
      body.activate(true);
    }
    if (b.inWorld) world_.updateSingleAabb(&body);
    b.sweptThisStep = true;
    ++sceneVersion;
  }
  b.velocityBefore = body.getLinearVelocity();
  b.activeBefore = body.isActive();
  // Must follow the move above, or the triggers would stay at the old pose.
  if (!b.triggers.empty()) PlaceTriggers(b);

  // Marks on the Bullet objects whether anyone could hear their contacts, so
  // the contact walk skips quiet pairs without looking further. Looked up
  // again only when components may have come or gone.
  const uint64_t hierarchy = detail::HierarchyVersion();
  if (b.listenVersion != hierarchy) {
    b.listenVersion = hierarchy;
    GameObject* own = b.rigidbody->GetGameObject();
    b.ownListens = physics::HasListener(own);
    b.listens = b.ownListens;
    // Stops at the first listener found. Parts on the body's own object are skipped, as that
    // object was asked already.
    for (size_t i = 0; i < b.solids.size() && !b.listens; ++i) {
      GameObject* part = b.solids[i]->collider->GetGameObject();
      b.listens = part != own && physics::HasListener(part);
    }
    // A trigger's mark depends on ownListens, so the loop below has to work it out again.
    for (ColliderSlot* c : b.triggers) c->markVersion = 0;
  }
  body.setUserIndex(b.listens ? 1 : 0);
  for (ColliderSlot* c : b.triggers) {
    if (!c->object) continue;
    if (c->markVersion != hierarchy) {
      c->markVersion = hierarchy;
      c->marked = b.ownListens || physics::HasListener(c->collider->GetGameObject());
    }
    c->object->setUserIndex(c->marked ? 1 : 0);
  }
}

void PhysicsWorld::Impl::Sync(bool stepping) {
  // Copied and cleared before the loop, so a request raised during the pass is kept for the next
  // sync.
  const bool resolveAll = attachmentsDirty_;
  attachmentsDirty_ = false;
  // Colliders go first because the bodies are built from their shapes.
  for (auto& c : colliders_) SyncCollider(*c, resolveAll);
  // SyncBody counts these afresh on each pass.
  solver_.cappedBodies = 0;
  for (auto& b : bodies_) SyncBody(*b, stepping);
  // Comes after the bodies because it reads info.dynamic, which ApplySettings may just have
  // changed.
  if (wakePending_) WakeNeighbours();
}

// Brings one body up to date for direct use, or returns null if it has no slot. Stale attachments
// or shapes need the full pass; otherwise this body alone is synced, and its pending moves stay
// pending.
BodySlot* PhysicsWorld::Impl::Ready(const Rigidbody* rb) {
  BodySlot* b = Access::Slot(rb);
  if (!b) return nullptr;
  if (attachmentsDirty_ || !b->body || b->shapeDirty) Sync();
  else SyncBodyState(*b);
  return b->body ? b : nullptr;
}

void PhysicsWorld::Impl::WakeNeighbours() {
  wakePending_ = false;
  btBroadphasePairArray& pairs = broadphase_.getOverlappingPairCache()->getOverlappingPairArray();
  // Goes by overlapping bounding boxes, not real contacts, so a near neighbour may wake as well.
  // Either side of a pair can be the collider that asks, hence the two tests.
  for (int i = 0; i < pairs.size(); ++i) {
    auto* a = static_cast<btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject);
    auto* b = static_cast<btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject);
    auto* ia = static_cast<const ObjectInfo*>(a->getUserPointer());
    auto* ib = static_cast<const ObjectInfo*>(b->getUserPointer());
    if (!ia || !ib) continue;
    if (ia->collider && ia->collider->wakeNeighbours && ib->dynamic) b->activate(true);
    if (ib->collider && ib->collider->wakeNeighbours && ia->dynamic) a->activate(true);
  }
  // Cleared only after the walk, since one collider can appear in several pairs.
  for (auto& c : colliders_) c->wakeNeighbours = false;
}

}  // namespace engine
