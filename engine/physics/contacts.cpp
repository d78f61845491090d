// Which Bullet objects may touch, and the contact and trigger calls made
// from the manifolds after each step.

#include <algorithm>

#include "engine/physics/world_impl.h"

namespace engine::physics {

bool MayTouch(const ObjectInfo& a, const ObjectInfo& b, const uint32_t* ignore) {
  if (a.body && a.body == b.body) return false;  // parts of one body
  if (!a.body && !b.body) return false;          // static against static
  if ((a.kind == ObjectInfo::Kind::Body && a.empty) || (b.kind == ObjectInfo::Kind::Body && b.empty)) return false;
  const bool trigger = a.IsTrigger() || b.IsTrigger();
  if (!trigger && !a.dynamic && !b.dynamic) return false;  // kinematic against kinematic or static
  return !((ignore[a.layer] >> b.layer) & 1u);
}

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
  auto* ia = static_cast<const ObjectInfo*>(static_cast<btCollisionObject*>(a->m_clientObject)->getUserPointer());
  auto* ib = static_cast<const ObjectInfo*>(static_cast<btCollisionObject*>(b->m_clientObject)->getUserPointer());
  if (!ia || !ib) return false;
  return MayTouch(*ia, *ib, ignore);
}

namespace {

enum EventType { ENTER, STAY, EXIT };

// The engine's own parts never listen; skipping them keeps quiet piles cheap.
bool IsPhysicsPart(const Component* c) {
  if (c == c->GetGameObject()->GetTransform()) return true;
  const TypeInfo* type = c->GetTypeInfo();
  if (!type) return false;
  static const TypeInfo* const PARTS[] = {
      TypeRegistry::Get().Find<Rigidbody>(), TypeRegistry::Get().Find<SphereCollider>(),
      TypeRegistry::Get().Find<BoxCollider>(), TypeRegistry::Get().Find<CapsuleCollider>()};
  for (const TypeInfo* part : PARTS)
    if (type == part) return true;
  return false;
}

GameObject* BodyObject(const ColliderSlot& s) {
  return s.body ? s.body->rigidbody->GetGameObject() : nullptr;
}

bool Listens(ColliderSlot& s, uint64_t step) {
  if (s.listenStep == step) return s.listens;
  s.listenStep = step;
  GameObject* own = s.collider->GetGameObject();
  GameObject* body = BodyObject(s);
  s.listens = HasListener(own) || (body && body != own && HasListener(body));
  return s.listens;
}

// The collider a manifold point belongs to on one side.
ColliderSlot* ColliderAt(const ObjectInfo& info, int childIndex) {
  if (info.kind != ObjectInfo::Kind::Body) return info.collider;
  const BodySlot& b = *info.body;
  if (!b.compound) return b.solids.empty() ? nullptr : b.solids.front();
  if (childIndex < 0 || childIndex >= int(b.solids.size())) return nullptr;
  return b.solids[childIndex];
}

}  // namespace

// Disabled components count: they keep their pairs, so enabling one mid-contact
// goes on with Stay rather than a second Enter.
bool HasListener(const GameObject* o) {
  for (const auto& c : o->GetComponentList())
    if (!IsPhysicsPart(c.get())) return true;
  return false;
}

struct ContactTracker::Event {
  struct Side {
    Ref<Collider> collider;
    Ref<Rigidbody> body;
    Ref<GameObject> objects[2];  // the collider's, and the body's when it is another object
    Vector3 velocity{0, 0, 0};
  };
  EventType type = STAY;
  bool trigger = false;
  Side side[2];
  std::vector<ContactPoint> contacts;  // seen from side 0
  Vector3 impulse{0, 0, 0};            // on side 0
};

ContactTracker::ContactTracker() = default;
ContactTracker::~ContactTracker() = default;

void ContactTracker::Clear() {
  storage_.clear();
  free_.clear();
  order_.clear();
  events_.clear();
}

ContactPair* ContactTracker::Find(ColliderSlot* a, ColliderSlot* b, bool trigger) {
  // Few pairs per collider: a short scan beats hashing.
  for (ContactPair* p : a->pairs)
    if (p->b == b && p->trigger == trigger) return p;
  ContactPair* p;
  if (free_.empty()) {
    p = &storage_.emplace_back();
  } else {
    p = free_.back();
    free_.pop_back();
    *p = ContactPair{};
  }
  p->a = a;
  p->b = b;
  p->trigger = trigger;
  a->pairs.push_back(p);
  order_.push_back(p);
  return p;
}

