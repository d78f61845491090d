/*
 * Answers questions about loaded animation data: a track's value at a given time, the index of a
 * state or parameter, and a state's clip length. Missing names give -1.
 */
#include <algorithm>

#include "engine/animation/animation.h"

namespace engine {

Vector4 AnimationTrack::Sample(float time) const {
  if (keys.empty()) return Vector4(0.0f);
  // At or past the last key the value is the key's own, never a blend that
  // rounds near it: clips must land exactly.
  if (time >= keys.back().time) return keys.back().value;
  if (time <= keys.front().time) return keys.front().value;
  // The returns above leave a time between two keys. With keys at 0, 1 and 3, time 1.5 finds b at
  // 3 and a at 1, so f is 0.25.
  auto next = std::upper_bound(keys.begin(), keys.end(), time,
                               [](float t, const AnimationKey& k) { return t < k.time; });
  const AnimationKey& b = *next;
  const AnimationKey& a = *(next - 1);
  if (interpolation == AnimationInterpolation::Constant || b.time <= a.time) return a.value;
  float f = (time - a.time) / (b.time - a.time);
  return a.value + (b.value - a.value) * f;
}

int AnimatorController::FindState(const std::string& name) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

int AnimatorController::FindParameter(const std::string& name) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == name) return static_cast<int>(i);
  return -1;
}

float AnimatorController::StateLength(int state) const {
  if (state < 0 || state >= static_cast<int>(states.size())) return 0;
  // A negative index means the state has no clip.
  int clip = states[state].clip;
  return clip < 0 ? 0.0f : clips[clip].length;
}

}  // namespace engine
