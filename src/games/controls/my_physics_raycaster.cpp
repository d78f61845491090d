/*
 * Runs a physics raycast for a pointer event and keeps a copy of the sorted hits, so the texture
 * coordinate of the front hit can be read later.
 */
#include <algorithm>

#include "src/games/controls/pointer.h"

const RaycastHitComparer RaycastHitComparer::instance{};

void MyPhysicsRaycaster::Raycast(engine::PointerEventData& eventData, std::vector<engine::RaycastResult>& results) {
  engine::Ray ray;
  float distance = 0;
  if (!ComputeRayAndDistance(eventData, ray, distance)) {
    // Old hits are dropped, so GetHitTexCoord gives (0, 0) instead of an earlier event's
    // coordinate.
    m_cacheHits.clear();
    return;
  }
  m_Hits = engine::Physics::RaycastAll(ray.origin, ray.direction, distance, FinalEventMask());
  if (m_Hits.empty()) {
    m_cacheHits.clear();
    return;
  }
  // This order decides which hit is the front one.
  if (m_Hits.size() > 1) std::stable_sort(m_Hits.begin(), m_Hits.end(), RaycastHitComparer::instance);
  AppendResults(eventData, m_Hits, results);
  m_cacheHits = m_Hits;
}

engine::Vector2 MyPhysicsRaycaster::GetHitTexCoord() const {
  return m_cacheHits.empty() ? engine::Vector2(0, 0) : m_cacheHits.front().textureCoord;
}

DW_REGISTER_COMPONENT(MyPhysicsRaycaster, "MyPhysicsRaycaster") { t.Base<engine::PhysicsRaycaster>(); }