void ContactTracker::Release(ContactPair* pair) {
  std::erase(pair->a->pairs, pair);
  free_.push_back(pair);
}

void ContactTracker::Forget(ColliderSlot* slot) {
  bool any = false;
  for (ContactPair*& p : order_) {
    if (p->a != slot && p->b != slot) continue;
    Release(p);
    p = nullptr;
    any = true;
  }
  if (any) std::erase(order_, nullptr);
}

void ContactTracker::Update(btCollisionDispatcher& dispatcher, uint64_t step) {
  const int count = dispatcher.getNumManifolds();
  // Manifolds whose points lapsed this step while their bodies stay close.
  std::vector<const btPersistentManifold*>& lapsed = lapsed_;
  lapsed.clear();
  for (int i = 0; i < count; ++i) {
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    if (points == 0) {
      lapsed.push_back(m);
      continue;
    }
    // Neither side could hear it (marked during the sync): not tracked.
    if (m->getBody0()->getUserIndex() <= 0 && m->getBody1()->getUserIndex() <= 0) continue;
    auto* i0 = static_cast<const ObjectInfo*>(m->getBody0()->getUserPointer());
    auto* i1 = static_cast<const ObjectInfo*>(m->getBody1()->getUserPointer());
    if (!i0 || !i1) continue;
    const bool trigger = i0->IsTrigger() || i1->IsTrigger();
    // Triggers report real overlaps; solid contacts count within the offset.
    // A resting body bobs by a hair each step, so a pair already touching
    // holds on until its points drift clearly apart: without that margin a
    // settled pile would end and begin its contacts several times a second.
    const float limit = trigger ? 0.0f : CONTACT_OFFSET;
    const float keep = trigger ? 0.0f : CONTACT_KEEP;
    int nearest = 0;
    for (int j = 1; j < points; ++j)
      if (m->getContactPoint(j).getDistance() < m->getContactPoint(nearest).getDistance()) nearest = j;
    const btManifoldPoint& p = m->getContactPoint(nearest);
    if (p.getDistance() > keep) {
      lapsed.push_back(m);
      continue;
    }
    ColliderSlot* c0 = ColliderAt(*i0, p.m_index0);
    ColliderSlot* c1 = ColliderAt(*i1, p.m_index1);
    if (!c0 || !c1 || c0 == c1) continue;
    if (!Listens(*c0, step) && !Listens(*c1, step)) continue;
    const bool swap = c0->sequence > c1->sequence;
    ColliderSlot* first = swap ? c1 : c0;
    ColliderSlot* second = swap ? c0 : c1;
    if (p.getDistance() > limit) {
      bool held = false;  // only a pair that was touching last step may hold on
      for (const ContactPair* existing : first->pairs)
        held |= existing->b == second && existing->trigger == trigger;
      if (!held) continue;
    }
    ContactPair* pair = Find(first, second, trigger);
    if (pair->seen != step) {
      pair->seen = step;
      pair->manifold = m;
      pair->lastManifold = m;
      pair->aIsBody0 = !swap;
    }
  }
  HoldLapsedPairs(step);

  events_.clear();
  bool ended = false;
  for (ContactPair*& pair : order_) {
    if (pair->seen == step) {
      Collect(*pair, pair->fresh ? ENTER : STAY, step);
      pair->fresh = false;
      pair->manifold = nullptr;
    } else {
      Collect(*pair, EXIT, step);
      Release(pair);
      pair = nullptr;
      ended = true;
    }
  }
  if (ended) std::erase(order_, nullptr);
  if (!events_.empty()) Dispatch();
}

// Bullet drops a resting pair's points for a step now and then while the two
// bodies still lie against each other (their manifold lives on as long as
// their bounds overlap). A solid pair that touched last step through such a
// manifold keeps touching; a pair whose bodies really part loses its manifold
// in the same step and ends at once.
void ContactTracker::HoldLapsedPairs(uint64_t step) {
  if (lapsed_.empty()) return;
  std::sort(lapsed_.begin(), lapsed_.end());
  for (ContactPair* pair : order_) {
    if (pair->trigger || pair->seen == step || pair->seen + 1 != step) continue;
    if (!pair->lastManifold || !std::binary_search(lapsed_.begin(), lapsed_.end(), pair->lastManifold)) continue;
    const btPersistentManifold* m = pair->lastManifold;
    auto* i0 = static_cast<const ObjectInfo*>(m->getBody0()->getUserPointer());
    auto* i1 = static_cast<const ObjectInfo*>(m->getBody1()->getUserPointer());
    auto owner = [](const ColliderSlot* c) -> const ObjectInfo* { return c->body ? &c->body->info : &c->info; };
    const ObjectInfo* a = owner(pair->a);
    const ObjectInfo* b = owner(pair->b);
    bool same = (i0 == a && i1 == b) || (i0 == b && i1 == a);  // a reused manifold belongs to others
    if (!same) continue;
    pair->seen = step;
    pair->manifold = m;
    pair->aIsBody0 = i0 == a;
  }
}

