#pragma once
// Shared pieces of the input tests: a world stepped at a fixed frame time,
// a screen-rectangle raycaster standing in for UI, and a component that
// records every pointer event it gets.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/input.h"

namespace inputtest {

constexpr double DT = 1.0 / 60.0;

// Finds objects by screen rectangles, like a screen-space UI would.
class RectRaycaster : public engine::BaseRaycaster {
 public:
  struct Target {
    engine::Ref<engine::GameObject> object;
    engine::Rect rect;
    float distance = 0;
    int sortingOrder = 0;
  };
  std::vector<Target> targets;
  int priority = 0;
  engine::Camera* camera = nullptr;

  void Add(engine::GameObject* object, engine::Rect rect, float distance = 0, int sortingOrder = 0) {
    targets.push_back({object, rect, distance, sortingOrder});
  }
  void Raycast(engine::PointerEventData& e, std::vector<engine::RaycastResult>& results) override {
    int index = 0;
    for (const Target& t : targets) {
      if (!t.object || !t.rect.Contains(e.position)) continue;
      engine::RaycastResult r;
      r.gameObject = t.object;
      r.module = this;
      r.distance = t.distance;
      r.sortingOrder = t.sortingOrder;
      r.index = index++;
      r.screenPosition = e.position;
      results.push_back(r);
    }
  }
  engine::Camera* EventCamera() const override { return camera; }
  int SortOrderPriority() const override { return priority; }
};

// One event as a recorder saw it.
struct Seen {
  std::string what;  // "Ball:Down"
  int pointerId = 0;
  engine::Vector2 position{0, 0};
  engine::GameObject* current = nullptr;  // the object of the current raycast
  engine::Vector3 pressWorld{0, 0, 0};
  engine::Vector3 currentWorld{0, 0, 0};
  bool dragging = false;
  int clickCount = 0;
};

inline std::vector<Seen>& Events() {
  static std::vector<Seen> events;
  return events;
}

// The names of the recorded events, in order.
inline std::vector<std::string> Names() {
  std::vector<std::string> out;
  for (const Seen& s : Events()) out.push_back(s.what);
  return out;
}

class Recorder : public engine::Component,
                 public engine::IPointerEnterHandler,
                 public engine::IPointerExitHandler,
                 public engine::IPointerDownHandler,
                 public engine::IPointerUpHandler,
                 public engine::IPointerClickHandler,
                 public engine::IBeginDragHandler,
                 public engine::IDragHandler,
                 public engine::IEndDragHandler {
 public:
  void OnPointerEnter(engine::PointerEventData& e) override { Record("Enter", e); }
  void OnPointerExit(engine::PointerEventData& e) override { Record("Exit", e); }
  void OnPointerDown(engine::PointerEventData& e) override { Record("Down", e); }
  void OnPointerUp(engine::PointerEventData& e) override { Record("Up", e); }
  void OnPointerClick(engine::PointerEventData& e) override { Record("Click", e); }
  void OnBeginDrag(engine::PointerEventData& e) override { Record("BeginDrag", e); }
  void OnDrag(engine::PointerEventData& e) override { Record("Drag", e); }
  void OnEndDrag(engine::PointerEventData& e) override { Record("EndDrag", e); }

 private:
  void Record(const char* what, engine::PointerEventData& e) {
    Seen s;
    s.what = GetGameObject()->GetName() + ":" + what;
    s.pointerId = e.pointerId;
    s.position = e.position;
    s.current = e.pointerCurrentRaycast.gameObject.Get();
    s.pressWorld = e.pointerPressRaycast.worldPosition;
    s.currentWorld = e.pointerCurrentRaycast.worldPosition;
    s.dragging = e.dragging;
    s.clickCount = e.clickCount;
    Events().push_back(s);
  }
};

// A world with an input system; each helper injects and steps one frame.
class InputWorld : public ::testing::Test {
 protected:
  InputWorld() { Events().clear(); }

  void Frame() { world.Step(DT); }
  void Down(int id, engine::Vector2 p) {
    input.InjectPointerDown(id, p);
    Frame();
  }
  void Move(int id, engine::Vector2 p) {
    input.InjectPointerMove(id, p);
    Frame();
  }
  void Up(int id, engine::Vector2 p) {
    input.InjectPointerUp(id, p);
    Frame();
  }
  // A UI-like raycaster on its own object.
  RectRaycaster* MakeRectRaycaster(const std::string& name, int priority = 0) {
    auto* r = engine::GameObject::Create(name)->AddComponent<RectRaycaster>();
    r->priority = priority;
    return r;
  }
  engine::GameObject* MakeTarget(const std::string& name, engine::Transform* parent = nullptr) {
    engine::GameObject* go = engine::GameObject::Create(name, parent);
    go->AddComponent<Recorder>();
    return go;
  }

  engine::World world;
  engine::InputSystem& input = engine::InputSystem::Current();
};

}  // namespace inputtest
