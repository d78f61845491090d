// The Physics API: world settings, raycasts and overlap tests.

#include <algorithm>
#include <cmath>

#include "engine/physics/world_impl.h"

namespace engine {

using physics::BodySlot;
using physics::ColliderSlot;
using physics::FromBt;
using physics::ObjectInfo;
using physics::RayHit;
using physics::ToBt;

namespace {

PhysicsWorld::Impl& W() { return physics::CurrentWorld(); }

// Filtering happens in two stages: MayHit is the coarse test on a whole Bullet object, and Accepts
// decides about one collider once the hit child is known.
struct QueryFilter {
  uint32_t mask = ALL_LAYERS;
  bool triggers = true;
  // Bit number layer of the mask decides: a mask of 5 (binary 101) accepts layers 0 and 2. The
  // layer must stay within 0 to 31 for the shift to be defined. The triggers flag matters for
  // trigger colliders only.
  bool Accepts(const ColliderSlot& c) const { return ((mask >> c.layer) & 1u) && (triggers || !c.trigger); }
  // Bodies are checked per child collider when hit.
  bool MayHit(const btBroadphaseProxy* proxy) const {
    // The user pointer leads from the Bullet object back to the engine's record; an object without
    // one is skipped.
    auto* info = static_cast<const ObjectInfo*>(static_cast<btCollisionObject*>(proxy->m_clientObject)->getUserPointer());
    if (!info) return false;
    if (info->kind == ObjectInfo::Kind::Body) return !info->empty;
    return Accepts(*info->collider);
  }
};

// UseGlobal is resolved here, at the time of the call, so the filter holds a plain yes or no. Cast
// relies on that when it compares a filter with the remembered one.
QueryFilter FilterFor(uint32_t mask, QueryTriggerInteraction triggers) {
  QueryFilter f;
  f.mask = mask;
  f.triggers = triggers == QueryTriggerInteraction::Collide ||
               (triggers == QueryTriggerInteraction::UseGlobal && W().queriesHitTriggers);
  return f;
}

// Finds the collider behind a Bullet hit. The child index counts only for a compound body, where
// it indexes solids directly, so solids must stay in the same order as the compound's children. An
// index of -1 or one past the end gives nullptr there.
const ColliderSlot* ColliderOf(const btCollisionObject* object, int childIndex) {
  auto* info = static_cast<const ObjectInfo*>(object->getUserPointer());
  if (!info) return nullptr;
  if (info->kind != ObjectInfo::Kind::Body) return info->collider;
  const BodySlot& b = *info->body;
  if (!b.compound) return b.solids.empty() ? nullptr : b.solids.front();
  return childIndex >= 0 && childIndex < int(b.solids.size()) ? b.solids[childIndex] : nullptr;
}

// Collects the nearest hit, or the nearest hit of every collider.
struct RayCollector : btCollisionWorld::RayResultCallback {
  QueryFilter filter;
  bool all = false;
  // With all unset this holds at most one entry, otherwise one entry per collider.
  std::vector<RayHit> hits;

  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.MayHit(proxy); }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    // For a compound shape Bullet passes the child's index in m_triangleIndex; without shape info
    // -1 stands for "no child".
    const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    const ColliderSlot* c = ColliderOf(r.m_collisionObject, child);
    // A rejected hit leaves the closest fraction alone, so a filtered collider does not hide an
    // accepted one behind it.
    if (!c || !filter.Accepts(*c)) return m_closestHitFraction;
    const btVector3 normal = normalInWorldSpace ? r.m_hitNormalLocal
                                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (all) {
      // The same collider can be reported more than once, so only its smallest fraction is kept:
      // 0.6 followed by 0.4 leaves 0.4. The linear search is by slot address.
      auto same = std::find_if(hits.begin(), hits.end(), [c](const RayHit& h) { return h.collider == c; });
      if (same == hits.end()) hits.push_back({c, r.m_hitFraction, normal});
      else if (r.m_hitFraction < same->fraction) *same = {c, r.m_hitFraction, normal};
      m_collisionObject = r.m_collisionObject;
      return m_closestHitFraction;  // keep looking
    }
    // The closest fraction starts at 1, so without the check for empty hits a first hit exactly at
    // the ray's end would be lost. Later hits at an equal fraction are dropped, and the first one
    // reported stays.
    if (r.m_hitFraction >= m_closestHitFraction && !hits.empty()) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    hits.assign(1, {c, r.m_hitFraction, normal});
    return m_closestHitFraction;
  }
};

