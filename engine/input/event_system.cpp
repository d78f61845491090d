/*
 * Turns each frame's pointer states into handler calls on game objects. Process refreshes a
 * pointer's persistent data, raycasts for the object under it, then runs hover, press, and release
 * or drag in that order, so a press already sees the new hover state. The press step stores its
 * targets in the data, and the drag and release steps work from those stored targets instead of
 * searching afresh for whom to notify. Handlers may destroy objects at any step, which is why
 * targets are held as Refs and read again before use.
 */
#include <algorithm>

#include "engine/input/input.h"

namespace engine {
namespace {

// Presses of the same object closer together than this count as one multi-click.
constexpr float MULTI_CLICK_SECONDS = 0.3f;

// Nearest object that is an ancestor of both, where an object counts as its own ancestor: for a
// parent and its child it is the parent. Null when either is null or they sit in separate trees.
GameObject* FindCommonRoot(GameObject* a, GameObject* b) {
  if (!a || !b) return nullptr;
  for (Transform* ta = a->GetTransform(); ta; ta = ta->GetParent())
    for (Transform* tb = b->GetTransform(); tb; tb = tb->GetParent())
      if (ta == tb) return ta->GetGameObject();
  return nullptr;
}

// Touches fall through to Left, so handlers treat a finger like the left mouse button.
InputButton ButtonOf(int pointerId) {
  if (pointerId == PointerId::MOUSE_RIGHT) return InputButton::Right;
  if (pointerId == PointerId::MOUSE_MIDDLE) return InputButton::Middle;
  return InputButton::Left;
}

}  // namespace

EventSystem& EventSystem::Current() { return InputSystem::Current().Events(); }

EventSystem* EventSystem::Find() {
  World* world = World::TryCurrent();
  InputSystem* input = world ? world->FindSystem<InputSystem>() : nullptr;
  return input ? &input->Events() : nullptr;
}

// The pointer returned is owned by pointers_ and dies when its entry is erased, for a touch at the
// end of its release frame.
PointerEventData* EventSystem::GetPointerData(int pointerId) const {
  for (const auto& [id, data] : pointers_)
    if (id == pointerId) return data.get();
  return nullptr;
}

// Answers from the raycast stored by the last Process call; it casts nothing itself.
bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  PointerEventData* data = GetPointerData(pointerId);
  return data && data->pointerCurrentRaycast.gameObject.Get();
}

// The data sits behind a unique_ptr, so the returned reference survives growth of pointers_ when
// another pointer appears.
PointerEventData& EventSystem::DataFor(const PointerFrame& frame) {
  if (PointerEventData* data = GetPointerData(frame.id)) return *data;
  auto data = std::make_unique<PointerEventData>();
  data->pointerId = frame.id;
  data->button = ButtonOf(frame.id);
  data->position = frame.position;
  PointerEventData& ref = *data;
  pointers_.emplace_back(frame.id, std::move(data));
  return ref;
}

void EventSystem::Process(std::span<const PointerFrame> frames) {
  // A pointer that the input no longer reports is gone (mouse buttons other
  // than the left after their release).
  std::erase_if(pointers_, [&](const auto& p) {
    return std::none_of(frames.begin(), frames.end(), [&](const PointerFrame& f) { return f.id == p.first; });
  });

  for (const PointerFrame& frame : frames) {
    PointerEventData& data = DataFor(frame);
    const bool isTouch = frame.id >= 0;
    data.used = false;
    data.position = frame.position;
    data.delta = frame.delta;

    // A member buffer, cleared for each pointer, so its capacity is reused from frame to frame.
    scratch_.clear();
    RaycastAll(data, scratch_);
    data.pointerCurrentRaycast = RaycastResult{};
    for (const RaycastResult& r : scratch_)
      if (r.gameObject.Get()) {
        // Results come front first, so the first one whose object still exists is the hit; with
        // none, the raycast stays empty and the pointer is over nothing.
        data.pointerCurrentRaycast = r;
        break;
      }

    current_ = &data;
    // Hover: the mouse always; a touch only while it is down.
    if (frame.id == PointerId::MOUSE_LEFT || isTouch) HandleEnterExit(data, data.pointerCurrentRaycast.gameObject.Get());
    if (frame.pressed) ProcessPress(data, frame);
    if (frame.released) {
      // Release comes before the touch's hover exit, so up, click and end drag handlers still find
      // pointerEnter set.
      ProcessRelease(data, frame.canceled);
      if (isTouch) HandleEnterExit(data, nullptr);
    } else if (frame.held) {
      ProcessDrag(data);
    }
    current_ = nullptr;
    // A touch exists from press to release; a Ref to its data reads null after.
    if (isTouch && frame.released)
      std::erase_if(pointers_, [&](const auto& p) { return p.first == frame.id; });
  }
}

