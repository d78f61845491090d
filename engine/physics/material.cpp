/*
 * Turns material assets into friction and bounce on Bullet objects and decides how two touching
 * surfaces combine. MaterialOf reads and limits a collider's values, and ApplyMaterial stores them
 * on the object with both combine rules packed into one integer. Once InstallMaterialCombiners has
 * run, Bullet calls the combiners here for a pair, and they unpack those rules again.
 */
#include <algorithm>

#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include "engine/physics/world_impl.h"

namespace engine {

DW_REGISTER_ASSET(PhysicMaterial, "PhysicMaterial") {
  t.Field("dynamicFriction", &PhysicMaterial::dynamicFriction);
  t.Field("staticFriction", &PhysicMaterial::staticFriction);
  t.Field("bounciness", &PhysicMaterial::bounciness);
  t.Field("frictionCombine", &PhysicMaterial::frictionCombine);
  t.Field("bounceCombine", &PhysicMaterial::bounceCombine);
}

namespace {
constexpr std::pair<PhysicMaterialCombine, const char*> COMBINE_NAMES[] = {
    {PhysicMaterialCombine::Average, "Average"},
    {PhysicMaterialCombine::Minimum, "Minimum"},
    {PhysicMaterialCombine::Multiply, "Multiply"},
    {PhysicMaterialCombine::Maximum, "Maximum"},
};
}  // namespace

std::span<const std::pair<PhysicMaterialCombine, const char*>> EnumNames(PhysicMaterialCombine) { return COMBINE_NAMES; }

namespace physics {
namespace {

// Our Bullet objects carry their combine rules in user index 3 under this
// tag; objects without it keep Bullet's own rule (the product).
constexpr int COMBINE_TAG = 1 << 8;

// Bullet's former callbacks, kept for untagged objects. A null bulletFriction also means the hooks
// are not installed yet.
CalculateCombinedCallback bulletFriction = nullptr;
CalculateCombinedCallback bulletRestitution = nullptr;

int Rank(PhysicMaterialCombine c) {
  switch (c) {
    case PhysicMaterialCombine::Average: return 0;
    case PhysicMaterialCombine::Minimum: return 1;
    case PhysicMaterialCombine::Multiply: return 2;
    case PhysicMaterialCombine::Maximum: return 3;
  }
  return 0;
}

// For 0.6 and 0.2, Average gives 0.4, Minimum 0.2, Multiply 0.12 and Maximum 0.6. A value outside
// the enum falls back to the product.
float Combine(PhysicMaterialCombine rule, float a, float b) {
  switch (rule) {
    case PhysicMaterialCombine::Average: return (a + b) * 0.5f;
    case PhysicMaterialCombine::Minimum: return std::min(a, b);
    case PhysicMaterialCombine::Multiply: return a * b;
    case PhysicMaterialCombine::Maximum: return std::max(a, b);
  }
  return a * b;
}

// Bullet's default index is -1, which has every bit set, so the sign must be tested before the tag
// bit.
bool Tagged(int tag) { return tag >= 0 && (tag & COMBINE_TAG); }

// Shift 0 reads the friction rule and shift 4 the bounce rule. The higher rank wins whichever side
// asks for it: Average against Maximum gives Maximum.
PhysicMaterialCombine RuleOf(int tagA, int tagB, int shift) {
  auto a = static_cast<PhysicMaterialCombine>((tagA >> shift) & 0xF);
  auto b = static_cast<PhysicMaterialCombine>((tagB >> shift) & 0xF);
  return Rank(a) >= Rank(b) ? a : b;
}

btScalar CombinedFriction(const btCollisionObject* a, const btCollisionObject* b) {
  const int ta = a->getUserIndex3(), tb = b->getUserIndex3();
  if (!Tagged(ta) || !Tagged(tb)) return bulletFriction(a, b);
  return Combine(RuleOf(ta, tb, 0), a->getFriction(), b->getFriction());
}

btScalar CombinedRestitution(const btCollisionObject* a, const btCollisionObject* b) {
  const int ta = a->getUserIndex3(), tb = b->getUserIndex3();
  if (!Tagged(ta) || !Tagged(tb)) return bulletRestitution(a, b);
  return Combine(RuleOf(ta, tb, 4), a->getRestitution(), b->getRestitution());
}

}  // namespace

MaterialValues MaterialOf(const Collider* collider) {
  MaterialValues m;
  if (const PhysicMaterial* pm = collider->material.Get()) {
    // Negative friction becomes 0, and a bounciness of 1.5 becomes 1. Without a material, the
    // defaults of MaterialValues are returned.
    m.friction = std::max(0.0f, pm->dynamicFriction);
    m.bounce = std::clamp(pm->bounciness, 0.0f, 1.0f);
    m.frictionCombine = pm->frictionCombine;
    m.bounceCombine = pm->bounceCombine;
  }
  return m;
}

void ApplyMaterial(btCollisionObject& object, const MaterialValues& m) {
  object.setFriction(m.friction);
  object.setRestitution(m.bounce);
  // Friction Minimum (1) with bounce Maximum (3) gives 256 + 1 + 48 = 305. The masks keep a stray
  // enum value from spilling into the other rule or the tag.
  object.setUserIndex3(COMBINE_TAG | (static_cast<int>(m.frictionCombine) & 0xF) |
                       ((static_cast<int>(m.bounceCombine) & 0xF) << 4));
}

void InstallMaterialCombiners() {
  // Bullet's hooks are process-wide; objects not made here keep the old rule.
  if (bulletFriction) return;
  // The old callbacks are saved before they are replaced. Saving them on a second call would store
  // our own functions, which would then call themselves without end for untagged objects.
  bulletFriction = gCalculateCombinedFrictionCallback;
  bulletRestitution = gCalculateCombinedRestitutionCallback;
  gCalculateCombinedFrictionCallback = &CombinedFriction;
  gCalculateCombinedRestitutionCallback = &CombinedRestitution;
}

}  // namespace physics
}  // namespace engine
