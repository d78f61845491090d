#pragma once
// Internal to engine/physics: the simulation behind PhysicsWorld, the record
// it keeps for every enabled body and collider, and conversions to Bullet.
//
// Every Bullet object of ours carries an ObjectInfo in its user pointer:
// a body (its shape made of the solid colliders attached to it), a static
// collider, or a trigger collider (triggers always get their own object,
// which follows its body when it has one).

#include <deque>
#include <memory>
#include <vector>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include "engine/physics/physics.h"

namespace engine::physics {

inline btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }
inline btTransform PoseOf(const Transform* t) { return btTransform(ToBt(t->GetRotation()), ToBt(t->GetPosition())); }
// Where a collider's shape sits in the world: its object's rotation, at its centre.
inline btTransform ShapePose(const Collider* c) {
  const Transform* t = c->GetTransform();
  return btTransform(ToBt(t->GetRotation()), ToBt(t->TransformPoint(c->center)));
}
// An exact type test by the registry's record, cheaper than typeid on hot paths.
bool IsRigidbody(const Component* c);

// A depenetration cap at or above this is no cap (the field's default is 1e32).
constexpr float NO_DEPENETRATION_CAP = 1e30f;
// Solid contacts closer than this count as touching: a resting body's contact
// distance hovers around zero, and without the margin it would flicker
// between touching and not.
constexpr float CONTACT_OFFSET = 0.01f;
// A touching pair ends only when its nearest points are farther apart than this.
constexpr float CONTACT_KEEP = 0.04f;

struct ObjectInfo {
  enum class Kind : uint8_t { StaticSolid, StaticTrigger, Body, AttachedTrigger };
  Kind kind = Kind::StaticSolid;
  bool dynamic = false;  // a body that is not kinematic
  bool empty = false;    // a body without solid colliders
  int layer = 0;
  BodySlot* body = nullptr;          // the body, or the body a trigger follows
  ColliderSlot* collider = nullptr;  // static and trigger objects: their collider
  bool IsTrigger() const { return kind == Kind::StaticTrigger || kind == Kind::AttachedTrigger; }
};

struct MaterialValues {
  float friction = 0.6f;
  float bounce = 0.0f;
  PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
  PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;
  bool operator==(const MaterialValues&) const = default;
};
MaterialValues MaterialOf(const Collider* collider);
// Writes friction, restitution and the combine rules onto a Bullet object.
void ApplyMaterial(btCollisionObject& object, const MaterialValues& m);
// Installs the combine rules into Bullet's contact creation (once per process).
void InstallMaterialCombiners();

struct ShapeState {
  ShapeDesc desc;
  Vector3 scale{1, 1, 1};  // the object's world scale
  bool operator==(const ShapeState& o) const;
};
// A Bullet shape for a collider's description at a world scale; bad
// dimensions are repaired with one log line naming `owner`.
std::unique_ptr<btCollisionShape> MakeShape(const ShapeState& state, const std::string& owner);

// A pair of colliders in contact (or overlapping, for triggers) across steps.
struct ContactPair {
  ColliderSlot* a = nullptr;  // the lower sequence
  ColliderSlot* b = nullptr;
  bool trigger = false;
  bool fresh = true;
  uint64_t seen = 0;  // the last step it touched in
  const btPersistentManifold* manifold = nullptr;
  const btPersistentManifold* lastManifold = nullptr;  // the manifold it touched through last
  bool aIsBody0 = true;  // side a is the manifold's body 0
};

struct ColliderSlot {
  // Part of a body's shape, a trigger that follows a body, or on its own.
  enum class Role { None, BodySolid, BodyTrigger, Static };
  Role role = Role::None;
  Collider* collider = nullptr;
  uint64_t sequence = 0;    // order of enabling, for deterministic orders
  BodySlot* body = nullptr;  // attached body, or null: static
  ShapeState shapeState;
  bool trigger = false;
  MaterialValues material;
  int layer = 0;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;  // static or trigger colliders
  ObjectInfo info;
  btTransform offset = btTransform::getIdentity();  // pose relative to the body
  uint64_t transformVersion = 0;
  bool inWorld = false;
  bool wakeNeighbours = false;  // a static collider moved: wake bodies touching it
  std::vector<ContactPair*> pairs;  // the pairs where this is side a
  uint64_t listenStep = 0;          // whether its objects have listeners, as of that step
  bool listens = false;
  // The mark on its own Bullet object (static or trigger), as of that
  // hierarchy version: components come and go only with a new version.
  uint64_t markVersion = 0;
  bool marked = false;
};

