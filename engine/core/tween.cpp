/*
 * Animates values over time. A creator packs a target, a duration and two closures into a shared
 * state: begin records the start value and apply sets the value for an eased fraction. Add hands
 * that state to the current world's manager and returns a handle to the same state, so settings
 * chained on the handle still take effect. Advance then adds time to each state, waits out the
 * delay, calls begin once and apply on each step, and drops finished tweens at the end of the
 * pass.
 */
#include "engine/core/tween.h"

#include <cmath>

#include "engine/core/core.h"

namespace engine {

// Expects t from 0 to 1. The result may leave that range: the Back curves and OutElastic overshoot
// on purpose.
float Evaluate(Ease ease, float t) {
  constexpr float PI = math::PI;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return t * (2 - t);
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: {
      float u = t - 1;
      return u * u * u + 1;
    }
    case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : (t - 1) * (2 * t - 2) * (2 * t - 2) + 1;
    case Ease::InSine: return 1 - std::cos(t * PI / 2);
    case Ease::OutSine: return std::sin(t * PI / 2);
    case Ease::InOutSine: return -(std::cos(PI * t) - 1) / 2;
    case Ease::InBack: {
      const float s = 1.70158f;
      // Dips below zero first: t = 0.5 gives about -0.088, a small pull away from the goal.
      // OutBack mirrors this and gives about 1.088 at the same t.
      return t * t * ((s + 1) * t - s);
    }
    case Ease::OutBack: {
      const float s = 1.70158f;
      float u = t - 1;
      return u * u * ((s + 1) * u + s) + 1;
    }
    case Ease::InOutBack: {
      const float s = 1.70158f * 1.525f;
      float u = t * 2;
      if (u < 1) return 0.5f * (u * u * ((s + 1) * u - s));
      u -= 2;
      return 0.5f * (u * u * ((s + 1) * u + s) + 2);
    }
    // The power alone would give about 0.001 at t = 0, a visible jump at the start, so that end is
    // set exactly. OutExpo does the same at t = 1.
    case Ease::InExpo: return t == 0 ? 0 : std::pow(2.0f, 10 * (t - 1));
    case Ease::OutExpo: return t == 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
    case Ease::OutBounce: {
      // Four pieces of one parabola. Each later piece shifts t so that its lowest point lies at
      // zero, then lifts it, to 0.75 in the second; neighbouring pieces meet at 1, where the value
      // bounces.
      if (t < 1 / 2.75f) return 7.5625f * t * t;
      if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
      }
      if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
      }
      t -= 2.625f / 2.75f;
      return 7.5625f * t * t + 0.984375f;
    }
    case Ease::OutElastic: {
      // At t = 1 the formula would end slightly above 1, so the ends are returned as they are.
      if (t == 0 || t == 1) return t;
      return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * (2 * PI / 3)) + 1;
    }
  }
  return t;
}

// ---- handle ------------------------------------------------------------------

Tween& Tween::SetEase(Ease ease) {
  // An empty handle ignores its setters and still returns itself, so a chain of calls works
  // without a check.
  if (state_) state_->ease = ease;
  return *this;
}
Tween& Tween::SetDelay(float seconds) {
  if (state_) state_->delay = seconds;
  return *this;
}
// A negative count repeats without end, and 0 or 1 plays once. With Yoyo each direction counts as
// one loop, so 2 goes there and back.
Tween& Tween::SetLoops(int loops, LoopType type) {
  if (state_) {
    state_->loops = loops;
    state_->loopType = type;
  }
  return *this;
}
Tween& Tween::SetUpdate(bool unscaled) {
  if (state_) state_->unscaled = unscaled;
  return *this;
}
Tween& Tween::OnComplete(std::function<void()> callback) {
  if (state_) state_->onComplete = std::move(callback);
  return *this;
}
// Without complete, the value stays where the last step left it. With complete, it jumps to the
// end value even during a delay or on a Yoyo's way back. The state stays in the manager's list
// until the next Advance.
void Tween::Kill(bool complete) {
  if (!state_ || state_->finished) return;
  if (complete) {
    if (!state_->started && state_->begin) state_->begin();
    if (state_->apply) state_->apply(1.0f);
  }
  // Set before the callback, so a callback that kills this tween again returns at the top.
  state_->finished = true;
  if (complete && state_->onComplete) state_->onComplete();
}
bool Tween::IsActive() const { return state_ && !state_->finished; }

// ---- manager -------------------------------------------------------------------

void TweenManager::Add(std::shared_ptr<TweenState> state) { tweens_.push_back(std::move(state)); }