// Texture coordinates of the generated cube: per face, "right" and "up" span
// the picture as seen from outside.
Vector2 BoxTextureCoord(Vector3 local, Vector3 size, Vector3 normal) {
  // On the box's surface q runs from -0.5 to 0.5 on each axis. An axis of size zero gives 0, the
  // middle of the picture, instead of a division by zero.
  const Vector3 q(size.x != 0 ? local.x / size.x : 0, size.y != 0 ? local.y / size.y : 0,
                  size.z != 0 ? local.z / size.z : 0);
  const Vector3 a = glm::abs(normal);
  Vector3 n, up(0, 1, 0);
  // The largest component of the normal picks the face; on a tie x wins over z, and z over y.
  if (a.x >= a.y && a.x >= a.z) n = Vector3(normal.x > 0 ? 1 : -1, 0, 0);
  else if (a.z >= a.y) n = Vector3(0, 0, normal.z > 0 ? 1 : -1);
  else {
    n = Vector3(0, normal.y > 0 ? 1 : -1, 0);
    // On the top and bottom faces the y axis is parallel to n and the cross product below would
    // vanish, so z serves as "up".
    up = Vector3(0, 0, normal.y > 0 ? 1 : -1);
  }
  // For the +x face n is (1, 0, 0) and up is (0, 1, 0), so right is (0, 0, 1). A point with q =
  // (0.5, 0.25, -0.5) then gets the coordinate (0, 0.75).
  const Vector3 right = glm::cross(n, up);
  return {glm::dot(q, right) + 0.5f, glm::dot(q, up) + 0.5f};
}

// Texture coordinates of the generated UV sphere: u around y from +x toward +z, v from the bottom.
Vector2 SphereTextureCoord(Vector3 local) {
  const float len = glm::length(local);
  if (len <= 0) return {0, 0};
  const Vector3 d = local / len;
  // atan2 covers -pi to pi, which gives -0.5 to 0.5; the negative half is moved up by one. Toward
  // -z the quotient is -0.25, so u is 0.75.
  float u = std::atan2(d.z, d.x) / (2.0f * math::PI);
  if (u < 0) u += 1.0f;
  // Rounding can push d.y slightly past 1, where asin gives NaN, hence the clamp. The equator
  // gives 0.5 and the top 1.
  const float v = std::asin(std::clamp(d.y, -1.0f, 1.0f)) / math::PI + 0.5f;
  return {u, v};
}

// Works in the collider's own space with its center as the origin, as both mappings expect. Shapes
// other than box and sphere get (0, 0).
Vector2 TextureCoordOf(const Collider* c, Vector3 point, Vector3 normal) {
  const Transform* t = c->GetTransform();
  const Vector3 local = t->InverseTransformPoint(point) - c->center;
  if (auto* box = ComponentCast<BoxCollider>(c))
    return BoxTextureCoord(local, box->size, t->InverseTransformDirection(normal));
  if (ComponentCast<SphereCollider>(c)) return SphereTextureCoord(local);
  return {0, 0};
}