struct BodySettings {
  float mass = -1;
  bool useGravity = true, isKinematic = false;
  RigidbodyConstraints constraints = RigidbodyConstraints::None;
  CollisionDetectionMode collisionDetection = CollisionDetectionMode::Discrete;
  bool operator==(const BodySettings&) const = default;
};

struct BodySlot {
  Rigidbody* rigidbody = nullptr;
  uint64_t sequence = 0;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;  // unless the shape is one centred collider
  std::vector<ColliderSlot*> solids;  // in enabling order; compound child i is solids[i]
  std::vector<ColliderSlot*> triggers;
  ObjectInfo info;
  BodySettings applied;
  int layer = 0;
  bool shapeDirty = true;
  bool inWorld = false;
  uint64_t transformVersion = 0;
  bool movePending = false, rotatePending = false;
  Vector3 movePosition{0, 0, 0};
  Quaternion moveRotation{1, 0, 0, 0};
  bool sweptThisStep = false;  // moved by MovePosition or MoveRotation: write the pose back
  btVector3 velocityBefore{0, 0, 0};
  bool activeBefore = false;
  btVector3 linearFactor{1, 1, 1};
  btVector3 angularFactor{1, 1, 1};
  float depenetrationCap = 1e32f;
  // Whether its own object, and it or one of its parts, has listeners, as of
  // that hierarchy version (0: not yet known).
  uint64_t listenVersion = 0;
  bool ownListens = false;
  bool listens = false;
};

// The solver, with the per-body cap on the push that separates overlaps.
class CappedSolver : public btSequentialImpulseConstraintSolver {
 public:
  int cappedBodies = 0;  // bodies with a finite cap; the pass is skipped at 0

 protected:
  btScalar solveGroupCacheFriendlyFinish(btCollisionObject** bodies, int numBodies,
                                         const btContactSolverInfo& info) override;
};

// One collider a ray met: where along the ray (0 at its start, 1 at its end)
// and the surface normal there, not yet of unit length.
struct RayHit {
  const ColliderSlot* collider;
  btScalar fraction;
  btVector3 normal;
};

// The last every-hit ray and what it met. Pointers hover in place for many
// frames while nothing in reach moves, so the same ray is often asked again
// before anything it could meet has changed.
struct RayMemo {
  bool valid = false;
  uint64_t sceneVersion = 0;
  btVector3 from{0, 0, 0}, to{0, 0, 0};
  uint32_t mask = 0;
  bool triggers = false;
  std::vector<RayHit> hits;
};

// Decides which Bullet objects may touch: layers, static pairs, own parts.
class PairFilter : public btOverlapFilterCallback {
 public:
  const uint32_t* ignore = nullptr;  // 32 rows of ignored layer bits
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
};
bool MayTouch(const ObjectInfo& a, const ObjectInfo& b, const uint32_t* ignore);

// Contact and trigger pairs across steps, and the calls they produce.
class ContactTracker {
 public:
  ContactTracker();
  ~ContactTracker();
  // Walks the manifolds after a step and makes the calls of this step.
  void Update(btCollisionDispatcher& dispatcher, uint64_t step);
  // A collider left the world: its pairs end without calls.
  void Forget(ColliderSlot* slot);
  void Clear();

  struct Event;

 private:
  ContactPair* Find(ColliderSlot* a, ColliderSlot* b, bool trigger);
  void Release(ContactPair* pair);
  void Collect(const ContactPair& pair, int type, uint64_t step);
  void HoldLapsedPairs(uint64_t step);
  void Dispatch();

  std::deque<ContactPair> storage_;
  std::vector<ContactPair*> free_;
  std::vector<ContactPair*> order_;  // in order of first contact
  std::vector<Event> events_;
  // Per-step scratch, kept so a step allocates nothing once the pile is settled.
  std::vector<const btPersistentManifold*> lapsed_;  // sorted before it is searched
  std::vector<Ref<Component>> listeners_;
};

}  // namespace engine::physics

namespace engine {

class PhysicsWorld::Impl {
 public:
  using BodySlot = physics::BodySlot;
  using ColliderSlot = physics::ColliderSlot;

