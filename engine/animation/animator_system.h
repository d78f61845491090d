#pragma once
// Internal to the animation module: the system that advances every animator
// after LateUpdate, in creation order.

#include <cstdint>
#include <vector>

#include "engine/animation/animation.h"

namespace engine {

class AnimatorSystem : public System {
 public:
  // Animators join on Awake; those that join while animators advance wait
  // for the next frame. Destroyed ones drop out by themselves.
  void Add(Animator* animator);
  void Animate(float dt) override;

  bool stillMotion = false;  // see Animator::SetStillMotion

 private:
  struct Entry {
    uint64_t id = 0;  // instance ids grow with creation, so they give the order
    Ref<Animator> animator;
  };
  void Insert(Entry entry);

  std::vector<Entry> animators_;
  std::vector<Entry> joining_;
  bool advancing_ = false;
};

}  // namespace engine
