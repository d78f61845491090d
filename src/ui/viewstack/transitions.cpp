// The push and pop transitions of UIManager.

#include "src/core/utils/logger.h"
#include "src/ui/viewstack/ui_manager.h"

namespace {
constexpr const char* TAG = "[UIManager]";
}

void UIManager::RunPush(const std::string& path, UILayer layer, PushCallback callback) {
  // Set before the routine starts: a push without animation finishes inside StartRoutine, and
  // setting the flag afterwards would leave the manager busy for good.
  isInTransition = true;
  StartRoutine(PushRoutine(path, layer, std::move(callback)));
}

void UIManager::RunPop(UILayer layer, PopCallback callback) {
  // Checked first because LiveStack indexes its array with the layer unchecked.
  if (!IsValidLayer(layer)) {
    Logger::Error("PopView: " + UILayerName(layer) + " is not a layer", TAG);
    return;
  }
  // LiveStack also drops destroyed views, so PopRoutine can rely on a last entry that exists.
  if (LiveStack(layer).empty()) return;  // nothing to pop, and no callback
  isInTransition = true;
  StartRoutine(PopRoutine(layer, std::move(callback)));
}

// Ends without waiting a frame when the view is not animating, which lets a push or pop complete
// inside the call.
engine::Routine UIManager::WaitForAnimation(engine::Ref<UIView> view, const char* what) {
  float waited = 0;
  bool warned = false;
  while (view && view->IsInAnimation()) {
    co_await engine::NextFrame{};
    // Unscaled time, so the warning still comes when game time is slowed or stopped.
    waited += engine::Time::UnscaledDeltaTime();
    // The view is tested again because it may have been destroyed or have finished during the
    // frame just waited.
    if (!warned && waited >= STUCK_WARNING_SECONDS && view && view->IsInAnimation()) {
      warned = true;
      Logger::Warning("\"" + view->GetGameObject()->GetName() + "\" has played its " + what + " animation for " +
                          std::to_string(static_cast<int>(STUCK_WARNING_SECONDS)) +
                          " s; its clip may lack the end event, and every later request waits",
                      TAG);
    }
  }
}

engine::Routine UIManager::PushRoutine(std::string path, UILayer layer, PushCallback callback) {
  UIView* made = MakeView(path, layer);
  if (!made) {
    // The transition ends before the callback runs, so a push made in the callback can start at
    // once if nothing is queued.
    EndTransition();
    if (callback) callback(nullptr);
    co_return;
  }
  // Hooks run game code that may destroy anything, so every view is read
  // through a reference from here on.
  engine::Ref<UIView> view = made;
  // Set before any hook, since OnClose pops the layer stored here and the default is FOREGROUND.
  made->SetLayer(layer);
  made->OnLoaded();
  if (view) view->PlayShowAnimation();
  co_await WaitForAnimation(view, "show");
  // The view has not joined the stack yet, so there is nothing to undo there.
  if (!view) {
    Logger::Error("\"" + path + "\" was destroyed before its show animation ended; push abandoned", TAG);
    EndTransition();
    if (callback) callback(nullptr);
    co_return;
  }

  // Fetched after the wait, when views of the layer may have been destroyed. Hooks below that push
  // or pop are only queued, as the transition is still running, so the stack does not change under
  // the loop.
  std::vector<engine::Ref<UIView>>& stack = LiveStack(layer);
  engine::Ref<UIView> previousTop = stack.empty() ? nullptr : stack.back();
  view->OnActivated();
  if (previousTop) previousTop->OnDeactivated();
  // Example: with full-screen A, then B and C on the stack, a full-screen push deactivates C, B
  // and A and stops; views under A were covered when A was pushed.
  if (view && view->isFullscreen) {
    for (size_t i = stack.size(); i-- > 0;) {
      UIView* below = stack[i].Get();
      if (!below) continue;
      below->SetActive(false);
      if (below->isFullscreen) break;
    }
  }
  // The hooks above may have destroyed the view; then it stays off the stack and the callback
  // receives none.
  if (view) stack.push_back(view);
  EndTransition();
  if (callback) callback(view.Get());
}

// Needs a valid layer with a live top, which RunPop has checked just before starting it.
engine::Routine UIManager::PopRoutine(UILayer layer, PopCallback callback) {
  std::vector<engine::Ref<UIView>>& stack = viewStacks[static_cast<int>(layer)];
  engine::Ref<UIView> removed = stack.back();
  stack.pop_back();

  // Uncover first, so the view that becomes the top is active when it hears it.
  if (removed && removed->isFullscreen) {
    // Mirrors the push: popping a full-screen view above full-screen A and then B reactivates B
    // and A, and leaves what A covers inactive.
    for (size_t i = stack.size(); i-- > 0;) {
      UIView* below = stack[i].Get();
      if (!below) continue;
      below->SetActive(true);
      if (below->isFullscreen) break;
    }
  }
  if (!stack.empty())
    if (UIView* top = stack.back().Get()) top->OnActivated();
  if (removed) removed->OnDeactivated();

  if (removed) removed->PlayHideAnimation();
  co_await WaitForAnimation(removed, "hide");
  if (removed) removed->OnUnloaded();
  // Tested again because OnUnloaded may itself destroy the view.
  if (removed) removed->Destroy();
  EndTransition();
  if (callback) callback();
}

UIView* UIManager::MakeView(const std::string& path, UILayer layer) {
  // LayerRoot indexes by layer, so an invalid one must be turned away before it is called.
  if (!IsValidLayer(layer)) {
    Logger::Error("Cannot push \"" + path + "\": " + UILayerName(layer) + " is not a layer", TAG);
    return nullptr;
  }
  engine::Prefab* prefab = GetTemplate(path);
  if (!prefab) {
    Logger::Error("Cannot push \"" + path + "\": there is no view template at that path", TAG);
    return nullptr;
  }
  engine::GameObject* object = engine::Instantiate(prefab, LayerRoot(layer));
  UIView* view = object ? object->GetComponent<UIView>() : nullptr;
  if (!view) {
    Logger::Error("Cannot push \"" + path + "\": its root object has no UIView", TAG);
    // The instance already sits under the layer root and would stay in the scene if it were not
    // destroyed here.
    engine::Destroy(object);
  }
  return view;
}