void EventSystem::ProcessPress(PointerEventData& data, const PointerFrame& frame) {
  data.eligibleForClick = true;
  // The press frame can also be reported as held, and ProcessDrag then runs right after this. A
  // zero delta makes it return at once, so no drag starts in that frame.
  data.delta = {0, 0};
  data.dragging = false;
  data.useDragThreshold = true;
  data.pressPosition = frame.position;
  data.pointerPressRaycast = data.pointerCurrentRaycast;

  // Every target is found before any handler runs, so pointer down already
  // sees this press's click count and a handler cannot move the targets.
  GameObject* over = data.pointerCurrentRaycast.gameObject.Get();
  GameObject* down = ExecuteEvents::GetEventHandler<IPointerDownHandler>(over);
  GameObject* click = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
  // Press and click targets can differ: with a down handler on a child and a click handler on its
  // parent, the child gets down and up while the parent gets the click.
  GameObject* pressed = down ? down : click;

  float now = Time::UnscaledTime();
  // The gap is measured from the previous press, not the first. Left mouse presses on one object
  // at 1.0, 1.2 and 1.4 s count 1, 2 and 3; a gap of exactly 0.3 s starts again at 1.
  if (pressed && pressed == data.lastPress.Get() && now - data.clickTime < MULTI_CLICK_SECONDS) ++data.clickCount;
  else data.clickCount = 1;
  data.clickTime = now;

  data.pointerPress = pressed;
  data.rawPointerPress = over;
  data.pointerClick = click;
  data.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(over);
  Ref<GameObject> dragTarget = data.pointerDrag;
  ExecuteEvents::Execute<IPointerDownHandler>(down, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
  if (GameObject* drag = dragTarget.Get())
    ExecuteEvents::Execute<IInitializePotentialDragHandler>(
        drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(data); });
}

void EventSystem::ProcessRelease(PointerEventData& data, bool canceled) {
  // Up runs while eligibleForClick is still set, so its handler can clear the flag to suppress the
  // click below.
  ExecuteEvents::Execute<IPointerUpHandler>(data.pointerPress.Get(), [&](IPointerUpHandler& h) { h.OnPointerUp(data); });

  GameObject* over = data.pointerCurrentRaycast.gameObject.Get();
  GameObject* click = data.pointerClick.Get();
  // Compares click handlers, not the objects hit, so pressing a button's label and releasing on
  // its icon still clicks the button.
  if (!canceled && data.eligibleForClick && click && click == ExecuteEvents::GetEventHandler<IPointerClickHandler>(over))
    ExecuteEvents::Execute<IPointerClickHandler>(click, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });

  if (data.dragging)
    ExecuteEvents::Execute<IEndDragHandler>(data.pointerDrag.Get(), [&](IEndDragHandler& h) { h.OnEndDrag(data); });

  data.eligibleForClick = false;
  data.dragging = false;
  // Feeds the click count of the next press. After a drag has taken the press over, pointerPress
  // is null here, so that next press counts as 1.
  data.lastPress = data.pointerPress;
  data.pointerPress = nullptr;
  data.rawPointerPress = nullptr;
  data.pointerClick = nullptr;
  data.pointerDrag = nullptr;
}

