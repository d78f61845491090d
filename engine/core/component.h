#pragma once
// Component: the base of everything that lives on a game object.
//
// Lifecycle, in the order the engine calls it: Awake (once, when the object
// is first active), OnEnable, Start (once, before the first Update or
// FixedUpdate, only while enabled), then every frame FixedUpdate (per fixed
// step), Update, LateUpdate; OnDisable when disabled or deactivated;
// OnDestroy once at the end of the frame in which it was destroyed.
//
// Override the lifecycle calls as public members: the engine only keeps a
// component in its per-frame lists when its class overrides Update,
// FixedUpdate or LateUpdate, so idle components cost nothing per frame.

#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/object.h"

namespace engine {

class GameObject;
class Transform;
class World;
class TypeInfo;
struct Collision;
class Collider;
class Routine;
class RoutineHandle;

namespace detail {
enum HookFlags : unsigned {
  HOOK_UPDATE = 1,
  HOOK_FIXED_UPDATE = 2,
  HOOK_LATE_UPDATE = 4,
};
}

class Component : public Object {
 public:
  Component();
  ~Component() override;

  GameObject* GetGameObject() const { return gameObject_; }
  Transform* GetTransform() const;
  const std::string& GetTag() const;
  bool CompareTag(const std::string& tag) const;

  bool IsEnabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled and on an object that is active in the hierarchy.
  bool IsActiveAndEnabled() const;
  bool IsDestroyed() const { return destroying_; }

  // The registered type of this component (nullptr for unregistered classes).
  const TypeInfo* GetTypeInfo() const { return typeInfo_; }
  std::string GetTypeName() const;
  // A small dense number for this object's dynamic class, the same for every
  // component of that class; handed out on first use, then one load.
  int ClassId() const {
    if (classId_ < 0) classId_ = ClassIdOf(typeid(*this));
    return classId_;
  }
  static int ClassIdOf(const std::type_info& type);

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationFocus(bool /*focused*/) {}
  virtual void OnApplicationQuit() {}

  // Contacts and triggers, called after the physics step in which they happened.
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}
  virtual void OnCollisionStay(const Collision& /*collision*/) {}
  virtual void OnCollisionExit(const Collision& /*collision*/) {}
  virtual void OnTriggerEnter(Collider* /*other*/) {}
  virtual void OnTriggerStay(Collider* /*other*/) {}
  virtual void OnTriggerExit(Collider* /*other*/) {}

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;

  // Starts a routine owned by this component: it runs at once up to its first
  // wait, and stops when this component's object is deactivated or destroyed.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(const RoutineHandle& handle);
  void StopAllRoutines();

 private:
  friend class GameObject;
  friend class World;

  GameObject* gameObject_ = nullptr;
  const TypeInfo* typeInfo_ = nullptr;
  mutable int classId_ = -1;
  unsigned hooks_ = 0;
  int listIndex_[3] = {-1, -1, -1};  // position in the world's update, fixed and late lists
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool enableCalled_ = false;  // OnEnable called without its OnDisable yet
  bool destroying_ = false;
};

namespace detail {
// Which per-frame calls a class overrides, found at compile time.
template <class T>
constexpr unsigned HooksOf() {
  unsigned flags = 0;
  if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) flags |= HOOK_UPDATE;
  if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) flags |= HOOK_FIXED_UPDATE;
  if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) flags |= HOOK_LATE_UPDATE;
  return flags;
}
// Whether a component's dynamic class is T or derives from it. The answer
// for each (T, class) pair is worked out once with a cast and then read from
// a table indexed by ClassId(), so a component lookup costs a load and a
// compare instead of a string-comparing cast. Main thread only, like the
// world the components live in.
template <class T>
struct KindTable {
  // By class id: 0 not yet asked, 1 is a T, 2 is not. Constant-initialised,
  // so reading it needs no guard.
  static inline std::vector<uint8_t> known;

  [[gnu::noinline]] static bool Learn(const Component& c, size_t id) {
    const bool is = dynamic_cast<const T*>(&c) != nullptr;
    if (id >= known.size()) known.resize(id + 1, 0);
    known[id] = is ? 1 : 2;
    return is;
  }
};

template <class T>
inline bool IsA(const Component& c) {
  if constexpr (std::is_same_v<T, Component>) {
    return true;
  } else {
    const auto id = static_cast<size_t>(c.ClassId());
    const std::vector<uint8_t>& known = KindTable<T>::known;
    if (id < known.size() && known[id] != 0) [[likely]]
      return known[id] == 1;
    return KindTable<T>::Learn(c, id);
  }
}
}  // namespace detail

// The component as a T, or null when its class is neither T nor derived
// from it: dynamic_cast's answer at the cost of a table read. Types outside
// the Component tree (handler interfaces) still pay the cast on a hit.
template <class T>
T* ComponentCast(Component* c) {
  if (!c || !detail::IsA<T>(*c)) return nullptr;
  if constexpr (std::is_base_of_v<Component, T>) return static_cast<T*>(c);
  else return dynamic_cast<T*>(c);
}
template <class T>
const T* ComponentCast(const Component* c) {
  return ComponentCast<T>(const_cast<Component*>(c));
}

}  // namespace engine
