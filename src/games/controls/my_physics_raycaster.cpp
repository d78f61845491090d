#include <algorithm>

#include "src/games/controls/pointer.h"

const RaycastHitComparer RaycastHitComparer::instance{};

void MyPhysicsRaycaster::Raycast(engine::PointerEventData& eventData, std::vector<engine::RaycastResult>& results) {
  engine::Ray ray;
  float distance = 0;
  if (!ComputeRayAndDistance(eventData, ray, distance)) {
    m_cacheHits.clear();
    return;
  }
  m_Hits = engine::Physics::RaycastAll(ray.origin, ray.direction, distance, FinalEventMask());
  if (m_Hits.empty()) {
    m_cacheHits.clear();
    return;
  }
  if (m_Hits.size() > 1) std::stable_sort(m_Hits.begin(), m_Hits.end(), RaycastHitComparer::instance);
  if (maxRayIntersections > 0 && m_Hits.size() > static_cast<size_t>(maxRayIntersections))
    m_Hits.resize(static_cast<size_t>(maxRayIntersections));
  for (const engine::RaycastHit& hit : m_Hits) {
    if (!hit.collider) continue;
    engine::RaycastResult r;
    r.gameObject = hit.collider->GetGameObject();
    r.module = this;
    r.distance = hit.distance;
    r.index = static_cast<int>(results.size());
    r.worldPosition = hit.point;
    r.worldNormal = hit.normal;
    r.screenPosition = eventData.position;
    results.push_back(r);
  }
  m_cacheHits = m_Hits;
}

engine::Vector2 MyPhysicsRaycaster::GetHitTexCoord() const {
  return m_cacheHits.empty() ? engine::Vector2(0, 0) : m_cacheHits.front().textureCoord;
}

DW_REGISTER_COMPONENT(MyPhysicsRaycaster, "MyPhysicsRaycaster") { t.Base<engine::PhysicsRaycaster>(); }