void EventSystem::ProcessDrag(PointerEventData& data) {
  GameObject* drag = data.pointerDrag.Get();
  if (!drag || !data.IsPointerMoving()) return;
  if (!data.dragging) {
    Vector2 moved = data.position - data.pressPosition;
    // Squared lengths avoid a root. With the default threshold of 10, a move of (6, 8) gives 36 +
    // 64 = 100 and starts the drag. Distance is taken from the press point, so slow movement adds
    // up.
    if (!data.useDragThreshold || moved.x * moved.x + moved.y * moved.y >= dragThreshold * dragThreshold) {
      ExecuteEvents::Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
      // Set after the begin handlers, which therefore see dragging still false. The first OnDrag
      // follows in the same frame.
      data.dragging = true;
    }
  }
  if (!data.dragging) return;
  // A drag taken by another object than the press ends the press without a click.
  if (data.pointerPress.Get() != drag) {
    ExecuteEvents::Execute<IPointerUpHandler>(data.pointerPress.Get(), [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    // When press and drag share one object this block is skipped, so releasing over that object
    // after a drag still clicks it.
    data.eligibleForClick = false;
    data.pointerPress = nullptr;
    data.rawPointerPress = nullptr;
  }
  ExecuteEvents::Execute<IDragHandler>(data.pointerDrag.Get(), [&](IDragHandler& h) { h.OnDrag(data); });
}

// Moving between two buttons of one panel exits the first and enters the second; the panel, their
// common root, hears nothing. Moving from a child to its parent only exits the child.
void EventSystem::HandleEnterExit(PointerEventData& data, GameObject* newEnter) {
  GameObject* oldEnter = data.pointerEnter.Get();
  auto exit = [&](GameObject* go) {
    ExecuteEvents::Execute<IPointerExitHandler>(go, [&](IPointerExitHandler& h) { h.OnPointerExit(data); });
  };
  if (!newEnter || !oldEnter) {
    std::vector<Ref<GameObject>> hovered;
    // Emptied before the exit handlers run, so they see no stale hover list and the loop walks a
    // private copy.
    hovered.swap(data.hovered);
    for (const Ref<GameObject>& go : hovered) exit(go.Get());
    if (!newEnter) {
      data.pointerEnter = nullptr;
      return;
    }
    oldEnter = nullptr;
  }
  if (oldEnter == newEnter) return;

  // Both chains are taken before any handler runs: a handler may move or
  // destroy objects on them.
  GameObject* commonRoot = FindCommonRoot(oldEnter, newEnter);
  // Lists objects from the given one upwards, stopping short of the common root, so both exits and
  // enters go child first. With a null root it runs to the top of the tree.
  auto chainBelow = [commonRoot](GameObject* from) {
    std::vector<Ref<GameObject>> chain;
    for (Transform* t = from ? from->GetTransform() : nullptr; t && t->GetGameObject() != commonRoot; t = t->GetParent())
      chain.emplace_back(t->GetGameObject());
    return chain;
  };
  std::vector<Ref<GameObject>> leaving = chainBelow(oldEnter);
  std::vector<Ref<GameObject>> entering = chainBelow(newEnter);

  for (const Ref<GameObject>& go : leaving) {
    exit(go.Get());
    std::erase_if(data.hovered, [&go](const Ref<GameObject>& h) { return !h.Get() || h.Get() == go.Get(); });
  }
  data.pointerEnter = newEnter;
  for (const Ref<GameObject>& go : entering) {
    if (!go.Get()) continue;
    ExecuteEvents::Execute<IPointerEnterHandler>(go.Get(), [&](IPointerEnterHandler& h) { h.OnPointerEnter(data); });
    // Recorded whether or not the object has an enter handler, so a later exit reaches it as well.
    data.hovered.push_back(go);
  }
}

// Null when nothing was hit at the press, when the raycaster is gone, or when it uses no camera.
Camera* PointerEventData::PressEventCamera() const {
  BaseRaycaster* module = pointerPressRaycast.module.Get();
  return module ? module->EventCamera() : nullptr;
}

Camera* PointerEventData::EnterEventCamera() const {
  BaseRaycaster* module = pointerCurrentRaycast.module.Get();
  return module ? module->EventCamera() : nullptr;
}

}  // namespace engine
