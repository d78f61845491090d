/*
 * Answers lookups by name and tag with a depth-first walk of the scenes, parents before children,
 * and keeps the counter that cached answers are checked against. Both lookups first gather the
 * active objects into a new list, so each call pays for a full walk. The persistent scene is
 * walked last, so a match in another scene wins.
 */
#include "engine/core/finders.h"

namespace engine {
namespace detail {
namespace {
// Starts above 0, so a cache that never looked holds a version no hierarchy has.
uint64_t hierarchyVersion = 1;

void Walk(GameObject* o, std::vector<GameObject*>& out, bool includeInactive) {
  // Returning here drops the whole subtree, so nothing below a destroyed object is reported.
  if (o->IsDestroyed()) return;
  if (!includeInactive && !o->IsActiveInHierarchy()) return;
  out.push_back(o);
  Transform* t = o->GetTransform();
  for (int i = 0; i < t->GetChildCount(); ++i) Walk(t->GetChild(i)->GetGameObject(), out, includeInactive);
}
}  // namespace

uint64_t HierarchyVersion() { return hierarchyVersion; }
void TouchHierarchy() { ++hierarchyVersion; }

void CollectObjects(std::vector<GameObject*>& out, bool includeInactive) {
  World& w = World::Current();
  for (const auto& scene : w.Scenes())
    for (GameObject* root : scene->GetRootGameObjects()) Walk(root, out, includeInactive);
  for (GameObject* root : w.PersistentScene().GetRootGameObjects()) Walk(root, out, includeInactive);
}
}  // namespace detail

GameObject* FindGameObject(const std::string& name) {
  std::vector<GameObject*> all;
  detail::CollectObjects(all, false);
  for (GameObject* o : all)
    if (o->GetName() == name) return o;
  return nullptr;
}

std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag) {
  std::vector<GameObject*> all, out;
  detail::CollectObjects(all, false);
  for (GameObject* o : all)
    if (o->CompareTag(tag)) out.push_back(o);
  return out;
}

}  // namespace engine
