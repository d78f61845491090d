#pragma once
// Physics: rigid bodies, colliders, triggers, contacts, raycasts and overlap
// tests for the engine's objects. Units are metres, kilograms and seconds;
// angular velocities are radians per second.
//
// One PhysicsWorld per World, made on first use (the first enabled body or
// collider, or the first Physics call). It steps once per fixed step, after
// FixedUpdate, with that step's duration. Around each step:
//   1. changes made since the last step reach the simulation: bodies and
//      colliders added, removed, enabled or disabled, their fields, layers,
//      transforms moved by game code (a moved transform teleports its body);
//   2. the simulation steps once (no sub-steps);
//   3. moving bodies write their poses back to their transforms;
//   4. contact and trigger calls reach the components of both objects (and of
//      the body's object when the collider sits on a child), after all pairs
//      of the step have been collected, so a handler may destroy objects or
//      add and remove bodies.
// With a fixed frame time the same run gives the same poses to the last bit.
//
// The settings file assets/settings/physics.json (optional) sets the world:
//   {"gravity": [0, -9.81, 0], "ignore": [["Ball", "Wall"], ...],
//    "queriesHitTriggers": true}
// where each "ignore" entry names two layers (names or numbers 0-31) that do
// not collide. A bad file logs one "Physics: ..." line; the defaults stay.

#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "engine/core/core.h"

namespace engine {

class Rigidbody;
class Collider;
class PhysicMaterial;

namespace physics {
// Internal to the physics module.
struct BodySlot;
struct ColliderSlot;
struct Access;
struct ShapeDesc {
  enum class Kind { Sphere, Box, Capsule } kind = Kind::Sphere;
  Vector3 size{1, 1, 1};  // box
  float radius = 0.5f;    // sphere, capsule
  float height = 2.0f;    // capsule, end to end
  int direction = 1;      // capsule axis: 0 x, 1 y, 2 z
};
}  // namespace physics

// ---- settings types ---------------------------------------------------------

enum class ForceMode {
  Force,           // newtons, spread over the next step (mass matters)
  Acceleration,    // metres per second squared over the next step (mass ignored)
  Impulse,         // newton seconds, at once (mass matters)
  VelocityChange,  // metres per second, at once (mass ignored)
};

// Flags: a frozen position axis never moves along it, whatever sets the
// velocity; a frozen rotation axis (world axes) never turns about it.
enum class RigidbodyConstraints : int {
  None = 0,
  FreezePositionX = 2,
  FreezePositionY = 4,
  FreezePositionZ = 8,
  FreezeRotationX = 16,
  FreezeRotationY = 32,
  FreezeRotationZ = 64,
  FreezePosition = 14,
  FreezeRotation = 112,
  FreezeAll = 126,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<int>(a) & static_cast<int>(b));
}
constexpr bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
  return (static_cast<int>(set) & static_cast<int>(flag)) == static_cast<int>(flag);
}
// Content names: "FreezePositionZ", "FreezeRotation", ...; a whole number may combine flags.
std::span<const std::pair<RigidbodyConstraints, const char*>> EnumNames(RigidbodyConstraints);

enum class CollisionDetectionMode { Discrete, Continuous, ContinuousDynamic, ContinuousSpeculative };
std::span<const std::pair<CollisionDetectionMode, const char*>> EnumNames(CollisionDetectionMode);

// How two materials' values combine; when the two colliders ask for different
// rules, the first of Maximum, Multiply, Minimum, Average that either asks for wins.
enum class PhysicMaterialCombine { Average, Minimum, Multiply, Maximum };
std::span<const std::pair<PhysicMaterialCombine, const char*>> EnumNames(PhysicMaterialCombine);

enum class QueryTriggerInteraction {
  UseGlobal,  // follow Physics::QueriesHitTriggers()
  Ignore,
  Collide,
};

// All layers, and all but "Ignore Raycast" (layer 2): the default of queries.
constexpr uint32_t ALL_LAYERS = 0xFFFFFFFFu;
constexpr uint32_t DEFAULT_RAYCAST_LAYERS = ~(1u << 2);

// An axis-aligned box in world space.
struct Bounds {
  Vector3 center{0, 0, 0};
  Vector3 extents{0, 0, 0};  // half the size
  Vector3 GetMin() const { return center - extents; }
  Vector3 GetMax() const { return center + extents; }
  Vector3 GetSize() const { return extents * 2.0f; }
  bool Contains(Vector3 p) const;
  bool Intersects(const Bounds& other) const;
};

// ---- materials --------------------------------------------------------------

