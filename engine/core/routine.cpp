/*
 * Runs coroutine bodies across frames: a co_await records in the routine's state what it waits
 * for, and the frame, fixed-step and end-of-frame passes resume the routines that are due. Start
 * moves the coroutine from its Routine into a RoutineState on the scheduler's list; callers get a
 * weak handle, and the body reaches the state through a plain pointer in its promise. Stopping
 * sets a flag, and Collect frees the coroutine frames. depth_ counts active bodies and list
 * passes, and holds Collect back while the list is being walked.
 */
#include "engine/core/routine.h"

#include <algorithm>

#include "engine/core/core.h"
#include "platform/log/log.h"

namespace engine {

using Suspend = Routine::promise_type::Suspend;

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = std::exchange(other.handle_, {});
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();  // never started
}

bool RoutineHandle::IsRunning() const {
  auto s = state_.lock();
  return s && !s->finished && !s->stopped;
}

void RoutineHandle::Stop() {
  if (auto s = state_.lock(); s && s->scheduler) s->scheduler->Stop(*s);
}

// Returning normally from here takes the coroutine to its final suspend, so Resume sees it as done
// and wakes its waiters just as after a normal end.
void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    platform::log::Error(std::string("Routine: stopped by an exception: ") + e.what());
  } catch (...) {
    platform::log::Error("Routine: stopped by an exception");
  }
}

namespace {
Suspend Wait(RoutineState* s, WaitKind kind) {
  auto& clock = World::Current().GetClock();
  s->wait = kind;
  // Due compares this frame number with the current one, so a wait begun in frame 10 is resumed by
  // ResumeFrame in frame 11 at the earliest.
  s->suspendFrame = clock.frameCount;
  return {false};
}
}  // namespace

Suspend Routine::promise_type::await_transform(NextFrame) { return Wait(state, WaitKind::NextFrame); }
Suspend Routine::promise_type::await_transform(WaitForSeconds w) {
  state->resumeAt = World::Current().GetClock().time + w.seconds;
  return Wait(state, WaitKind::Seconds);
}
Suspend Routine::promise_type::await_transform(WaitForSecondsRealtime w) {
  state->resumeAt = Time::RealtimeSinceStartup() + static_cast<double>(w.seconds);
  return Wait(state, WaitKind::Realtime);
}
Suspend Routine::promise_type::await_transform(WaitUntil w) {
  state->condition = std::move(w.condition);
  return Wait(state, WaitKind::Until);
}
Suspend Routine::promise_type::await_transform(WaitWhile w) {
  state->condition = std::move(w.condition);
  return Wait(state, WaitKind::While);
}
Suspend Routine::promise_type::await_transform(WaitForEndOfFrame) { return Wait(state, WaitKind::EndOfFrame); }
Suspend Routine::promise_type::await_transform(WaitForFixedUpdate) {
  // Remembers the step count at the wait: begun at count 5, it is due once ResumeFixedStep has
  // raised the count to 6.
  state->suspendFixedStep = state->scheduler->fixedSteps_;
  return Wait(state, WaitKind::FixedUpdate);
}
Suspend Routine::promise_type::await_transform(Routine nested) {
  Component* owner = state->hasOwner ? state->owner.Get() : nullptr;
  RoutineHandle child = state->scheduler->Start(std::move(nested), owner);
  auto childState = child.State().lock();
  // Start has already run the child to its first wait. If it ended there, a ready awaiter lets the
  // parent go on without suspending.
  if (!childState || childState->finished || childState->stopped) return {true};
  // Lets Stop pass from the parent to the child. The entry is weak, so a collected child is simply
  // passed over.
  state->nested.push_back(childState);
  state->waitingOn = childState;
  return Wait(state, WaitKind::Routine);
}
// Unlike a nested routine, the awaited one is not added to the nested list, so stopping the waiter
// leaves it running.
Suspend Routine::promise_type::await_transform(const RoutineHandle& other) {
  auto s = other.State().lock();
  if (!s || s->finished || s->stopped) return {true};
  state->waitingOn = s;
  return Wait(state, WaitKind::Routine);
}

