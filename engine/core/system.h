#pragma once
// System: a module's hook into the frame (physics steps the world, input
// delivers pointer events, the renderer draws). Systems are created on first
// use by World::GetSystem<T>() and live as long as the world.

namespace engine {

class System {
 public:
  virtual ~System() = default;
  // Order within each phase, lowest first.
  virtual int Priority() const { return 0; }
  virtual void BeginFrame() {}               // input and pointer events
  virtual void FixedStep(float /*dt*/) {}    // after FixedUpdate: physics and contacts
  virtual void Animate(float /*dt*/) {}      // after LateUpdate: animators
  virtual void Render() {}
  virtual void EndFrame() {}                 // after deferred destroys
  virtual void OnSceneUnloaded() {}
};

}  // namespace engine
