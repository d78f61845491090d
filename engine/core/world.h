#pragma once
// World: one running game, its scenes, time, systems and the frame.
//
// One frame (Step): scene operations -> systems' BeginFrame (input, pointer
// events) -> fixed steps (FixedUpdate, systems' FixedStep: physics and
// contacts, fixed-update waits) -> Update -> routines -> tweens -> LateUpdate
// -> systems' Animate -> Render -> end-of-frame waits -> deferred destroys ->
// systems' EndFrame. Start runs before a component's first FixedUpdate or
// Update. Tests make a World, build objects, and call Step with a fixed time.

#include <chrono>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/core/system.h"
#include "engine/core/tween.h"

namespace engine {

class Camera;
class Component;
class GameObject;

struct WorldOptions {
  // With a fixed frame time, real time advances by the frame time as well.
  bool simulatedRealTime = false;
  uint64_t seed = 0;
};

class World {
 public:
  explicit World(WorldOptions options = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  static World& Current();
  static World* TryCurrent();

  // Runs one frame that advances `unscaledSeconds` of unscaled time (capped at
  // the maximum delta, 0.1 s, so at most five fixed steps run).
  void Step(double unscaledSeconds);
  // Steps `frames` frames of `dt` each.
  void Run(int frames, double dt);

  template <class T>
  T& GetSystem() {
    auto it = systems_.find(typeid(T));
    if (it != systems_.end()) return static_cast<T&>(*it->second);
    return static_cast<T&>(AddSystem(typeid(T), std::make_unique<T>()));
  }
  template <class T>
  T* FindSystem() {
    auto it = systems_.find(typeid(T));
    return it == systems_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

  AssetDatabase& Assets() { return assets_; }
  RoutineScheduler& Routines() { return routines_; }
  TweenManager& GetTweens() { return tweens_; }

  // Application events, delivered to every active component.
  void SendApplicationPause(bool paused);
  void SendApplicationFocus(bool focused);
  // Quit: OnApplicationQuit on every component, then every scene is destroyed.
  void Shutdown();

  // The scene new objects go to; created on demand when nothing is loaded.
  Scene& ActiveScene();
  Scene& PersistentScene();
  const std::vector<std::unique_ptr<Scene>>& Scenes() const { return scenes_; }
  // This world's build list and parsed scene files.
  SceneCatalog& Catalog() { return catalog_; }

  // Frame and time state (read through Time).
  struct Clock {
    double time = 0, unscaledTime = 0, realtime = 0, fixedTime = 0;
    float deltaTime = 0, unscaledDeltaTime = 0, fixedDeltaTime = 0.02f, timeScale = 1, maximumDeltaTime = 0.1f;
    uint64_t frameCount = 0;
    bool inFixedStep = false;
    double fixedAccumulator = 0;
  };
  Clock& GetClock() { return clock_; }
  // Seconds of real time since the world began (simulated with a fixed frame time).
  double RealTime() const;
  const WorldOptions& Options() const { return options_; }
  int targetFrameRate = -1;
  bool quitRequested = false;
  bool focused = true;
  bool paused = false;

  // Internal: Camera::Main's last answer and the hierarchy version it holds for.
  struct MainCameraCache {
    Camera* camera = nullptr;
    uint64_t version = 0;
  };
  MainCameraCache mainCameraCache;

  // Internal: called by GameObject, Component and the loaders.
  void OnComponentEnabled(Component* c);
  void OnComponentDisabled(Component* c);
  void QueueStart(Component* c);
  void QueueDestroy(Object* target, float delay);
  void DestroyNow(Object* target);
  std::shared_ptr<AsyncOperation> QueueSceneOperation(std::shared_ptr<AsyncOperation> op);
  Scene* CreateScene(const std::string& name, const std::string& path, int buildIndex);
  void SetActiveSceneInternal(Scene* scene);
  void RemoveScene(Scene* scene);
  // Runs pending Start calls (components whose object is active and enabled).
  void RunPendingStarts();

 private:
  System& AddSystem(std::type_index type, std::unique_ptr<System> system);
  std::vector<System*> Systems() const;
  void UpdateList(int list, void (Component::*call)());
  void ProcessSceneOperations();
  void ProcessDestroys();
  void DestroyTree(GameObject* object);
  void DestroyComponent(Component* c);
  void Compact();
  template <class F>
  void ForEachComponent(F&& f);

  WorldOptions options_;
  Clock clock_;
  std::unordered_map<std::type_index, std::unique_ptr<System>> systems_;
  std::vector<System*> systemOrder_;
  AssetDatabase assets_;
  RoutineScheduler routines_;
  TweenManager tweens_;

  SceneCatalog catalog_;
  std::vector<std::unique_ptr<Scene>> scenes_;
  std::unique_ptr<Scene> persistent_;
  Scene* active_ = nullptr;
  std::vector<std::shared_ptr<AsyncOperation>> operations_;

  std::vector<Component*> lists_[3];  // Update, FixedUpdate, LateUpdate; null entries are compacted
  bool listsDirty_ = false;
  std::vector<Ref<Component>> pendingStart_;
  std::vector<Ref<Object>> pendingDestroy_;
  struct Timed {
    Ref<Object> target;
    double at;
  };
  std::vector<Timed> timedDestroy_;
  std::chrono::steady_clock::time_point realStart_ = std::chrono::steady_clock::now();
  World* previous_ = nullptr;
  bool shutDown_ = false;
};

}  // namespace engine
