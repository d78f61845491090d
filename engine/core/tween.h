#pragma once
// Tweens: values that move to a target over time, in game time by default.
//
//   Tweens::Move(transform, {0, 2, 0}, 0.5f).SetEase(Ease::OutBack).OnComplete([] { ... });
//
// A tween starts on the frame it is made (after its delay), reads its start
// value when it starts, and ends exactly at its target. Without a stated
// easing it eases out (quadratic). Killing the tweens of a target stops them
// where they are; a tween whose target is destroyed ends silently.

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

class Transform;

enum class Ease {
  Linear, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic, InSine, OutSine, InOutSine,
  InBack, OutBack, InOutBack, InExpo, OutExpo, OutBounce, OutElastic,
};
float Evaluate(Ease ease, float t);

enum class LoopType { Restart, Yoyo };
enum class RotateMode { Fast, FastBeyond360 };

struct TweenState {
  Ref<Object> target;
  bool hasTarget = false;
  float duration = 0;
  float delay = 0;
  float elapsed = 0;
  Ease ease = Ease::OutQuad;
  int loops = 1;  // -1: forever
  int loopsDone = 0;
  LoopType loopType = LoopType::Restart;
  bool unscaled = false;
  bool started = false;
  bool finished = false;
  std::function<void()> begin;          // reads the start value
  std::function<void(float)> apply;     // eased progress 0..1 (may overshoot)
  std::function<void()> onComplete;
};

class Tween {
 public:
  Tween() = default;
  explicit Tween(std::shared_ptr<TweenState> s) : state_(std::move(s)) {}
  Tween& SetEase(Ease ease);
  Tween& SetDelay(float seconds);
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  Tween& SetUpdate(bool unscaledTime);
  Tween& OnComplete(std::function<void()> callback);
  void Kill(bool complete = false);
  bool IsActive() const;

 private:
  std::shared_ptr<TweenState> state_;
};

namespace Tweens {
Tween Move(Transform* t, Vector3 to, float duration);
Tween LocalMove(Transform* t, Vector3 to, float duration);
Tween MoveX(Transform* t, float to, float duration);
Tween MoveY(Transform* t, float to, float duration);
Tween MoveZ(Transform* t, float to, float duration);
Tween LocalMoveX(Transform* t, float to, float duration);
Tween LocalMoveY(Transform* t, float to, float duration);
Tween LocalMoveZ(Transform* t, float to, float duration);
Tween Rotate(Transform* t, Vector3 eulerDegrees, float duration, RotateMode mode = RotateMode::Fast);
Tween LocalRotate(Transform* t, Vector3 eulerDegrees, float duration, RotateMode mode = RotateMode::Fast);
Tween RotateQuaternion(Transform* t, Quaternion to, float duration);
Tween Scale(Transform* t, Vector3 to, float duration);
Tween Scale(Transform* t, float to, float duration);
// A value from `from` to `to`, handed to `set` each frame; killed with `target`.
Tween Value(Object* target, float from, float to, float duration, std::function<void(float)> set);
Tween Value(Object* target, Vector3 from, Vector3 to, float duration, std::function<void(Vector3)> set);
Tween ColorTo(Object* target, std::function<Color()> get, std::function<void(Color)> set, Color to, float duration);
// Alpha of anything with GetAlpha/SetAlpha (images, texts, canvas groups, renderers).
Tween Fade(Object* target, std::function<float()> get, std::function<void(float)> set, float to, float duration);
template <class T>
Tween Fade(T* target, float to, float duration) {
  return Fade(target, [target] { return target->GetAlpha(); }, [target](float a) { target->SetAlpha(a); }, to, duration);
}
// Calls `callback` after `seconds` of game time; killed with `target`.
Tween Delay(Object* target, float seconds, std::function<void()> callback);
// Kills every tween of `target`; with `complete` they jump to their end first.
int Kill(Object* target, bool complete = false);
bool IsTweening(Object* target);
Tween Add(std::shared_ptr<TweenState> state);
}  // namespace Tweens

class TweenManager {
 public:
  void Add(std::shared_ptr<TweenState> state);
  void Advance(float dt, float unscaledDt);
  int Kill(const Object* target, bool complete);
  bool IsTweening(const Object* target) const;
  size_t ActiveCount() const;
  void Clear();

 private:
  std::vector<std::shared_ptr<TweenState>> tweens_;
};

}  // namespace engine
