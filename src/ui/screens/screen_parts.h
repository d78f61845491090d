#pragma once
// The small scene components the screens are built from: ResultIcon (the
// win or lose icon) and ProgressBar (a fill bar). Include screens.h, not
// this file.

#include "engine/animation/animation.h"
#include "engine/core/core.h"
#include "engine/ui/ui.h"
#include "src/core/events/events.h"

// The win or lose icon. Its animator (on the same object) has the triggers
// "Win" and "Lose"; an animation event at the end of both clips calls
// FinishPlayAnimation, which tells the owner through OnFinishPlaying.
class ResultIcon : public engine::Component {
 public:
  engine::Ref<engine::Animator> animator;  // found on the same object at creation
  // Called when an icon animation has finished; owners subscribe while they exist.
  EventNotification OnFinishPlaying;

  void Awake() override;

  // Enables or disables the animator (if any) and activates or deactivates the object.
  void SetActive(bool value);
  // Animator trigger "Win" or "Lose".
  void PlayAnimation(bool isWin);
  // Wired to the event at the end of the icon clips.
  void FinishPlayAnimation();
};

// A bar whose fill follows SetProgress. The mask is a Filled image.
class ProgressBar : public engine::Component {
 public:
  engine::Ref<engine::Image> mask;

  // The mask's fill amount = progress clamped to [0, 1] (NaN empties it).
  void SetProgress(float progress);
};