void TweenManager::Advance(float dt, float unscaledDt) {
  // Tweens made by a completion callback run in the same pass.
  for (size_t i = 0; i < tweens_.size(); ++i) {
    // The copy keeps the state alive and the index stays usable when a callback adds tweens and
    // the vector reallocates.
    std::shared_ptr<TweenState> s = tweens_[i];
    if (s->finished) continue;
    // hasTarget tells a tween whose target has died from one made without a target, which runs
    // unchecked. The test comes before begin and apply, whose closures may hold a raw pointer to
    // the target.
    if (s->hasTarget && !s->target) {
      s->finished = true;  // the target is gone: end silently
      continue;
    }
    s->elapsed += s->unscaled ? unscaledDt : dt;
    if (s->elapsed < s->delay) continue;
    if (!s->started) {
      s->started = true;
      // Running begin only after the delay makes the tween start from the value of that moment,
      // not from that of its creation.
      if (s->begin) s->begin();
    }
    // elapsed includes the delay: with a delay of 1 and a duration of 2, elapsed 2 gives t = 0.5.
    // A duration of zero or less goes straight to the end, which also avoids the division.
    float t = s->duration <= 0 ? 1.0f : (s->elapsed - s->delay) / s->duration;
    if (t < 1.0f) {
      // Odd legs of a Yoyo feed the time in backwards, so the same curve is retraced.
      float p = s->loopType == LoopType::Yoyo && (s->loopsDone % 2 == 1) ? 1.0f - t : t;
      if (s->apply) s->apply(Evaluate(s->ease, p));
      continue;
    }
    bool yoyoBack = s->loopType == LoopType::Yoyo && (s->loopsDone % 2 == 1);
    // A leg ends on exactly 0 or 1, whatever the last time step was.
    if (s->apply) s->apply(yoyoBack ? 0.0f : 1.0f);
    s->loopsDone++;
    if (s->loops < 0 || s->loopsDone < s->loops) {
      // Carries the surplus into the next leg so that loops do not drift: delay 1, duration 2 and
      // elapsed 3.25 leave 1.25, a quarter second into the next leg. The delay is thus waited out
      // only once.
      s->elapsed = s->delay + (s->elapsed - s->delay - s->duration);
      if (s->loopType == LoopType::Restart && s->apply) s->apply(0.0f);
      continue;
    }
    s->finished = true;
    if (s->onComplete) s->onComplete();
  }
  std::erase_if(tweens_, [](const auto& s) { return s->finished; });
}

// Returns how many tweens it ended. They are only marked as finished here, since erasing might
// pull the list from under a running Advance. Tweens made without a target are passed over.
int TweenManager::Kill(const Object* target, bool complete) {
  int n = 0;
  for (size_t i = 0; i < tweens_.size(); ++i) {
    auto s = tweens_[i];
    if (s->finished || !s->hasTarget || s->target.Get() != target) continue;
    Tween(s).Kill(complete);
    ++n;
  }
  return n;
}

bool TweenManager::IsTweening(const Object* target) const {
  for (auto& s : tweens_)
    if (!s->finished && s->hasTarget && s->target.Get() == target) return true;
  return false;
}

size_t TweenManager::ActiveCount() const {
  size_t n = 0;
  for (auto& s : tweens_) n += !s->finished;
  return n;
}

// Drops the tweens at once, without end values or completion callbacks.
void TweenManager::Clear() { tweens_.clear(); }

// ---- creators -------------------------------------------------------------------

