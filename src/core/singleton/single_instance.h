#pragma once
// The five single-instance bases of the game's managers. Each class T
// derives from one of them with itself as the argument
// (class GameApplication : public SingletonPersistent<GameApplication>) and
// is reached anywhere through T::Instance().
//
//   variant                           created on demand   survives scene changes   second copy
//   Singleton<T> (plain object)       yes, first read      (not in a scene)         impossible
//   SingletonPersistent<T>            no                   yes                      destroys its object at Awake
//   SingletonPersistentAutoCreate<T>  yes, found or made   yes                      destroys its object at Awake
//   SingletonSceneComponent<T>        no                   no                       destroys its object at Awake
//   SingletonSceneAutoCreate<T>       yes, found or made   no                       not tested
//
// The auto-creating variants also find a placed copy that has not woken yet
// (later in a scene being loaded): Instance() read before its Awake returns
// that copy, not a blank one.
//
// The component variants register at Awake; a subclass that overrides Awake
// calls the base first and goes on only when it became the instance
// (`if (Instance() != this) return;`). Registrations are weak references: a
// destroyed instance reads as none. The auto-creating variants look for an
// existing component in the open scenes before making one: an information
// line "[Plimsa]Don't have T on Scene" comes first, an error line
// "[Plimsa]There is more than one T in the scene." when several are found.
// Main thread only.

#include <memory>
#include <string>

#include "engine/core/core.h"
#include "src/core/utils/logger.h"

namespace Plimsa::Utilities {

namespace detail {
// The class name of a type without its namespaces ("GameApplication").
std::string ShortTypeName(const std::type_info& type);
}  // namespace detail

template <class T>
class Singleton {
 public:
  // Made with T's default constructor on the first read; lives for the process.
  static T& Instance() {
    if (!_instance) _instance = std::make_unique<T>();
    return *_instance;
  }

 protected:
  static inline std::unique_ptr<T> _instance;
};

template <class T>
class SingletonPersistent : public engine::Component {
 public:
  // None before the first copy's Awake, and again once that copy is destroyed.
  static T* Instance() { return instance_.Get(); }

  void Awake() override {
    if (instance_) {
      engine::Destroy(GetGameObject());
      return;
    }
    instance_ = static_cast<T*>(this);
    GetTransform()->SetParent(nullptr);
    engine::DontDestroyOnLoad(GetGameObject());
  }

 private:
  static inline engine::Ref<T> instance_;
};

template <class T>
class SingletonSceneComponent : public engine::Component {
 public:
  static T* Instance() { return instance_.Get(); }

  void Awake() override {
    if (instance_) {
      engine::Destroy(GetGameObject());
      return;
    }
    instance_ = static_cast<T*>(this);
  }

 private:
  static inline engine::Ref<T> instance_;
};

namespace detail {
// True for an object that is active or about to be: it and its parents are
// switched on, though a scene still being built may not have woken it yet.
bool IsActiveOrWaking(engine::GameObject* object);

// Steps shared by the auto-creating variants: look for T in the open scenes,
// else make an object named after T carrying a new T. A placed copy later in
// a scene being loaded has not woken yet when an earlier object asks; it
// still counts, so its content fields are not lost to a blank copy.
template <class T>
T* FindOrCreate() {
  std::string name = ShortTypeName(typeid(T));
  Logger::Info("Don't have " + name + " on Scene", "[Plimsa]");
  std::vector<T*> found;
  for (T* candidate : engine::FindObjectsOfType<T>(true))
    if (IsActiveOrWaking(candidate->GetGameObject())) found.push_back(candidate);
  if (found.size() > 1) Logger::Error("There is more than one " + name + " in the scene.", "[Plimsa]");
  if (!found.empty()) return found.front();
  return engine::GameObject::Create(name)->AddComponent<T>();
}
}  // namespace detail

template <class T>
class SingletonPersistentAutoCreate : public engine::Component {
 public:
  // Never none: finds or makes the instance on first use (see above).
  static T* Instance() {
    if (!_instance) {
      _instance = detail::FindOrCreate<T>();
      engine::DontDestroyOnLoad(_instance->GetGameObject());
    }
    return _instance.Get();
  }

  void Awake() override {
    if (_instance && _instance.Get() != this) engine::Destroy(GetGameObject());
  }

 protected:
  static inline engine::Ref<T> _instance;
};

template <class T>
class SingletonSceneAutoCreate : public engine::Component {
 public:
  static T* Instance() {
    if (!_instance) _instance = detail::FindOrCreate<T>();
    return _instance.Get();
  }

  void OnDestroy() override { Unregister(); }
  void OnApplicationQuit() override { Unregister(); }

 protected:
  static inline engine::Ref<T> _instance;

 private:
  // Only the registered copy clears the registration: a stray second copy
  // going away must not make the next read look for a new instance.
  void Unregister() {
    if (_instance.Get() == this) _instance = nullptr;
  }
};

}  // namespace Plimsa::Utilities