// Surface of a collider, shared by every collider that names it:
// resources/<path>.json = {"type": "PhysicMaterial", "dynamicFriction": 0.3, ...}.
// Colliders without a material use the defaults below. A body made of several
// colliders uses the material of its first solid collider for all of them.
// The simulation has one friction coefficient: dynamicFriction;
// staticFriction is kept for content but has no separate effect.
class PhysicMaterial : public Asset {
 public:
  float dynamicFriction = 0.6f;
  float staticFriction = 0.6f;
  float bounciness = 0.0f;  // 0 no bounce, 1 no loss
  PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
  PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;
};

// ---- rigid bodies -----------------------------------------------------------

// A simulated body. The colliders on its object and on its children (down to
// the next body) form its shape, each at its pose relative to the body; a body
// without colliders falls but touches nothing. A kinematic body moves only
// when told (MovePosition, MoveRotation, its transform) and pushes dynamic
// bodies; contacts between kinematic or static things produce no calls.
//
// The fields are content fields; a change takes effect at the next physics
// step, or at once when a call on the body (velocity, forces, ...) needs it.
// A call costs a check of this body's fields and transform; the first call
// after bodies came or went runs one sync pass over the world. Calls on a
// body whose component is disabled or whose object is inactive do nothing
// and read zero (positions read the transform). Collision detection modes
// other than Discrete sweep a sphere inside the shape on fast moves.
class Rigidbody final : public Component {
 public:
  float mass = 1.0f;          // kilograms; at least 1e-7
  float drag = 0.0f;          // linear: velocity shrinks by 1 / (1 + drag * dt) per step
  float angularDrag = 0.05f;  // the same for the angular velocity
  bool useGravity = true;
  bool isKinematic = false;
  RigidbodyConstraints constraints = RigidbodyConstraints::None;
  CollisionDetectionMode collisionDetection = CollisionDetectionMode::Discrete;
  // The angular speed is clamped to this (radians per second).
  float maxAngularVelocity = 7.0f;
  // The speed at which overlapping bodies are pushed apart; 0 leaves an
  // overlap in place (contacts still stop the bodies closing further).
  float maxDepenetrationVelocity = 1e32f;

  Vector3 GetVelocity() const;
  // Frozen axes stay zero.
  void SetVelocity(Vector3 velocity);
  Vector3 GetAngularVelocity() const;
  void SetAngularVelocity(Vector3 radiansPerSecond);

  // The body's pose in the simulation (the transform's while it is not built yet).
  Vector3 GetPosition() const;
  Quaternion GetRotation() const;
  // Moves the body to the pose during the next step: a kinematic body sweeps
  // there and pushes what is in its way; a dynamic one is placed there.
  void MovePosition(Vector3 position);
  void MoveRotation(Quaternion rotation);

  // World-space force or torque on the centre of mass, applied during the next
  // step (Force, Acceleration) or at once (Impulse, VelocityChange). No effect
  // on kinematic bodies; wakes a sleeping body.
  void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
  // The same, with the force given in the body's own frame.
  void AddRelativeForce(Vector3 force, ForceMode mode = ForceMode::Force);
  void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
  // Pushes the body away from `position`, the push falling linearly from
  // `power` at the centre to 0 at `radius` (measured to the body's centre of
  // mass; outside the radius nothing happens; radius 0: full power at any
  // distance). The push points from the explosion to the body, from an
  // explosion centre lowered by `upwardsModifier` so bodies are lifted.
  void AddExplosionForce(float power, Vector3 position, float radius, float upwardsModifier = 0.0f,
                         ForceMode mode = ForceMode::Force);

  // A sleeping body costs nothing until something touches or pushes it.
  void Sleep();
  void WakeUp();
  bool IsSleeping() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend struct physics::Access;
  physics::BodySlot* slot_ = nullptr;
};

// ---- colliders ----------------------------------------------------------------

// The shape of an object for contacts, triggers and queries. Without a body
// above it a collider is static (moving its transform moves it). The
// transform's scale applies to the shape. A trigger reports overlaps
// (OnTriggerEnter/Stay/Exit) instead of stopping bodies. Disabling the
// component, deactivating or destroying its object takes the collider out;
// its pairs then end without Exit calls.
class Collider : public Component {
 public:
  bool isTrigger = false;
  AssetRef<PhysicMaterial> material;  // null: the default material
  Vector3 center{0, 0, 0};            // offset of the shape in the object's frame

  // The enabled body this collider belongs to, or nullptr when it is static.
  Rigidbody* GetAttachedRigidbody() const;
  // The world-space box around the shape, from the current transform.
  Bounds GetBounds() const;

  void OnEnable() override;
  void OnDisable() override;

 protected:
  Collider() = default;

 private:
  friend struct physics::Access;
  // The shape in the object's frame, before scale.
  virtual physics::ShapeDesc DescribeShape() const = 0;
  physics::ColliderSlot* slot_ = nullptr;
};

