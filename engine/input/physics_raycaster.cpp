/*
 * Turns a pointer position into a ray from the camera on the same object, casts it through the
 * physics world and appends a result for each collider hit. Raycast gets the ray and its length
 * first, queries with the combined layer mask, then hands the hits on to be converted. Without a
 * camera, or with the pointer outside its pixel rectangle, the caller's list stays as it was.
 */
#include <cmath>
#include <limits>

#include "engine/input/input.h"
#include "engine/physics/physics.h"

namespace engine {

Camera* PhysicsRaycaster::EventCamera() const { return GetComponent<Camera>(); }

// With a camera, a layer must be in both masks to be hit.
uint32_t PhysicsRaycaster::FinalEventMask() const {
  Camera* camera = EventCamera();
  return camera ? camera->cullingMask & eventMask : eventMask;
}

bool PhysicsRaycaster::ComputeRayAndDistance(const PointerEventData& eventData, Ray& ray, float& distance) const {
  Camera* camera = EventCamera();
  if (!camera) return false;
  if (!camera->PixelRect().Contains(eventData.position)) return false;
  ray = camera->ScreenPointToRay(eventData.position);
  // The ray starts on the near plane and ends on the far plane, wherever it points.
  float along = glm::dot(ray.direction, camera->GetTransform()->Forward());
  // With near 1, far 101 and a ray 60 degrees off forward, along is 0.5 and the length 200. A ray
  // almost square to forward would divide by nearly zero, so it gets no limit.
  distance = std::abs(along) < 1e-6f ? std::numeric_limits<float>::infinity()
                                     : std::abs((camera->farClipPlane - camera->nearClipPlane) / along);
  return true;
}

void PhysicsRaycaster::Raycast(PointerEventData& eventData, std::vector<RaycastResult>& results) {
  Ray ray;
  float distance = 0;
  if (!ComputeRayAndDistance(eventData, ray, distance)) return;
  std::vector<RaycastHit> hits = Physics::RaycastAll(ray.origin, ray.direction, distance, FinalEventMask());
  AppendResults(eventData, hits, results);
}

void PhysicsRaycaster::AppendResults(const PointerEventData& eventData, std::vector<RaycastHit>& hits,
                                     std::vector<RaycastResult>& results) {
  // Zero or a negative maximum means no limit.
  if (maxRayIntersections > 0 && hits.size() > static_cast<size_t>(maxRayIntersections))
    hits.resize(static_cast<size_t>(maxRayIntersections));
  for (const RaycastHit& hit : hits) {
    if (!hit.collider) continue;
    RaycastResult r;
    // The collider's own object, not its body's: a child shape is its own target.
    r.gameObject = hit.collider->GetGameObject();
    r.module = this;
    r.distance = hit.distance;
    // Counts on from results already in the list, so it stays unique across raycasters.
    r.index = static_cast<int>(results.size());
    r.worldPosition = hit.point;
    r.worldNormal = hit.normal;
    r.screenPosition = eventData.position;
    results.push_back(r);
  }
}

DW_REGISTER_COMPONENT(PhysicsRaycaster, "PhysicsRaycaster") {
  t.Base<BaseRaycaster>();
  t.Field("eventMask", &PhysicsRaycaster::eventMask);
  t.Field("maxRayIntersections", &PhysicsRaycaster::maxRayIntersections);
}

}  // namespace engine