namespace Tweens {
namespace {

template <class V>
V LerpExact(const V& a, const V& b, float e) {
  // Rounding in a + (b - a) * e can miss b, so both ends return the given values exactly. Other
  // values of e, including those beyond 1, extrapolate along the line.
  if (e == 1.0f) return b;
  if (e == 0.0f) return a;
  return a + (b - a) * e;
}

template <class V, class Get, class Set>
Tween Make(Object* target, Get get, Set set, V to, float duration) {
  auto s = std::make_shared<TweenState>();
  s->target = target;
  s->hasTarget = target != nullptr;
  s->duration = duration;
  // Shared because begin and apply are separate closures: what begin writes, apply has to read.
  auto from = std::make_shared<V>();
  s->begin = [from, get] { *from = get(); };
  s->apply = [from, set, to](float e) { set(LerpExact(*from, to, e)); };
  return Add(s);
}

}  // namespace

Tween Add(std::shared_ptr<TweenState> state) {
  World::Current().GetTweens().Add(state);
  return Tween(state);
}

Tween Move(Transform* t, Vector3 to, float d) {
  return Make<Vector3>(t, [t] { return t->GetPosition(); }, [t](Vector3 v) { t->SetPosition(v); }, to, d);
}
Tween LocalMove(Transform* t, Vector3 to, float d) {
  return Make<Vector3>(t, [t] { return t->GetLocalPosition(); }, [t](Vector3 v) { t->SetLocalPosition(v); }, to, d);
}

namespace {
Tween MoveAxis(Transform* t, int axis, float to, float d, bool local) {
  auto get = [t, axis, local] { return (local ? t->GetLocalPosition() : t->GetPosition())[axis]; };
  auto set = [t, axis, local](float v) {
    // Reads the whole position afresh on each step and replaces one axis, so tweens on X and Y can
    // run side by side without undoing each other.
    Vector3 p = local ? t->GetLocalPosition() : t->GetPosition();
    p[axis] = v;
    local ? t->SetLocalPosition(p) : t->SetPosition(p);
  };
  return Make<float>(t, get, set, to, d);
}

// Fast takes the short way between two rotations. The other mode blends Euler angles and can turn
// further: from zero to 720 degrees about Y, halfway is 360, so it makes two full turns.
Tween RotateTo(Transform* t, Vector3 euler, float d, RotateMode mode, bool local) {
  auto s = std::make_shared<TweenState>();
  s->target = t;
  s->hasTarget = true;
  s->duration = d;
  auto fromQ = std::make_shared<Quaternion>();
  auto fromE = std::make_shared<Vector3>();
  Quaternion toQ = math::Euler(euler);
  s->begin = [=] {
    *fromQ = local ? t->GetLocalRotation() : t->GetRotation();
    *fromE = math::EulerAngles(*fromQ);
  };
  s->apply = [=](float e) {
    Quaternion q;
    // Ends on the requested rotation itself, free of blending error.
    if (e == 1.0f) q = toQ;
    else if (mode == RotateMode::Fast) q = glm::slerp(*fromQ, toQ, e);
    else q = math::Euler(*fromE + (euler - *fromE) * e);
    local ? t->SetLocalRotation(q) : t->SetRotation(q);
  };
  return Add(s);
}
}  // namespace

Tween MoveX(Transform* t, float to, float d) { return MoveAxis(t, 0, to, d, false); }
Tween MoveY(Transform* t, float to, float d) { return MoveAxis(t, 1, to, d, false); }
Tween MoveZ(Transform* t, float to, float d) { return MoveAxis(t, 2, to, d, false); }
Tween LocalMoveX(Transform* t, float to, float d) { return MoveAxis(t, 0, to, d, true); }
Tween LocalMoveY(Transform* t, float to, float d) { return MoveAxis(t, 1, to, d, true); }
Tween LocalMoveZ(Transform* t, float to, float d) { return MoveAxis(t, 2, to, d, true); }
Tween Rotate(Transform* t, Vector3 e, float d, RotateMode m) { return RotateTo(t, e, d, m, false); }
Tween LocalRotate(Transform* t, Vector3 e, float d, RotateMode m) { return RotateTo(t, e, d, m, true); }

Tween RotateQuaternion(Transform* t, Quaternion to, float d) {
  auto s = std::make_shared<TweenState>();
  s->target = t;
  s->hasTarget = true;
  s->duration = d;
  auto from = std::make_shared<Quaternion>();
  s->begin = [=] { *from = t->GetRotation(); };
  s->apply = [=](float e) { t->SetRotation(e == 1.0f ? to : glm::slerp(*from, to, e)); };
  return Add(s);
}

Tween Scale(Transform* t, Vector3 to, float d) {
  return Make<Vector3>(t, [t] { return t->GetLocalScale(); }, [t](Vector3 v) { t->SetLocalScale(v); }, to, d);
}
Tween Scale(Transform* t, float to, float d) { return Scale(t, Vector3(to), d); }

// The start value is fixed when the tween is made; begin merely copies it. A null target is
// allowed and leaves the tween running until it ends or is killed.
Tween Value(Object* target, float from, float to, float d, std::function<void(float)> set) {
  return Make<float>(target, [from] { return from; }, std::move(set), to, d);
}
Tween Value(Object* target, Vector3 from, Vector3 to, float d, std::function<void(Vector3)> set) {
  return Make<Vector3>(target, [from] { return from; }, std::move(set), to, d);
}

Tween ColorTo(Object* target, std::function<Color()> get, std::function<void(Color)> set, Color to, float d) {
  auto s = std::make_shared<TweenState>();
  s->target = target;
  s->hasTarget = target != nullptr;
  s->duration = d;
  auto from = std::make_shared<Color>();
  s->begin = [=] { *from = get(); };
  s->apply = [=](float e) { set(e == 1.0f ? to : Color::Lerp(*from, to, e)); };
  return Add(s);
}

Tween Fade(Object* target, std::function<float()> get, std::function<void(float)> set, float to, float d) {
  return Make<float>(target, std::move(get), std::move(set), to, d);
}

// An empty tween: with no begin or apply and a duration of 0, it completes on the first Advance
// that reaches the delay. If the target dies before that, the callback is not called. SetDelay on
// the returned handle replaces seconds.
Tween Delay(Object* target, float seconds, std::function<void()> callback) {
  auto s = std::make_shared<TweenState>();
  s->target = target;
  s->hasTarget = target != nullptr;
  s->duration = 0;
  s->delay = seconds;
  s->onComplete = std::move(callback);
  return Add(s);
}

int Kill(Object* target, bool complete) { return World::Current().GetTweens().Kill(target, complete); }
bool IsTweening(Object* target) { return World::Current().GetTweens().IsTweening(target); }

}  // namespace Tweens
}  // namespace engine