  Impl();
  ~Impl();
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  void AddBody(Rigidbody* rb);
  void RemoveBody(Rigidbody* rb);
  void AddCollider(Collider* c);
  void RemoveCollider(Collider* c);

  // Brings Bullet up to date with the components (before a step or a query).
  // `stepping`: the sync right before a step, which also applies drag.
  void Sync(bool stepping = false);
  // The body built with its current fields, or nullptr when it is not enabled.
  BodySlot* Ready(const Rigidbody* rb);
  void Step(float dt);
  // Sync, and bounding boxes brought up to the last step's poses.
  void PrepareQueries();

  void SetGravity(Vector3 g);
  void SetIgnore(int a, int b, bool ignore);
  void LoadSettings(const std::string& file);

  btDiscreteDynamicsWorld& Dynamics() { return world_; }
  Vector3 gravity{0, -9.81f, 0};
  bool simulation = true;
  bool queriesHitTriggers = true;
  uint32_t ignore[32] = {};
  float fixedDt = 0.02f;
  // Goes up whenever what a query can meet may have changed: a Bullet object
  // entering or leaving the world, a pose written, a collider's layer.
  uint64_t sceneVersion = 0;
  physics::RayMemo rayMemo;

 private:
  void SyncCollider(ColliderSlot& c, bool resolveAll);
  void SyncBody(BodySlot& b, bool stepping);
  void SyncBodyState(BodySlot& b);
  void ApplySettings(BodySlot& b);
  void RebuildBody(BodySlot& b);
  void AddToWorld(BodySlot& b);
  void RemoveFromWorld(BodySlot& b);
  void AddToWorld(ColliderSlot& c);
  void RemoveFromWorld(ColliderSlot& c);
  void Leave(ColliderSlot& c);
  void Enter(ColliderSlot& c, BodySlot* body, bool trigger);
  void PlaceTriggers(BodySlot& b);
  void WriteBack();
  void WakeNeighbours();
  void Refilter(int layerA, int layerB);
  BodySlot* ResolveBody(const Collider* c) const;

  // Bullet's default pools hold 4096 manifolds and 4096 pair algorithms
  // (over 4 MiB, all touched up front); our scenes rarely keep more than a few
  // hundred pairs. Past the pools Bullet takes each one from the heap, so a
  // bigger pile still works, at one allocation per new pair.
  static btDefaultCollisionConstructionInfo PoolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 512;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    return info;
  }
  btDefaultCollisionConfiguration config_{PoolSizes()};
  btCollisionDispatcher dispatcher_{&config_};
  btDbvtBroadphase broadphase_;
  physics::CappedSolver solver_;
  btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &config_};
  physics::PairFilter filter_;
  physics::ContactTracker contacts_;

  std::vector<std::unique_ptr<BodySlot>> bodies_;          // in order of enabling
  std::vector<std::unique_ptr<ColliderSlot>> colliders_;  // in order of enabling
  uint64_t nextSequence_ = 1;
  uint64_t stepCount_ = 0;
  bool attachmentsDirty_ = false;  // a body came or went: colliders may belong elsewhere
  bool queriesStale_ = true;       // bounding boxes lag behind the last step
  bool wakePending_ = false;
};

}  // namespace engine

namespace engine::physics {

// The private links between the components and the world.
struct Access {
  static BodySlot*& Slot(Rigidbody* rb) { return rb->slot_; }
  static BodySlot* Slot(const Rigidbody* rb) { return rb->slot_; }
  static ColliderSlot*& Slot(Collider* c) { return c->slot_; }
  static ColliderSlot* Slot(const Collider* c) { return c->slot_; }
  static ShapeDesc Describe(const Collider* c) { return c->DescribeShape(); }
};

// Whether an object has components besides the physics ones, which might
// want contact calls (enabled or not).
bool HasListener(const GameObject* o);

// The world of the running World, made on first use.
PhysicsWorld::Impl& CurrentWorld();
// The world if one exists (teardown paths must not make one).
PhysicsWorld::Impl* ExistingWorld();

// A number as a log line shows it ("0.25", not "0.250000").
std::string Num(float v);

// World-space box of a shape state at a pose.
Bounds ShapeBounds(const ShapeState& state, const btTransform& pose);

}  // namespace engine::physics
