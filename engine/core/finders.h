#pragma once
// Queries over the loaded scenes, and template definitions that need the
// whole core.

#include <vector>

#include "engine/core/content.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"

namespace engine {

namespace detail {
void CollectObjects(std::vector<GameObject*>& out, bool includeInactive);
// Changes whenever what the queries below can see may have changed: an object
// or component made, activated or deactivated, enabled or disabled, destroyed,
// retagged, reparented or moved among its siblings, or a scene added, loaded
// or removed. An answer kept with the version it was found at still holds
// while the version does. O(1).
uint64_t HierarchyVersion();
void TouchHierarchy();
}  // namespace detail

// Every component of type T on active objects (or all, with includeInactive)
// in the loaded scenes, in scene and hierarchy order; the scene of surviving
// objects comes last.
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
  std::vector<GameObject*> objects;
  detail::CollectObjects(objects, includeInactive);
  std::vector<T*> out;
  for (GameObject* o : objects)
    for (const auto& c : o->GetComponentList())
      if (!c->IsDestroyed())
        if (T* t = ComponentCast<T>(c.get())) out.push_back(t);
  return out;
}

template <class T>
T* FindObjectOfType(bool includeInactive = false) {
  auto all = FindObjectsOfType<T>(includeInactive);
  return all.empty() ? nullptr : all.front();
}

GameObject* FindGameObject(const std::string& name);
std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag);

template <class T>
T* FieldCodec<Ref<T>>::FindOn(GameObject* go) {
  if constexpr (std::is_same_v<T, GameObject>) {
    return go;
  } else if constexpr (std::is_same_v<T, Transform>) {
    return go->GetTransform();
  } else if constexpr (std::is_base_of_v<Component, T>) {
    return go->GetComponent<T>();
  } else {
    return dynamic_cast<T*>(static_cast<Object*>(go));
  }
}

template <class T>
std::string FieldCodec<AssetRef<T>>::Read(const Json& j, AssetRef<T>& v, ReadContext& ctx) {
  if (j.is_null()) return v = AssetRef<T>(), std::string();
  if (!j.is_string()) return detail::TypeError("an asset path", j);
  T* asset = World::Current().Assets().template Load<T>(j.get<std::string>());
  if (!asset) return "cannot load asset \"" + j.get<std::string>() + "\"";
  if (!ctx.validating) v = AssetRef<T>(asset);
  return {};
}

template <class T>
T* Resources::Load(const std::string& path) {
  return World::Current().Assets().template Load<T>(path);
}

}  // namespace engine
