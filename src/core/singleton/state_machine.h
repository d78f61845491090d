#pragma once
// A stack of states for screens that come and go in layers, and the state
// base. The top of the stack is the current state; pushing can suspend the
// one below, popping resumes it. States are weak references: a destroyed
// state is skipped wherever the machine would call it. Each call is a few
// virtual calls; main thread only.

#include <vector>

#include "engine/core/core.h"
#include "src/core/singleton/single_instance.h"

namespace Plimsa::Utilities {

// A state: by default entering and resuming show its interface object
// (guiMain), exiting and suspending hide it.
class IState : public engine::Component {
 public:
  engine::Ref<engine::GameObject> guiMain;

  virtual void onSuspend();
  virtual void onResume();
  virtual void onEnter();
  virtual void onExit();
};

// A state whose class T is reachable through T::Instance() while its
// component exists: the T component of the object, registered at Awake and
// cleared when it is destroyed or the app quits. (The generic form of
// IState; C++ cannot give a class and a class template the same name.)
template <class T>
class IStateOf : public IState {
 public:
  static T* Instance() { return instance_.Get(); }

  void Awake() override { instance_ = GetComponent<T>(); }
  void OnDestroy() override { Unregister(); }
  void OnApplicationQuit() override { Unregister(); }

 private:
  void Unregister() {
    if (!instance_ || instance_->GetGameObject() == GetGameObject()) instance_ = nullptr;
  }
  static inline engine::Ref<T> instance_;
};

class StateMachine : public SingletonSceneComponent<StateMachine> {
 public:
  int Count() const { return static_cast<int>(stateStack.size()); }
  // The top state; none for an empty stack (or a destroyed top state).
  IState* CurrentState() const;

  // Suspends the current state first when asked, then pushes and enters.
  void PushState(IState* state, bool suspendCurrState);
  // Exits the top state and resumes the one below, if any.
  void PopState();
  // Suspends and exits every state, top first, then pushes and enters.
  // useLoading is accepted for callers that pass it and has no effect.
  void SwitchState(IState* state, bool useLoading);
  // Suspends and exits the top state only, then pushes and enters.
  void ReplaceState(IState* state);
  // Exits (without suspending) every state, top first, then pushes and enters.
  void RefreshWithState(IState* state);

 private:
  // False (and an error line) for a missing state: nothing is changed then.
  bool Accepts(const IState* state, const char* operation) const;
  void PushAndEnter(IState* state);

  std::vector<engine::Ref<IState>> stateStack;
};

}  // namespace Plimsa::Utilities