void ContactTracker::Collect(const ContactPair& pair, int type, uint64_t step) {
  if (!Listens(*pair.a, step) && !Listens(*pair.b, step)) return;
  Event& e = events_.emplace_back();
  e.type = static_cast<EventType>(type);
  e.trigger = pair.trigger;
  const ColliderSlot* slots[2] = {pair.a, pair.b};
  for (int k = 0; k < 2; ++k) {
    const ColliderSlot& s = *slots[k];
    Event::Side& side = e.side[k];
    side.collider = s.collider;
    side.objects[0] = s.collider->GetGameObject();
    if (s.body) {
      side.body = s.body->rigidbody;
      GameObject* bodyObject = s.body->rigidbody->GetGameObject();
      if (bodyObject != s.collider->GetGameObject()) side.objects[1] = bodyObject;
      if (s.body->body) side.velocity = FromBt(s.body->velocityBefore);
    }
  }
  if (pair.trigger || type == EXIT || !pair.manifold) return;
  const btPersistentManifold& m = *pair.manifold;
  const float sign = pair.aIsBody0 ? 1.0f : -1.0f;
  for (int j = 0; j < m.getNumContacts(); ++j) {
    const btManifoldPoint& p = m.getContactPoint(j);
    if (p.getDistance() > CONTACT_KEEP) continue;
    ContactPoint cp;
    cp.point = FromBt((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f);
    // Bullet's normal points from body 1 to body 0.
    cp.normal = FromBt(p.m_normalWorldOnB) * sign;
    cp.separation = p.getDistance();
    e.contacts.push_back(cp);
    e.impulse += cp.normal * p.getAppliedImpulse();
  }
}

void ContactTracker::Dispatch() {
  // Handlers may add or remove bodies and run queries: work on our own copy.
  std::vector<Event> events;
  events.swap(events_);
  std::vector<Ref<Component>> listeners;
  listeners.swap(listeners_);  // a handler that steps the world again gets empty scratch of its own
  Collision collision;
  for (Event& e : events) {
    for (int k = 0; k < 2; ++k) {
      Event::Side& me = e.side[k];
      Event::Side& other = e.side[1 - k];
      bool built = false;
      for (Ref<GameObject>& objectRef : me.objects) {
        GameObject* object = objectRef.Get();
        if (!object) continue;
        listeners.clear();
        for (const auto& c : object->GetComponentList())
          if (!IsPhysicsPart(c.get())) listeners.emplace_back(c.get());
        for (Ref<Component>& ref : listeners) {
          Component* c = ref.Get();
          Collider* mine = me.collider.Get();
          Collider* theirs = other.collider.Get();
          // A handler before this one destroyed a side at once: nothing left to report.
          if (!c || !mine || !theirs || !c->IsActiveAndEnabled()) continue;
          if (e.trigger) {
            if (e.type == ENTER) c->OnTriggerEnter(theirs);
            else if (e.type == STAY) c->OnTriggerStay(theirs);
            else c->OnTriggerExit(theirs);
            continue;
          }
          if (!built) {
            built = true;
            const float sign = k == 0 ? 1.0f : -1.0f;
            collision.contacts = e.contacts;
            for (ContactPoint& cp : collision.contacts) cp.normal *= sign;
            collision.impulse = e.impulse * sign;
            collision.relativeVelocity = other.velocity - me.velocity;
          }
          collision.collider = theirs;
          collision.rigidbody = other.body.Get();
          collision.transform = collision.rigidbody ? collision.rigidbody->GetTransform() : theirs->GetTransform();
          collision.gameObject = collision.transform->GetGameObject();
          for (ContactPoint& cp : collision.contacts) {
            cp.thisCollider = mine;
            cp.otherCollider = theirs;
          }
          if (e.type == ENTER) c->OnCollisionEnter(collision);
          else if (e.type == STAY) c->OnCollisionStay(collision);
          else c->OnCollisionExit(collision);
        }
      }
    }
  }
  // Keep the memory for the next step.
  events.clear();
  events_.swap(events);
  listeners.clear();
  listeners_.swap(listeners);
}

}  // namespace engine::physics
