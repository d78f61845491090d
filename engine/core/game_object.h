#pragma once
// GameObject: a named node of a scene with a transform, a layer (0-31), a
// tag, an active flag and its components.
//
// Objects are created with GameObject::Create (in the active scene or under
// a parent), by Instantiate, or by loading a scene; they are owned by their
// parent or their scene and freed by Destroy at the end of the frame.

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/transform.h"

namespace engine {

class Scene;

class GameObject final : public Object {
 public:
  // Creates an empty, active object under `parent`, or at the root of the
  // active scene when parent is null.
  static GameObject* Create(const std::string& name = "GameObject", Transform* parent = nullptr);

  ~GameObject() override;

  Transform* GetTransform() const { return transform_; }
  Scene* GetScene() const { return scene_; }

  bool IsActiveSelf() const { return activeSelf_; }
  bool IsActiveInHierarchy() const { return activeInHierarchy_; }
  // Activates or deactivates this object and its whole subtree.
  void SetActive(bool active);
  bool IsDestroyed() const { return destroying_; }

  const std::string& GetTag() const { return tag_; }
  void SetTag(std::string tag);
  bool CompareTag(const std::string& tag) const { return tag_ == tag; }
  int GetLayer() const { return layer_; }
  void SetLayer(int layer);

  template <class T>
  T* AddComponent() {
    static_assert(std::is_base_of_v<Component, T>);
    static_assert(!std::is_same_v<T, Transform>, "every object already has its transform");
    return static_cast<T*>(AttachComponent(std::make_unique<T>(), detail::HooksOf<T>()));
  }
  // Adds a component of a registered type; nullptr for an unknown type name.
  Component* AddComponent(const std::string& typeName);

  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (!c->destroying_)
        if (T* t = ComponentCast<T>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (!c->destroying_)
        if (T* t = ComponentCast<T>(c.get())) out.push_back(t);
    return out;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;

  const std::vector<std::unique_ptr<Component>>& GetComponentList() const { return components_; }

  // Internal: used by the engine's loaders and the world.
  Component* AttachComponent(std::unique_ptr<Component> component, unsigned hooks);

 private:
  friend class Transform;
  friend class World;
  friend struct ContentAccess;
  friend class Scene;
  friend class Component;
  friend struct SceneManager;

  GameObject(const std::string& name);
  void SetSceneRecursive(Scene* scene);
  // Brings activeInHierarchy in line with the flags up the chain and runs the
  // enable or disable calls of every object whose state changed.
  void RefreshActive();
  void Activate();
  void Deactivate();
  void EnableComponent(Component* c);
  void DisableComponent(Component* c);

  Transform* transform_ = nullptr;
  Scene* scene_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool destroying_ = false;
  bool everActive_ = false;
};

// Template definitions that need both classes.

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (T* own = GetComponent<T>()) return own;
  for (int i = 0; i < transform_->GetChildCount(); ++i)
    if (T* found = transform_->GetChild(i)->GetGameObject()->GetComponentInChildren<T>(includeInactive)) return found;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy_) return out;
  for (T* own : GetComponents<T>()) out.push_back(own);
  for (int i = 0; i < transform_->GetChildCount(); ++i)
    for (T* found : transform_->GetChild(i)->GetGameObject()->GetComponentsInChildren<T>(includeInactive)) out.push_back(found);
  return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
  for (const Transform* t = transform_; t; t = t->GetParent())
    if (T* found = t->GetGameObject()->GetComponent<T>()) return found;
  return nullptr;
}

template <class T>
T* Component::GetComponent() const {
  return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject_ ? gameObject_->GetComponentInChildren<T>(includeInactive) : nullptr;
}
template <class T>
T* Component::GetComponentInParent() const {
  return gameObject_ ? gameObject_->GetComponentInParent<T>() : nullptr;
}

// Destroys an object (with its subtree) or a component at the end of the
// frame, or `delay` seconds of game time later. Null and already destroyed
// targets are ignored.
void Destroy(Object* target, float delay = 0.0f);
// Destroys at once, with OnDisable and OnDestroy; never call it on an object
// that is running one of its own calls.
void DestroyImmediate(Object* target);
// Keeps an object (moved to the scene root) alive across scene changes.
void DontDestroyOnLoad(GameObject* object);

}  // namespace engine
