#pragma once
// Routines: C++20 coroutines that wait across frames, owned by a component.
//
//   Routine Blink(GameObject* lamp) {
//     for (;;) {
//       lamp->SetActive(!lamp->IsActiveSelf());
//       co_await WaitForSeconds{0.5f};
//     }
//   }
//   auto handle = StartRoutine(Blink(lamp));
//
// Starting runs the body at once up to its first wait. Waits resume, at the
// earliest, in the next frame after Update: NextFrame; WaitForSeconds (game
// time) and WaitForSecondsRealtime; WaitUntil / WaitWhile (tested each
// frame); WaitForFixedUpdate (after the next physics step);
// WaitForEndOfFrame (after rendering, this frame). `co_await OtherRoutine()`
// runs a nested routine and resumes when it ends (at once if it never
// waits); `co_await handle` waits for a routine started elsewhere.
// A routine stops when stopped through its handle or when its owner's object
// is deactivated or destroyed; a stopped routine never resumes.
//
// g++ 12 destroys the captures of a lambda twice when the lambda is built
// inside the co_await expression (co_await WaitUntil{[&x] { ... }}): name
// the condition first (auto ready = [&x] { ... }; co_await WaitUntil{ready};).

#include <coroutine>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/object.h"

namespace engine {

class Component;
class RoutineScheduler;
struct RoutineState;

struct NextFrame {};
struct WaitForSeconds {
  float seconds;
};
struct WaitForSecondsRealtime {
  float seconds;
};
struct WaitUntil {
  std::function<bool()> condition;
};
struct WaitWhile {
  std::function<bool()> condition;
};
struct WaitForEndOfFrame {};
struct WaitForFixedUpdate {};

class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::weak_ptr<RoutineState> state) : state_(std::move(state)) {}
  bool IsRunning() const;
  void Stop();
  bool operator==(const RoutineHandle& other) const { return !state_.owner_before(other.state_) && !other.state_.owner_before(state_); }
  const std::weak_ptr<RoutineState>& State() const { return state_; }

 private:
  std::weak_ptr<RoutineState> state_;
};

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept;
  ~Routine();

  // Hands the coroutine to the scheduler.
  Handle Release() { return std::exchange(handle_, {}); }
  bool IsValid() const { return static_cast<bool>(handle_); }

 private:
  Handle handle_;
};

enum class WaitKind { None, NextFrame, Seconds, Realtime, Until, While, EndOfFrame, FixedUpdate, Routine };

struct RoutineState {
  Routine::Handle handle;
  Ref<Component> owner;
  bool hasOwner = false;
  bool running = false;    // inside resume right now
  bool finished = false;
  bool stopped = false;
  WaitKind wait = WaitKind::None;
  double resumeAt = 0;
  uint64_t suspendFrame = 0;
  uint64_t suspendFixedStep = 0;
  std::function<bool()> condition;
  std::shared_ptr<RoutineState> waitingOn;
  std::vector<std::weak_ptr<RoutineState>> nested;  // routines awaited inline, stopped with this one
  RoutineScheduler* scheduler = nullptr;
};

struct Routine::promise_type {
  RoutineState* state = nullptr;

  Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
  std::suspend_always initial_suspend() noexcept { return {}; }
  std::suspend_always final_suspend() noexcept { return {}; }
  void return_void() {}
  void unhandled_exception();

  struct Suspend {
    bool ready;
    bool await_ready() const noexcept { return ready; }
    void await_suspend(std::coroutine_handle<>) const noexcept {}
    void await_resume() const noexcept {}
  };

  Suspend await_transform(NextFrame);
  Suspend await_transform(WaitForSeconds w);
  Suspend await_transform(WaitForSecondsRealtime w);
  Suspend await_transform(WaitUntil w);
  Suspend await_transform(WaitWhile w);
  Suspend await_transform(WaitForEndOfFrame);
  Suspend await_transform(WaitForFixedUpdate);
  Suspend await_transform(Routine nested);
  Suspend await_transform(const RoutineHandle& other);
};

// Runs a routine with no owner (it ends only by itself or through its handle).
RoutineHandle StartGlobalRoutine(Routine routine);

class RoutineScheduler {
 public:
  RoutineScheduler() = default;
  ~RoutineScheduler();

  RoutineHandle Start(Routine routine, Component* owner);
  void ResumeFrame();
  void ResumeFixedStep();
  void ResumeEndOfFrame();
  void StopOwnedBy(const Component* owner);
  void StopOwnedByObject(const void* gameObject);
  void Stop(RoutineState& state);
  void StopAll();
  size_t RunningCount() const;

 private:
  friend struct Routine::promise_type;
  void Resume(RoutineState& state);
  void Collect();
  bool Due(const RoutineState& s, WaitKind phase) const;

  std::vector<std::shared_ptr<RoutineState>> routines_;
  uint64_t fixedSteps_ = 0;
  int depth_ = 0;  // nesting of resume calls; frames are freed only at depth 0
};

}  // namespace engine