class SphereCollider final : public Collider {
 public:
  float radius = 0.5f;  // scaled by the largest axis of the object's scale

 private:
  physics::ShapeDesc DescribeShape() const override;
};

class BoxCollider final : public Collider {
 public:
  Vector3 size{1, 1, 1};

 private:
  physics::ShapeDesc DescribeShape() const override;
};

class CapsuleCollider final : public Collider {
 public:
  float radius = 0.5f;  // scaled by the larger of the two other axes
  float height = 2.0f;  // end to end, caps included; at least 2 * radius
  int direction = 1;    // the long axis: 0 x, 1 y, 2 z

 private:
  physics::ShapeDesc DescribeShape() const override;
};

// ---- contacts -----------------------------------------------------------------

struct ContactPoint {
  Vector3 point{0, 0, 0};   // world position, midway between the two surfaces
  Vector3 normal{0, 0, 0};  // unit normal pointing from the other collider to this one
  float separation = 0;     // distance between the surfaces; negative when overlapping
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

// What a contact call tells one side about the other; valid during the call.
// Enter comes in the step the pair first touches, Stay in every later step
// while it touches (sleeping bodies included), Exit in the first step it does
// not. Within a step the calls follow the order in which pairs first touched;
// each pair's first collider (the one enabled first) hears it first. A call
// is skipped when an earlier handler of the step destroyed either collider
// at once (DestroyImmediate). Only objects with components besides the
// physics ones take part: a listener added while its object already touches
// something hears Enter for that pair at the next step.
struct Collision {
  Collider* collider = nullptr;    // the other collider
  Rigidbody* rigidbody = nullptr;  // its body, or nullptr when it is static
  // The other body's object and transform, or the collider's when it is static.
  GameObject* gameObject = nullptr;
  Transform* transform = nullptr;
  std::vector<ContactPoint> contacts;  // empty in OnCollisionExit
  // The other side's velocity minus this side's, before the step.
  Vector3 relativeVelocity{0, 0, 0};
  // Total impulse the step applied to this side (newton seconds).
  Vector3 impulse{0, 0, 0};
};

// ---- queries ------------------------------------------------------------------

struct RaycastHit {
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;  // the collider's body, or nullptr
  // The body's transform and object when there is a body, else the collider's.
  Transform* transform = nullptr;
  GameObject* gameObject = nullptr;
  Vector3 point{0, 0, 0};
  Vector3 normal{0, 0, 0};
  float distance = 0;
  // Where the ray hit the texture of the matching generated mesh (box: the
  // cube, sphere: the UV sphere); (0, 0) for other colliders.
  Vector2 textureCoord{0, 0};
};

// The world settings and queries of the running World. A query first brings
// the simulation up to date with what changed since the last step (one pass
// over the bodies and colliders), then walks the broadphase tree: about
// log(n) plus the candidates it meets; RaycastAll asked the same ray again
// while nothing it could meet entered, left or moved answers from its last
// walk. A ray does not hit a collider it
// starts inside. Queries test each collider's own layer; contacts between
// bodies use the layer of the body's object for all of its colliders.
struct Physics {
  static Vector3 GetGravity();
  static void SetGravity(Vector3 gravity);
  // Off: fixed steps do not simulate and no contact calls are made.
  static void SetSimulation(bool on);
  static bool IsSimulating();
  // Whether queries asked with QueryTriggerInteraction::UseGlobal hit triggers (default true).
  static void SetQueriesHitTriggers(bool hit);
  static bool QueriesHitTriggers();
  // Layers 0-31; takes effect for pairs already touching at the next step.
  static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layerA, int layerB);

  // The nearest hit along the ray within maxDistance, on colliders whose
  // object's layer is in layerMask.
  static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit,
                      float maxDistance = std::numeric_limits<float>::infinity(),
                      uint32_t layerMask = DEFAULT_RAYCAST_LAYERS,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = std::numeric_limits<float>::infinity(),
                      uint32_t layerMask = DEFAULT_RAYCAST_LAYERS,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // Every hit, one per collider, nearest first.
  static std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction,
                                            float maxDistance = std::numeric_limits<float>::infinity(),
                                            uint32_t layerMask = DEFAULT_RAYCAST_LAYERS,
                                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // Colliders touching or inside the sphere, in the order they were enabled.
  static std::vector<Collider*> OverlapSphere(Vector3 center, float radius, uint32_t layerMask = ALL_LAYERS,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // Brings the simulation up to date with moved transforms now (queries do it themselves).
  static void SyncTransforms();
};

// ---- the system ---------------------------------------------------------------

class PhysicsWorld final : public System {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;
  void FixedStep(float dt) override;

  class Impl;
  Impl& GetImpl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