// Turns a raw hit into the public result. The direction and length must be the ones Cast handed
// back: the direction has unit length, and the fraction is relative to the shortened ray. A
// fraction of 0.25 on a length of 40 means a distance of 10.
RaycastHit MakeHit(const RayHit& h, Vector3 origin, Vector3 direction, float length) {
  RaycastHit hit;
  Collider* c = h.collider->collider;
  hit.collider = c;
  hit.rigidbody = h.collider->body ? h.collider->body->rigidbody : nullptr;
  // A collider that belongs to a rigidbody reports the body's transform and game object, not its
  // own; hit.collider still names the exact collider.
  hit.transform = hit.rigidbody ? hit.rigidbody->GetTransform() : c->GetTransform();
  hit.gameObject = hit.transform->GetGameObject();
  hit.distance = float(h.fraction) * length;
  hit.point = origin + direction * hit.distance;
  const float n = float(h.normal.length());
  hit.normal = n > 0 ? FromBt(h.normal) / n : Vector3(0);
  hit.textureCoord = TextureCoordOf(c, hit.point, hit.normal);
  return hit;
}

// Casts the ray; hits in no particular order. False when the ray is empty.
bool Cast(Vector3 origin, Vector3& direction, float maxDistance, uint32_t layerMask, QueryTriggerInteraction triggers,
          bool all, std::vector<RayHit>& out, float& length) {
  const float dirLength = glm::length(direction);
  // Written as negated comparisons so that NaN is refused together with zero and negative values.
  if (!(dirLength > 1e-12f) || !(maxDistance > 0)) return false;
  // Normalised in place, because callers pass the same variable on to MakeHit.
  direction /= dirLength;
  PhysicsWorld::Impl& world = W();
  // Has to come before the bounds, the scene version and the ray test are read, so that all three
  // see the prepared world.
  world.PrepareQueries();
  // A ray no longer than the world keeps Bullet's fractions precise.
  btVector3 lo, hi;
  world.Dynamics().getBroadphase()->getBroadphaseAabb(lo, hi);
  // Takes the distance to the farther bound on each axis. With bounds of -10 to 10 and the origin
  // at zero, far is (10, 10, 10) and the ray is cut to about 18.3, even for an infinite
  // maxDistance. Nothing inside the bounds lies beyond that.
  const Vector3 far = glm::max(glm::abs(FromBt(lo) - origin), glm::abs(FromBt(hi) - origin));
  length = std::min(maxDistance, glm::length(far) + 1.0f);
  RayCollector collector;
  collector.filter = FilterFor(layerMask, triggers);
  collector.all = all;
  const btVector3 from = ToBt(origin), to = ToBt(origin + direction * length);
  // Every hit of a ray depends only on the ray and on what is in the world,
  // so an unchanged scene gives the last answer again. (The nearest hit is
  // not kept: between two colliders at the same distance Bullet's tree
  // order picks, and that order shifts as the tree settles.)
  physics::RayMemo& memo = world.rayMemo;
  // One ray is remembered, and it has to match exactly. The kept hits point to collider slots, so
  // they may be used only while sceneVersion is unchanged.
  if (all && memo.valid && memo.sceneVersion == world.sceneVersion && memo.from == from && memo.to == to &&
      memo.mask == collector.filter.mask && memo.triggers == collector.filter.triggers) {
    out = memo.hits;
    return !out.empty();
  }
  world.Dynamics().rayTest(from, to, collector);
  out = std::move(collector.hits);
  if (all) {
    memo.valid = true;
    memo.sceneVersion = world.sceneVersion;
    memo.from = from;
    memo.to = to;
    memo.mask = collector.filter.mask;
    memo.triggers = collector.filter.triggers;
    // An empty result is kept too, so a repeated miss is also answered without a ray test.
    memo.hits = out;
  }
  return !out.empty();
}

