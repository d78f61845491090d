/*
 * Connects the Rigidbody component to its Bullet body: enabling adds the body to the physics
 * world, disabling removes it, and the calls in between read or change it. Most calls first go
 * through Ready, which finds the body with its fields applied, or through Dynamic, which also
 * turns kinematic bodies away. MovePosition and MoveRotation instead leave a pending target in the
 * slot. Without a body, velocities read as zero, the pose comes from the transform, and changes
 * are dropped silently.
 */
#include <cmath>

#include "engine/physics/world_impl.h"

namespace engine {

DW_REGISTER_COMPONENT(Rigidbody, "Rigidbody") {
  t.Field("mass", &Rigidbody::mass);
  t.Field("drag", &Rigidbody::drag);
  t.Field("angularDrag", &Rigidbody::angularDrag);
  t.Field("useGravity", &Rigidbody::useGravity);
  t.Field("isKinematic", &Rigidbody::isKinematic);
  t.Field("constraints", &Rigidbody::constraints);
  t.Field("collisionDetection", &Rigidbody::collisionDetection);
  t.Field("maxAngularVelocity", &Rigidbody::maxAngularVelocity);
  t.Field("maxDepenetrationVelocity", &Rigidbody::maxDepenetrationVelocity);
}

namespace {
constexpr std::pair<RigidbodyConstraints, const char*> CONSTRAINT_NAMES[] = {
    {RigidbodyConstraints::None, "None"},
    {RigidbodyConstraints::FreezePositionX, "FreezePositionX"},
    {RigidbodyConstraints::FreezePositionY, "FreezePositionY"},
    {RigidbodyConstraints::FreezePositionZ, "FreezePositionZ"},
    {RigidbodyConstraints::FreezeRotationX, "FreezeRotationX"},
    {RigidbodyConstraints::FreezeRotationY, "FreezeRotationY"},
    {RigidbodyConstraints::FreezeRotationZ, "FreezeRotationZ"},
    {RigidbodyConstraints::FreezePosition, "FreezePosition"},
    {RigidbodyConstraints::FreezeRotation, "FreezeRotation"},
    {RigidbodyConstraints::FreezeAll, "FreezeAll"},
};
constexpr std::pair<CollisionDetectionMode, const char*> DETECTION_NAMES[] = {
    {CollisionDetectionMode::Discrete, "Discrete"},
    {CollisionDetectionMode::Continuous, "Continuous"},
    {CollisionDetectionMode::ContinuousDynamic, "ContinuousDynamic"},
    {CollisionDetectionMode::ContinuousSpeculative, "ContinuousSpeculative"},
};

using physics::BodySlot;
using physics::FromBt;
using physics::ToBt;

// The body with its fields applied, ready for a call; nullptr while the
// component is not enabled on an active object.
BodySlot* Ready(const Rigidbody* rb) {
  // A missing slot ends the call before any world is looked up; the world itself may also be
  // absent.
  if (!physics::Access::Slot(rb)) return nullptr;
  auto* world = physics::ExistingWorld();
  return world ? world->Ready(rb) : nullptr;
}

// Dynamic bodies only: forces and velocities mean nothing to kinematic ones.
BodySlot* Dynamic(const Rigidbody* rb) {
  BodySlot* b = Ready(rb);
  // Tests the applied value, not the component's field; Ready has just brought the two in line.
  return b && !b->applied.isKinematic ? b : nullptr;
}

bool IsZero(Vector3 v) { return v.x == 0 && v.y == 0 && v.z == 0; }

// Shortens a vector to the limit and keeps its direction: (0, 6, 8) with limit 5 becomes (0, 3,
// 4). A limit of zero or less gives zero. A zero vector never reaches the division.
btVector3 ClampLength(btVector3 v, float limit) {
  const btScalar len = v.length();
  if (limit <= 0) return btVector3(0, 0, 0);
  return len > limit ? v * (limit / len) : v;
}
}  // namespace

std::span<const std::pair<RigidbodyConstraints, const char*>> EnumNames(RigidbodyConstraints) { return CONSTRAINT_NAMES; }
std::span<const std::pair<CollisionDetectionMode, const char*>> EnumNames(CollisionDetectionMode) { return DETECTION_NAMES; }

namespace physics {
bool IsRigidbody(const Component* c) {
  // Looked up once and then compared by address, so only the exact type matches, not a type
  // derived from it.
  static const TypeInfo* const RIGIDBODY = TypeRegistry::Get().Find<Rigidbody>();
  return c->GetTypeInfo() == RIGIDBODY;
}
}  // namespace physics

void Rigidbody::OnEnable() { physics::CurrentWorld().AddBody(this); }

void Rigidbody::OnDisable() {
  // Uses ExistingWorld, which may return null, so disabling a component when there is no world
  // does nothing.
  if (auto* world = physics::ExistingWorld()) world->RemoveBody(this);
}

Vector3 Rigidbody::GetVelocity() const {
  BodySlot* b = Ready(this);
  return b ? FromBt(b->body->getLinearVelocity()) : Vector3(0);
}

void Rigidbody::SetVelocity(Vector3 velocity) {
  BodySlot* b = Dynamic(this);
  if (!b) return;
  // The factor works per axis: an axis with factor 0 gets no velocity, whatever the caller passes.
  b->body->setLinearVelocity(ToBt(velocity) * b->linearFactor);
  // Setting zero does not wake a sleeping body.
  if (!IsZero(velocity)) b->body->activate(true);
}

Vector3 Rigidbody::GetAngularVelocity() const {
  BodySlot* b = Ready(this);
  return b ? FromBt(b->body->getAngularVelocity()) : Vector3(0);
}

void Rigidbody::SetAngularVelocity(Vector3 radiansPerSecond) {
  BodySlot* b = Dynamic(this);
  if (!b) return;
  // The factor comes before the clamp, so a blocked axis does not use up the limit: (3, 4, 0) with
  // x blocked is (0, 4, 0) and passes a limit of 4 unchanged.
  b->body->setAngularVelocity(ClampLength(ToBt(radiansPerSecond) * b->angularFactor, maxAngularVelocity));
  if (!IsZero(radiansPerSecond)) b->body->activate(true);
}

Vector3 Rigidbody::GetPosition() const {
  BodySlot* b = Ready(this);
  if (!b) return GetTransform()->GetPosition();
  return FromBt(b->body->getWorldTransform().getOrigin());
}

Quaternion Rigidbody::GetRotation() const {
  BodySlot* b = Ready(this);
  if (!b) return GetTransform()->GetRotation();
  return FromBt(b->body->getWorldTransform().getRotation());
}

void Rigidbody::MovePosition(Vector3 position) {
  // Only records the target, so it works for kinematic bodies too, and a second call before the
  // target is used replaces the first. Without a slot the request is lost.
  if (!slot_) return;
  slot_->movePending = true;
  slot_->movePosition = position;
}

void Rigidbody::MoveRotation(Quaternion rotation) {
  if (!slot_) return;
  slot_->rotatePending = true;
  slot_->moveRotation = glm::normalize(rotation);
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
  BodySlot* b = Dynamic(this);
  // A zero force returns before activate, so it does not wake the body.
  if (!b || IsZero(force)) return;
  btRigidBody& body = *b->body;
  const btVector3 f = ToBt(force);
  switch (mode) {
    case ForceMode::Force: body.applyCentralForce(f); break;
    // Dividing by the inverse mass multiplies by the mass: at mass 2, an acceleration of 3 becomes
    // a force of 6.
    case ForceMode::Acceleration: body.applyCentralForce(f / body.getInvMass()); break;
    case ForceMode::Impulse: body.applyCentralImpulse(f); break;
    // Bullet's force and impulse calls apply the linear factor themselves, but setLinearVelocity
    // does not, so it is applied here.
    case ForceMode::VelocityChange: body.setLinearVelocity(body.getLinearVelocity() + f * b->linearFactor); break;
  }
  body.activate(true);
}

// Turns the force from the body's own axes into world axes, then follows the same path as
// AddForce.
void Rigidbody::AddRelativeForce(Vector3 force, ForceMode mode) { AddForce(GetRotation() * force, mode); }

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
  BodySlot* b = Dynamic(this);
  if (!b || IsZero(torque)) return;
  btRigidBody& body = *b->body;
  const btVector3 t = ToBt(torque);
  switch (mode) {
    case ForceMode::Force: body.applyTorque(t); break;
    case ForceMode::Impulse: body.applyTorqueImpulse(t); break;
    // Without the inertia in the way these are plain changes of the angular velocity.
    case ForceMode::Acceleration:
      // Adds one fixed step's worth of the acceleration at once: 10 rad/s² with a step of 0.02 s
      // adds 0.2 rad/s.
      body.setAngularVelocity(body.getAngularVelocity() + t * b->angularFactor * Time::FixedDeltaTime());
      break;
    case ForceMode::VelocityChange: body.setAngularVelocity(body.getAngularVelocity() + t * b->angularFactor); break;
  }
  body.activate(true);
}

