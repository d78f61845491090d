/*
 * Clears the children of a transform and runs delayed callbacks.
 */
#include "src/core/utils/utils.h"

void Utils::RemoveAllChildren(engine::Transform* paramParent, bool paramInstant) {
  if (!paramParent) return;
  // Going down from the last child keeps the remaining indices valid when a child is destroyed at
  // once.
  for (int i = paramParent->GetChildCount() - 1; i >= 0; --i) {
    engine::GameObject* child = paramParent->GetChild(i)->GetGameObject();
    if (paramInstant) {
      engine::DestroyImmediate(child);
    } else {
      child->SetActive(false);
      engine::Destroy(child);
    }
  }
}

void Utils::DestroyChildren(engine::Transform* tf) {
  if (!tf) return;
  // Counting up works because Destroy takes effect at the end of the frame.
  for (int i = 0; i < tf->GetChildCount(); ++i) engine::Destroy(tf->GetChild(i)->GetGameObject());
}

engine::Routine Utils::DelayRun(float timer, std::function<void()> callback) {
  co_await engine::WaitForSeconds{timer};
  if (callback) callback();
}
