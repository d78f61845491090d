#pragma once
// UIView: the base of every screen. A screen is a prefab whose root holds a
// UIView subclass; UIManager instantiates it into a layer, plays its show
// animation, and later its hide animation before destroying it.
//
// Hooks, in the order a view meets them:
//   Awake (finds the Animator on the same object; overrides call the base)
//   OnLoaded                 right after it was made, before its show animation
//   PlayShowAnimation        sets the animator trigger "Show"
//   OnStartPlayingAnimShow / OnEndPlayingAnimShow   events at the ends of the "Show" clip
//   OnActivated              it became the top of its layer
//   OnDeactivated            it stopped being the top (covered, or popped)
//   PlayHideAnimation        sets the trigger "Hide"
//   OnStartPlayingAnimHide / OnEndPlayingAnimHide   events at the ends of the "Hide" clip
//   OnUnloaded               after its hide animation, before it is destroyed
//
// The four OnStart/OnEnd calls are registered methods, called by animation
// events of the view's clips (the packaged "Animations/ViewShowHide" fires
// them). A show or hide counts as running from its Play call until the
// matching OnEnd event; a view whose clip lacks the end event keeps the view
// stack waiting. Without a usable animator (none on the object, disabled or
// inactive, no valid controller, or a controller without the trigger) no
// animation plays and nothing waits.
//
// Registered as "UIView": field isFullscreen; methods OnStartPlayingAnimShow,
// OnEndPlayingAnimShow, OnStartPlayingAnimHide, OnEndPlayingAnimHide and
// OnClose (for buttons). Subclasses register with t.Base<UIView>().

#include <string>

#include "engine/animation/animation.h"
#include "engine/core/core.h"
#include "src/ui/viewstack/ui_layer.h"

class UIView : public engine::Component {
 public:
  // The view covers the whole screen: views under it in its layer are
  // deactivated while it is on the stack.
  bool isFullscreen = false;

  void Awake() override;

  virtual bool IsInAnimation() const { return isInMenuTransision; }
  virtual void PlayShowAnimation();
  virtual void OnStartPlayingAnimShow() {}
  virtual void OnEndPlayingAnimShow() { isInMenuTransision = false; }
  virtual void PlayHideAnimation();
  virtual void OnStartPlayingAnimHide() {}
  virtual void OnEndPlayingAnimHide() { isInMenuTransision = false; }
  virtual void OnLoaded() {}
  virtual void OnUnloaded() {}
  virtual void OnActivated() {}
  virtual void OnDeactivated() {}
  // Asks the manager to pop the top view of this view's layer (which may be
  // another view, pushed above this one). Logs one line when there is no manager.
  virtual void OnClose();

  // The view's object is active in the hierarchy.
  bool IsActive() const;
  void SetActive(bool value);
  void SetLayer(UILayer value) { layer = value; }
  UILayer GetLayer() const { return layer; }
  // Destroys the view's object at the end of the frame.
  void Destroy();

 protected:
  // Starts the trigger's animation when the animator can play it; returns
  // whether an animation now runs.
  bool PlayTrigger(const char* trigger);

  bool isInMenuTransision = false;
  engine::Ref<engine::Animator> animator;
  UILayer layer = UILayer::FOREGROUND;
};