void Rigidbody::AddExplosionForce(float power, Vector3 position, float radius, float upwardsModifier, ForceMode mode) {
  BodySlot* b = Dynamic(this);
  if (!b) return;
  const Vector3 centre = FromBt(b->body->getCenterOfMassPosition());
  const float distance = glm::length(centre - position);
  // A radius of zero or less means unlimited range and full power. Otherwise the power falls off
  // linearly: at distance 4 of radius 10, 0.6 of it is left.
  if (radius > 0 && distance > radius) return;
  const float falloff = radius > 0 ? 1.0f - distance / radius : 1.0f;
  // Lowering the origin tilts the push upwards without changing the falloff. A body at (3, 0, 0),
  // an explosion at zero and a modifier of 4 give the direction (0.6, 0.8, 0).
  const Vector3 push = centre - (position - Vector3(0, upwardsModifier, 0));
  const float length = glm::length(push);
  // A body right at the lowered origin has no direction to be pushed in and goes straight up.
  const Vector3 direction = length > 1e-6f ? push / length : Vector3(0, 1, 0);
  AddForce(direction * (power * falloff), mode);
}

void Rigidbody::Sleep() {
  BodySlot* b = Dynamic(this);
  if (!b) return;
  // Velocities are cleared first, so the body does not resume its old motion when it wakes.
  b->body->setLinearVelocity(btVector3(0, 0, 0));
  b->body->setAngularVelocity(btVector3(0, 0, 0));
  b->body->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
  BodySlot* b = Dynamic(this);
  if (b) b->body->activate(true);
}

bool Rigidbody::IsSleeping() const {
  BodySlot* b = Ready(this);
  // Goes through Ready, so kinematic bodies can be asked as well; without a body the answer is
  // false.
  return b && b->body->getActivationState() == ISLAND_SLEEPING;
}

}  // namespace engine
