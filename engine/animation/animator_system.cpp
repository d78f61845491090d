/*
 * Keeps animators sorted by instance id and moves the live, enabled ones forward on each Animate.
 * Joins made during that pass wait in joining_ and are inserted once it ends, when entries whose
 * reference has gone empty are also removed.
 */
#include "engine/animation/animator_system.h"

#include <algorithm>

namespace engine {

void AnimatorSystem::Add(Animator* animator) {
  Entry entry{animator->GetInstanceID(), Ref<Animator>(animator)};
  // Inserting now could reallocate or shift animators_ under the loop in Animate.
  if (advancing_) joining_.push_back(std::move(entry));
  else Insert(std::move(entry));
}

void AnimatorSystem::Insert(Entry entry) {
  // Most animators are the newest object; an older object woken late slots in.
  auto at = std::upper_bound(animators_.begin(), animators_.end(), entry.id,
                             [](uint64_t id, const Entry& e) { return id < e.id; });
  animators_.insert(at, std::move(entry));
}

void AnimatorSystem::Animate(float dt) {
  advancing_ = true;
  bool stale = false;
  for (size_t i = 0; i < animators_.size(); ++i) {
    Animator* animator = animators_[i].animator.Get();
    if (!animator) {
      stale = true;
      continue;
    }
    if (animator->IsDestroyed() || !animator->IsActiveAndEnabled()) continue;
    animator->Advance(dt);
  }
  advancing_ = false;
  if (stale) std::erase_if(animators_, [](const Entry& e) { return !e.animator; });
  for (Entry& entry : joining_) Insert(std::move(entry));
  joining_.clear();
}

}  // namespace engine