RoutineHandle StartGlobalRoutine(Routine routine) { return World::Current().Routines().Start(std::move(routine), nullptr); }

// ---- scheduler --------------------------------------------------------------

RoutineScheduler::~RoutineScheduler() { StopAll(); }

RoutineHandle RoutineScheduler::Start(Routine routine, Component* owner) {
  Routine::Handle h = routine.Release();
  if (!h) return {};
  auto state = std::make_shared<RoutineState>();
  state->handle = h;
  state->owner = owner;
  // Kept apart from owner, which reads null both for a global routine and for one whose owner was
  // destroyed; only the latter must be stopped.
  state->hasOwner = owner != nullptr;
  state->scheduler = this;
  // The body uses this pointer at its first co_await, so it must be set before Resume.
  h.promise().state = state.get();
  routines_.push_back(state);
  RoutineHandle handle(state);
  Resume(*state);
  return handle;
}

void RoutineScheduler::Resume(RoutineState& s) {
  if (s.finished || s.stopped) return;
  std::shared_ptr<RoutineState> keep;  // the list may grow while the body runs
  for (auto& r : routines_)
    if (r.get() == &s) keep = r;
  // The old wait is cleared before the body runs, because the body's next co_await fills the same
  // fields during resume().
  s.wait = WaitKind::None;
  s.waitingOn.reset();
  s.condition = nullptr;
  s.running = true;
  ++depth_;
  s.handle.resume();
  --depth_;
  s.running = false;
  if (s.handle.done() && !s.finished) {
    s.finished = true;
    // Whoever waits on this routine goes on in the same pass.
    for (size_t i = 0; i < routines_.size(); ++i) {
      auto other = routines_[i];
      if (other->wait == WaitKind::Routine && other->waitingOn.get() == &s && !other->running) Resume(*other);
    }
  }
  if (depth_ == 0) Collect();
}

bool RoutineScheduler::Due(const RoutineState& s, WaitKind phase) const {
  auto& clock = World::Current().GetClock();
  if (s.running || s.finished || s.stopped) return false;
  // Not resumed once the owner is gone; the sweep in ResumeFrame stops it.
  if (s.hasOwner && !s.owner) return false;
  // These two kinds skip the frame check below, so a WaitForEndOfFrame begun during a frame can
  // end in that same frame.
  switch (s.wait) {
    case WaitKind::EndOfFrame:
      return phase == WaitKind::EndOfFrame;
    case WaitKind::FixedUpdate:
      return phase == WaitKind::FixedUpdate && fixedSteps_ > s.suspendFixedStep;
    default:
      break;
  }
  if (phase != WaitKind::NextFrame || clock.frameCount <= s.suspendFrame) return false;
  switch (s.wait) {
    case WaitKind::NextFrame: return true;
    // The small tolerance absorbs rounding: with resumeAt 0.5, a clock at 0.4999995 already counts
    // as due.
    case WaitKind::Seconds: return clock.time + 1e-6 >= s.resumeAt;
    case WaitKind::Realtime: return Time::RealtimeSinceStartup() + 1e-6 >= s.resumeAt;
    case WaitKind::Until: return s.condition && s.condition();
    // An empty condition ends a WaitWhile, whereas an empty WaitUntil stays waiting.
    case WaitKind::While: return !s.condition || !s.condition();
    // A finished routine wakes its waiters directly in Resume; waiters on a stopped one are
    // released by this check.
    case WaitKind::Routine: return !s.waitingOn || s.waitingOn->finished || s.waitingOn->stopped;
    default: return false;
  }
}