// Colliders touching the probe, via their objects.
struct OverlapCollector : btCollisionWorld::ContactResultCallback {
  QueryFilter filter;
  // Tells the two sides of a contact apart; it must be set before contactTest runs.
  const btCollisionObject* probe = nullptr;
  std::vector<const ColliderSlot*> found;

  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.MayHit(proxy); }

  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    // Bullet can also report points that are close but still apart; a positive distance is such a
    // gap.
    if (cp.getDistance() > 0) return 0;
    // The probe may come as either side of the pair, so the other object and its child index are
    // picked together.
    const bool firstIsProbe = w0->getCollisionObject() == probe;
    const btCollisionObject* other = firstIsProbe ? w1->getCollisionObject() : w0->getCollisionObject();
    const ColliderSlot* c = ColliderOf(other, firstIsProbe ? index1 : index0);
    // One collider can produce several contact points but is listed once.
    if (c && filter.Accepts(*c) && std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
    return 0;
  }
};

}  // namespace

Vector3 Physics::GetGravity() { return W().gravity; }
void Physics::SetGravity(Vector3 gravity) { W().SetGravity(gravity); }
void Physics::SetSimulation(bool on) { W().simulation = on; }
bool Physics::IsSimulating() { return W().simulation; }
void Physics::SetQueriesHitTriggers(bool hit) { W().queriesHitTriggers = hit; }
bool Physics::QueriesHitTriggers() { return W().queriesHitTriggers; }
void Physics::IgnoreLayerCollision(int a, int b, bool ignore) { W().SetIgnore(a, b, ignore); }
bool Physics::GetIgnoreLayerCollision(int a, int b) {
  // Checked before the layers are used as an array index and a shift count.
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return (W().ignore[a] >> b) & 1u;
}
void Physics::SyncTransforms() { W().PrepareQueries(); }

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, uint32_t layerMask,
                      QueryTriggerInteraction triggers) {
  std::vector<RayHit> hits;
  float length = 0;
  if (!Cast(origin, direction, maxDistance, layerMask, triggers, false, hits, length)) return false;
  // A true result from Cast guarantees at least one hit, so front() is valid. On a miss the
  // caller's hit stays untouched.
  hit = MakeHit(hits.front(), origin, direction, length);
  return true;
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, uint32_t layerMask,
                      QueryTriggerInteraction triggers) {
  RaycastHit ignored;
  return Raycast(origin, direction, ignored, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, uint32_t layerMask,
                                            QueryTriggerInteraction triggers) {
  std::vector<RayHit> hits;
  float length = 0;
  std::vector<RaycastHit> out;
  if (!Cast(origin, direction, maxDistance, layerMask, triggers, true, hits, length)) return out;
  // Cast gives no order. Sorting by distance, then by sequence, keeps colliders at equal distance
  // in a repeatable order.
  std::sort(hits.begin(), hits.end(), [](const RayHit& a, const RayHit& b) {
    if (a.fraction != b.fraction) return a.fraction < b.fraction;
    return a.collider->sequence < b.collider->sequence;
  });
  out.reserve(hits.size());
  for (const RayHit& h : hits) out.push_back(MakeHit(h, origin, direction, length));
  return out;
}

std::vector<Collider*> Physics::OverlapSphere(Vector3 center, float radius, uint32_t layerMask,
                                              QueryTriggerInteraction triggers) {
  std::vector<Collider*> out;
  // Refuses negative and NaN radii. Zero passes and is raised to a tiny sphere below, which makes
  // it a point test.
  if (!(radius >= 0)) return out;
  PhysicsWorld::Impl& world = W();
  world.PrepareQueries();
  btSphereShape sphere(std::max(radius, 1e-5f));
  // The probe and its shape live on the stack and are not added to the world; they only need to
  // outlive contactTest.
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  OverlapCollector collector;
  collector.filter = FilterFor(layerMask, triggers);
  collector.probe = &probe;
  world.Dynamics().contactTest(&probe, collector);
  // Sorting by sequence makes the result independent of the order in which Bullet reports
  // contacts.
  std::sort(collector.found.begin(), collector.found.end(),
            [](const ColliderSlot* a, const ColliderSlot* b) { return a->sequence < b->sequence; });
  for (const ColliderSlot* c : collector.found) out.push_back(c->collider);
  return out;
}

}  // namespace engine
