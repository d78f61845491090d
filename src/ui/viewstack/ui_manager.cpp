/*
 * Decides whether a view request runs now or waits, and looks after the stacks and templates that
 * the transitions use. Public calls go straight to their Run method when the manager is ready and
 * otherwise become commands, which Update takes one per frame. Because being ready also requires
 * an empty queue, a new request cannot overtake an older one.
 */
#include "src/core/utils/logger.h"
#include "src/ui/viewstack/menu_command.h"
#include "src/ui/viewstack/ui_manager.h"

namespace {
constexpr const char* TAG = "[UIManager]";
}

// Constructor and destructor are defined here because destroying the queue needs the full
// MenuCommand type, which the header only declares.
UIManager::UIManager() = default;
UIManager::~UIManager() = default;

void UIManager::PushView(const std::string& path, UILayer layer, PushCallback callback) {
  if (IsReady()) RunPush(path, layer, std::move(callback));
  else Enqueue(std::make_unique<PushMenuCommand>(path, layer, std::move(callback)));
}

void UIManager::PopView(UILayer layer, PopCallback callback) {
  if (IsReady()) RunPop(layer, std::move(callback));
  else Enqueue(std::make_unique<PopMenuCommand>(layer, std::move(callback)));
}

void UIManager::PopView(UIView* view, PopCallback callback) {
  if (!view) {
    Logger::Warning("PopView was given no view; nothing popped", TAG);
    // The callback is dropped too, so a caller must not wait for it after passing no view.
    return;
  }
  PopView(view->GetLayer(), std::move(callback));
}

void UIManager::GetTopView(UILayer layer, TopCallback callback) {
  if (IsReady()) RunGetTop(layer, std::move(callback));
  else Enqueue(std::make_unique<GetTopMenuCommand>(layer, std::move(callback)));
}

engine::Routine UIManager::WaitForReady() {
  // The reference reads as none once the manager is destroyed, which ends the loop before a member
  // is touched.
  engine::Ref<UIManager> self = this;
  while (self && !self->IsReady()) co_await engine::NextFrame{};
}

bool UIManager::IsLayerEmpty(UILayer layer) const {
  if (!IsValidLayer(layer)) return true;
  // Destroyed views may still have entries here, so a stack with entries can count as empty.
  for (const engine::Ref<UIView>& view : viewStacks[static_cast<int>(layer)])
    if (view) return false;
  return true;
}

const std::vector<engine::Ref<UIView>>& UIManager::GetStack(UILayer layer) const {
  // Static because a reference to it is returned and must outlive the call.
  static const std::vector<engine::Ref<UIView>> NONE;
  return IsValidLayer(layer) ? viewStacks[static_cast<int>(layer)] : NONE;
}

void UIManager::Update() {
  if (isInTransition || queueCommands.empty()) return;
  std::unique_ptr<MenuCommand> command = std::move(queueCommands.front());
  // Removed before it runs, so a callback called inside Run finds the queue without this command
  // and can start its own request at once if nothing else waits. The local pointer keeps the
  // command alive meanwhile.
  queueCommands.pop_front();
  command->Run(*this);
}

void UIManager::Enqueue(std::unique_ptr<MenuCommand> command) { queueCommands.push_back(std::move(command)); }

void UIManager::RunGetTop(UILayer layer, TopCallback callback) {
  if (!callback) return;
  if (!IsValidLayer(layer)) {
    Logger::Error("GetTopView: " + UILayerName(layer) + " is not a layer", TAG);
    callback(nullptr);
    return;
  }
  std::vector<engine::Ref<UIView>>& stack = LiveStack(layer);
  callback(stack.empty() ? nullptr : stack.back().Get());
}

engine::Prefab* UIManager::GetTemplate(const std::string& path) {
  auto it = templateCache.find(path);
  // A failed load is stored as an empty reference, so later pushes of the path find it and do not
  // load again.
  if (it == templateCache.end()) it = templateCache.emplace(path, engine::Resources::LoadPrefab(path)).first;
  return it->second.Get();
}

engine::Transform* UIManager::LayerRoot(UILayer layer) {
  size_t index = static_cast<size_t>(layer);
  // The list comes from content and may be short: with two entries, OVERLAY (index 2) falls back
  // to the manager's own transform.
  if (index < LayerRoots.size() && LayerRoots[index]) return LayerRoots[index].Get();
  if (!missingRootReported[index]) {
    missingRootReported[index] = true;
    Logger::Error("No root object for layer " + UILayerName(layer) + "; its views go under the manager", TAG);
  }
  return GetTransform();
}

// Needs a valid layer. Afterwards each entry is a live view, so callers may take the last one as
// the top.
std::vector<engine::Ref<UIView>>& UIManager::LiveStack(UILayer layer) {
  std::vector<engine::Ref<UIView>>& stack = viewStacks[static_cast<int>(layer)];
  size_t before = stack.size();
  std::erase_if(stack, [](const engine::Ref<UIView>& view) { return !view; });
  if (stack.size() != before)
    Logger::Warning(std::to_string(before - stack.size()) + " view(s) of layer " + UILayerName(layer) +
                        " were destroyed outside the view stack; dropped from it",
                    TAG);
  return stack;
}

DW_REGISTER_COMPONENT(UIManager, "UIManager") {
  t.Field("uiCamera", &UIManager::uiCamera);
  t.Field("LayerRoots", &UIManager::LayerRoots);
}