void RoutineScheduler::ResumeFrame() {
  const size_t n = routines_.size();
  // Held from here, so that no Stop collects (and shifts the list) under a loop.
  ++depth_;
  // A routine whose owner went away without a stop (freed object) ends here.
  for (size_t i = 0; i < routines_.size(); ++i)
    if (auto r = routines_[i]; r->hasOwner && !r->owner && !r->finished && !r->stopped) Stop(*r);
  for (size_t i = 0; i < n && i < routines_.size(); ++i) {
    auto s = routines_[i];
    if (Due(*s, WaitKind::NextFrame)) Resume(*s);
  }
  --depth_;
  Collect();
}

void RoutineScheduler::ResumeFixedStep() {
  // Counted before the loop, so waits begun since the last step become due in this pass.
  ++fixedSteps_;
  const size_t n = routines_.size();
  ++depth_;
  for (size_t i = 0; i < n && i < routines_.size(); ++i) {
    auto s = routines_[i];
    if (Due(*s, WaitKind::FixedUpdate)) Resume(*s);
  }
  --depth_;
  Collect();
}

void RoutineScheduler::ResumeEndOfFrame() {
  // The count is taken first, so a routine started during this pass that waits for end of frame is
  // left for the next pass.
  const size_t n = routines_.size();
  ++depth_;
  for (size_t i = 0; i < n && i < routines_.size(); ++i) {
    auto s = routines_[i];
    if (Due(*s, WaitKind::EndOfFrame)) Resume(*s);
  }
  --depth_;
  Collect();
}

void RoutineScheduler::Stop(RoutineState& s) {
  if (s.finished || s.stopped) return;
  // Set before the nested routines are visited, so a repeated visit returns at once. A routine
  // that stops itself runs on to its next suspension, after which Resume can collect it.
  s.stopped = true;
  for (auto& weak : s.nested)
    if (auto child = weak.lock()) Stop(*child);
  if (depth_ == 0 && !s.running) Collect();
}

// The stops below collect once at the end: a collect inside the loop would
// shift the list under it and skip the routine after each stopped one.
void RoutineScheduler::StopOwnedBy(const Component* owner) {
  ++depth_;
  for (size_t i = 0; i < routines_.size(); ++i) {
    auto s = routines_[i];
    // Routines whose owner no longer exists are stopped too, whichever owner was asked for.
    if (s->hasOwner && (s->owner.Get() == owner || !s->owner)) Stop(*s);
  }
  if (--depth_ == 0) Collect();
}

void RoutineScheduler::StopOwnedByObject(const void* gameObject) {
  ++depth_;
  for (size_t i = 0; i < routines_.size(); ++i) {
    auto s = routines_[i];
    if (!s->hasOwner) continue;
    Component* c = s->owner.Get();
    if (!c || c->GetGameObject() == gameObject) Stop(*s);
  }
  if (--depth_ == 0) Collect();
}

void RoutineScheduler::StopAll() {
  // Flags alone are enough here, since nested routines are on the same list.
  for (size_t i = 0; i < routines_.size(); ++i) routines_[i]->stopped = true;
  if (depth_ == 0) Collect();
}

void RoutineScheduler::Collect() {
  // Frames are destroyed only when no routine body is on the stack.
  std::vector<std::shared_ptr<RoutineState>> dead;
  for (auto& r : routines_)
    if ((r->finished || r->stopped) && !r->running) dead.push_back(r);
  if (dead.empty()) return;
  // Dead routines leave the list before their frames are destroyed, because destroying a frame
  // runs the destructors of the body's locals, which may call back into the scheduler.
  std::erase_if(routines_, [](const auto& r) { return (r->finished || r->stopped) && !r->running; });
  for (auto& r : dead) {
    if (r->handle) {
      auto h = r->handle;
      // Cleared before destroy() so the state never holds a handle to a freed frame.
      r->handle = {};
      h.destroy();
    }
  }
}

size_t RoutineScheduler::RunningCount() const {
  size_t n = 0;
  for (auto& r : routines_)
    if (!r->finished && !r->stopped) ++n;
  return n;
}

}  // namespace engine
