#include <cmath>

#include "engine/physics/world_impl.h"
#include "platform/log/log.h"

namespace engine {

using physics::BodySlot;
using physics::ColliderSlot;
using physics::FromBt;
using physics::ObjectInfo;
using physics::ToBt;

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::FixedStep(float dt) { impl_->Step(dt); }

namespace physics {

PhysicsWorld::Impl& CurrentWorld() { return World::Current().GetSystem<PhysicsWorld>().GetImpl(); }

PhysicsWorld::Impl* ExistingWorld() {
  ::engine::World* world = ::engine::World::TryCurrent();
  PhysicsWorld* system = world ? world->FindSystem<PhysicsWorld>() : nullptr;
  return system ? &system->GetImpl() : nullptr;
}

btScalar CappedSolver::solveGroupCacheFriendlyFinish(btCollisionObject** bodies, int numBodies,
                                                     const btContactSolverInfo& info) {
  if (cappedBodies > 0) {
    for (int i = 0; i < m_tmpSolverBodyPool.size(); ++i) {
      btSolverBody& solverBody = m_tmpSolverBodyPool[i];
      if (!solverBody.m_originalBody) continue;
      auto* oi = static_cast<const ObjectInfo*>(solverBody.m_originalBody->getUserPointer());
      if (!oi || !oi->body || oi->body->depenetrationCap >= NO_DEPENETRATION_CAP) continue;
      const btScalar cap = std::max<btScalar>(oi->body->depenetrationCap, 0);
      const btScalar speed = solverBody.m_pushVelocity.length();
      if (speed <= cap) continue;
      const btScalar scale = speed > 0 ? cap / speed : 0;
      solverBody.m_pushVelocity *= scale;
      solverBody.m_turnVelocity *= scale;
    }
  }
  return btSequentialImpulseConstraintSolver::solveGroupCacheFriendlyFinish(bodies, numBodies, info);
}

}  // namespace physics

PhysicsWorld::Impl::Impl() {
  physics::InstallMaterialCombiners();
  filter_.ignore = ignore;
  world_.getPairCache()->setOverlapFilterCallback(&filter_);
  // Sleeping and static objects keep their boxes; moved statics update their own.
  world_.setForceUpdateAllAabbs(false);
  btContactSolverInfo& solver = world_.getSolverInfo();
  // Every overlap is resolved by moving the bodies apart, never by giving them
  // velocity, so the per-body depenetration cap covers all of it.
  solver.m_splitImpulse = true;
  solver.m_splitImpulsePenetrationThreshold = 0;
  LoadSettings(AssetDatabase::Root() + "/settings/physics.json");
  world_.setGravity(ToBt(gravity));
}

PhysicsWorld::Impl::~Impl() {
  contacts_.Clear();
  for (auto& c : colliders_) {
    RemoveFromWorld(*c);
    physics::Access::Slot(c->collider) = nullptr;
  }
  for (auto& b : bodies_) {
    RemoveFromWorld(*b);
    physics::Access::Slot(b->rigidbody) = nullptr;
  }
  // Bodies first: their compounds point at the colliders' shapes.
  bodies_.clear();
  colliders_.clear();
}

void PhysicsWorld::Impl::Step(float dt) {
  if (!simulation || dt <= 0) return;
  fixedDt = dt;
  Sync(true);
  world_.stepSimulation(dt, 0, dt);
  ++stepCount_;
  queriesStale_ = true;
  WriteBack();
  contacts_.Update(dispatcher_, stepCount_);
}

void PhysicsWorld::Impl::WriteBack() {
  for (auto& slot : bodies_) {
    BodySlot& b = *slot;
    if (!b.inWorld) continue;
    btRigidBody& body = *b.body;
    if (b.applied.isKinematic) {
      if (!b.sweptThisStep) continue;
    } else {
      // A body that fell asleep in this step still moved in it.
      if (!body.isActive() && !b.activeBefore && !b.sweptThisStep) continue;
      // Frozen axes stay still, and the angular speed stays under its limit,
      // whatever the solver did.
      body.setLinearVelocity(body.getLinearVelocity() * b.linearFactor);
      btVector3 w = body.getAngularVelocity() * b.angularFactor;
      const float limit = std::max(0.0f, b.rigidbody->maxAngularVelocity);
      if (w.length2() > limit * limit) w *= limit / w.length();
      body.setAngularVelocity(w);
    }
    b.sweptThisStep = false;
    const btTransform& pose = body.getWorldTransform();
    Transform* t = b.rigidbody->GetTransform();
    const Vector3 p = FromBt(pose.getOrigin());
    const Quaternion q = FromBt(pose.getRotation());
    if (t->GetParent()) {
      t->SetPositionAndRotation(p, q);
    } else {
      t->SetLocalPosition(p);
      t->SetLocalRotation(q);
    }
    ++sceneVersion;
    // Our own write: not a move by game code.
    b.transformVersion = t->GetVersion();
    for (ColliderSlot* c : b.solids) c->transformVersion = c->collider->GetTransform()->GetVersion();
    for (ColliderSlot* c : b.triggers) c->transformVersion = c->collider->GetTransform()->GetVersion();
  }
}

void PhysicsWorld::Impl::PrepareQueries() {
  Sync();
  if (!queriesStale_) return;
  // The step moved bodies after computing their boxes.
  queriesStale_ = false;
  world_.updateAabbs();
}

void PhysicsWorld::Impl::SetGravity(Vector3 g) {
  gravity = g;
  world_.setGravity(ToBt(g));
  // Bullet only tells awake bodies; a resting body must learn it too.
  for (auto& b : bodies_) {
    if (!b->body || b->applied.isKinematic || !b->applied.useGravity) continue;
    b->body->setGravity(ToBt(g));
    b->body->activate(true);
  }
}

namespace {
// Removes the pairs the filter no longer allows.
struct PairCleaner : btOverlapCallback {
  const uint32_t* ignore = nullptr;
  bool processOverlap(btBroadphasePair& pair) override {
    auto* a = static_cast<const ObjectInfo*>(static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject)->getUserPointer());
    auto* b = static_cast<const ObjectInfo*>(static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject)->getUserPointer());
    return a && b && !physics::MayTouch(*a, *b, ignore);
  }
};
}  // namespace

void PhysicsWorld::Impl::SetIgnore(int a, int b, bool on) {
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    platform::log::Warning("Physics: IgnoreLayerCollision: layers must be 0 to 31, not " + std::to_string(a) + " and " +
                           std::to_string(b));
    return;
  }
  const bool was = (ignore[a] >> b) & 1u;
  if (was == on) return;
  if (on) {
    ignore[a] |= 1u << b;
    ignore[b] |= 1u << a;
    PairCleaner cleaner;
    cleaner.ignore = ignore;
    broadphase_.getOverlappingPairCache()->processAllOverlappingPairs(&cleaner, &dispatcher_);
  } else {
    ignore[a] &= ~(1u << b);
    ignore[b] &= ~(1u << a);
    Refilter(a, b);
  }
}

void PhysicsWorld::Impl::Refilter(int layerA, int layerB) {
  // The broadphase only offers pairs again for objects that move or are added.
  for (auto& b : bodies_)
    if (b->inWorld && (b->layer == layerA || b->layer == layerB)) {
      RemoveFromWorld(*b);
      AddToWorld(*b);
    }
  for (auto& c : colliders_)
    if (c->inWorld && (c->layer == layerA || c->layer == layerB)) {
      RemoveFromWorld(*c);
      AddToWorld(*c);
    }
}

}  // namespace engine
