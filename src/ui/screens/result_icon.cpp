/*
 * Triggers a win or lose animation and passes its end on to subscribers, skipping the animator
 * calls when there is none.
 */
#include "src/ui/screens/screens.h"

void ResultIcon::Awake() {
  // A reference already set in content is kept; the lookup only fills an empty one.
  if (!animator) animator = GetComponent<engine::Animator>();
}

void ResultIcon::SetActive(bool value) {
  if (engine::Animator* anim = animator.Get()) anim->SetEnabled(value);
  GetGameObject()->SetActive(value);
}

void ResultIcon::PlayAnimation(bool isWin) {
  if (engine::Animator* anim = animator.Get()) anim->SetTrigger(isWin ? "Win" : "Lose");
}

void ResultIcon::FinishPlayAnimation() { OnFinishPlaying.Dispatch(); }

DW_REGISTER_COMPONENT(ResultIcon, "ResultIcon") {
  t.Field("animator", &ResultIcon::animator);
  t.Method("SetActive", &ResultIcon::SetActive);
  t.Method("PlayAnimation", &ResultIcon::PlayAnimation);
  t.Method("FinishPlayAnimation", &ResultIcon::FinishPlayAnimation);
}
