/*
 * Keeps the list of enabled raycasters and merges their hits into one list, front to back.
 * Components enter the list on enable and leave on disable; a pointer query runs the usable ones
 * in turn, each appending to the same results, and then sorts them. The list holds references
 * whose object may be gone, so each use checks Get() first.
 */
#include <algorithm>

#include "engine/input/input.h"

namespace engine {
namespace {

// Negative when `a` lies in front of `b`, positive when behind, 0 when equal.
int CompareResults(const RaycastResult& a, const RaycastResult& b) {
  auto higherFirst = [](auto x, auto y) { return x == y ? 0 : (x > y ? -1 : 1); };
  BaseRaycaster* ma = a.module.Get();
  BaseRaycaster* mb = b.module.Get();
  if (ma != mb && ma && mb) {
    Camera* ca = ma->EventCamera();
    Camera* cb = mb->EventCamera();
    // Depth decides only when both raycasters have a camera and the depths differ; otherwise the
    // priorities below are tried.
    if (ca && cb && ca->depth != cb->depth) return higherFirst(ca->depth, cb->depth);
    if (int c = higherFirst(ma->SortOrderPriority(), mb->SortOrderPriority())) return c;
    if (int c = higherFirst(ma->RenderOrderPriority(), mb->RenderOrderPriority())) return c;
  }
  if (int c = higherFirst(a.sortingLayer, b.sortingLayer)) return c;
  if (int c = higherFirst(a.sortingOrder, b.sortingOrder)) return c;
  // UI depth means something only within one raycaster's results.
  if (ma == mb)
    if (int c = higherFirst(a.depth, b.depth)) return c;
  // Here the smaller value wins, unlike the tests above: a hit at 2 lies in front of one at 5.
  // Equal distances fall back to the order of arrival.
  if (a.distance != b.distance) return a.distance < b.distance ? -1 : 1;
  return a.index == b.index ? 0 : (a.index < b.index ? -1 : 1);
}

}  // namespace

void BaseRaycaster::OnEnable() { EventSystem::Current().RegisterRaycaster(this); }

void BaseRaycaster::OnDisable() {
  // Never creates an event system: worlds shutting down disable everything.
  if (EventSystem* events = EventSystem::Find()) events->UnregisterRaycaster(this);
}

void EventSystem::RegisterRaycaster(BaseRaycaster* raycaster) {
  if (!raycaster) return;
  std::erase_if(raycasters_, [](const Ref<BaseRaycaster>& r) { return !r.Get(); });
  // Registering twice must not add a second entry, or each hit would be reported twice.
  for (const Ref<BaseRaycaster>& r : raycasters_)
    if (r.Get() == raycaster) return;
  raycasters_.emplace_back(raycaster);
}

void EventSystem::UnregisterRaycaster(BaseRaycaster* raycaster) {
  std::erase_if(raycasters_, [raycaster](const Ref<BaseRaycaster>& r) { return !r.Get() || r.Get() == raycaster; });
}

// Returns a separate list, so raycasters_ may change while a caller walks the result.
std::vector<BaseRaycaster*> EventSystem::Raycasters() const {
  std::vector<BaseRaycaster*> out;
  for (const Ref<BaseRaycaster>& r : raycasters_)
    if (BaseRaycaster* raycaster = r.Get(); raycaster && raycaster->IsActiveAndEnabled()) out.push_back(raycaster);
  return out;
}

void EventSystem::RaycastAll(PointerEventData& eventData, std::vector<RaycastResult>& results) {
  results.clear();
  for (BaseRaycaster* raycaster : Raycasters()) raycaster->Raycast(eventData, results);
  std::stable_sort(results.begin(), results.end(),
                   [](const RaycastResult& a, const RaycastResult& b) { return CompareResults(a, b) < 0; });
}

DW_REGISTER_COMPONENT(BaseRaycaster, "BaseRaycaster") {}

}  // namespace engine
