#pragma once
// UIManager: one stack of views per layer, one transition at a time.
//
// PushView, PopView and GetTopView act at once when the manager is ready (no
// transition running and nothing queued); otherwise they are queued and run
// later in arrival order, at most one per frame, each starting no earlier
// than the frame after the transition before it ended. A push or pop that
// needs no animation (a view without an animator) completes inside the call,
// callback included.
//
// Push: the template at the resource path (loaded once per path and kept,
// also when it failed) is instantiated under LayerRoots[layer]; OnLoaded,
// PlayShowAnimation; wait while the view IsInAnimation; OnActivated on the
// new view and OnDeactivated on the previous top; a full-screen view then
// deactivates the views below it down to and including the next full-screen
// one; the view joins the stack and the callback receives it.
// Pop: the top leaves the stack; if it was full-screen the views below it
// are reactivated down to and including the next full-screen one; the new
// top gets OnActivated and the removed view OnDeactivated; hide animation;
// OnUnloaded; the object is destroyed (end of frame) and the callback runs.
//
// Failures never stop the queue: a missing template, one without a UIView on
// its root or an invalid layer logs one "[UIManager]" line and the push ends
// with the callback receiving none; popping an empty layer does nothing and
// never calls back. A show or hide animation that has not ended after 10
// seconds logs one warning (its clip probably lacks the end event); the
// manager keeps waiting, as the queue must stay in order. (The first failed
// load of a path also gets the content loader's own line naming the file.)
//
// Cost: a path's first push reads and parses its template file; every push
// instantiates the template (its whole tree); the rest is O(stack size).
//
// A persistent single instance (UIManager::Instance()) in the start-up
// scene, registered as "UIManager" with fields uiCamera and LayerRoots (the
// three layer containers, by path, in UILayer order). A missing layer root
// logs once and views of that layer go under the manager's own object.
// Main thread only; the transitions are routines owned by the manager.

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "src/core/singleton/singleton.h"
#include "src/ui/viewstack/ui_layer.h"
#include "src/ui/viewstack/ui_view.h"

class MenuCommand;

class UIManager : public Plimsa::Utilities::SingletonPersistent<UIManager> {
 public:
  using PushCallback = std::function<void(UIView*)>;
  using PopCallback = std::function<void()>;
  using TopCallback = std::function<void(UIView*)>;

  // Seconds a show or hide may take before the manager says it looks stuck.
  static constexpr float STUCK_WARNING_SECONDS = 10.0f;

  // The camera of the screen canvas; the manager itself does not use it.
  engine::Ref<engine::Camera> uiCamera;
  // The parent of each layer's views, indexed by UILayer.
  std::vector<engine::Ref<engine::Transform>> LayerRoots;

  UIManager();
  ~UIManager() override;

  // Shows the template at `path` ("UI/Views/Game") on top of `layer`. The
  // callback (may be empty) receives the view once its show animation has
  // finished, or none when the push failed.
  void PushView(const std::string& path, UILayer layer, PushCallback callback = {});
  // Removes the top view of `layer`; the callback runs once it is gone.
  // Nothing happens, and no callback, when the layer is empty.
  void PopView(UILayer layer, PopCallback callback = {});
  // Pops the top of the layer `view` was pushed to (not necessarily `view`).
  void PopView(UIView* view, PopCallback callback = {});
  // Calls back with the layer's top view, or none when it is empty; no
  // callback, nothing happens.
  void GetTopView(UILayer layer, TopCallback callback);

  // No transition running and nothing queued.
  bool IsReady() const { return !isInTransition && queueCommands.empty(); }
  bool IsInTransition() const { return isInTransition; }
  // Ends once IsReady(); at once, without waiting a frame, when it already is.
  // Ends too when the manager goes away meanwhile.
  engine::Routine WaitForReady();

  // O(1). True for an invalid layer.
  bool IsLayerEmpty(UILayer layer) const;
  // The first view of type T in the layer's stack, from the bottom up; none
  // when there is no such view. O(stack size).
  template <class T>
  T* GetActiveView(UILayer layer) const {
    if (!IsValidLayer(layer)) return nullptr;
    for (const engine::Ref<UIView>& view : viewStacks[static_cast<int>(layer)])
      if (T* found = dynamic_cast<T*>(view.Get())) return found;
    return nullptr;
  }
  // The views of a layer from the bottom up (destroyed ones read as none).
  const std::vector<engine::Ref<UIView>>& GetStack(UILayer layer) const;
  // Requests waiting for the current transition.
  size_t QueuedCount() const { return queueCommands.size(); }

  // Runs the oldest queued request when no transition is running.
  void Update() override;

 private:
  friend class PushMenuCommand;
  friend class PopMenuCommand;
  friend class GetTopMenuCommand;

  // The requests themselves, run now.
  void RunPush(const std::string& path, UILayer layer, PushCallback callback);
  void RunPop(UILayer layer, PopCallback callback);
  void RunGetTop(UILayer layer, TopCallback callback);
  engine::Routine PushRoutine(std::string path, UILayer layer, PushCallback callback);
  engine::Routine PopRoutine(UILayer layer, PopCallback callback);
  // Waits while the view plays its show or hide (or until it is destroyed).
  engine::Routine WaitForAnimation(engine::Ref<UIView> view, const char* what);
  // Instantiates the template into its layer; none (one log line) when it cannot.
  UIView* MakeView(const std::string& path, UILayer layer);
  engine::Prefab* GetTemplate(const std::string& path);
  engine::Transform* LayerRoot(UILayer layer);
  // The layer's stack without views destroyed behind the manager's back.
  std::vector<engine::Ref<UIView>>& LiveStack(UILayer layer);
  void Enqueue(std::unique_ptr<MenuCommand> command);
  void EndTransition() { isInTransition = false; }

  std::map<std::string, engine::Ref<engine::Prefab>> templateCache;
  std::array<std::vector<engine::Ref<UIView>>, static_cast<int>(UILayer::COUNT)> viewStacks;
  std::deque<std::unique_ptr<MenuCommand>> queueCommands;
  bool isInTransition = false;
  std::array<bool, static_cast<int>(UILayer::COUNT)> missingRootReported{};
};
