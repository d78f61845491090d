#pragma once
// Shared pieces of the UI tests: a world stepped at a fixed frame time with
// a known view size, builders for canvases and rectangles, and pointer and
// key injection that each step one frame.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/ui.h"

namespace uitest {

using namespace engine;

constexpr double DT = 1.0 / 60.0;

inline ::testing::AssertionResult RectNear(const Rect& got, const Rect& want, float tolerance = 1e-3f) {
  const bool ok = std::abs(got.x - want.x) <= tolerance && std::abs(got.y - want.y) <= tolerance &&
                  std::abs(got.width - want.width) <= tolerance && std::abs(got.height - want.height) <= tolerance;
  if (ok) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got {" << got.x << ", " << got.y << ", " << got.width << ", " << got.height
                                       << "}, want {" << want.x << ", " << want.y << ", " << want.width << ", "
                                       << want.height << "}";
}

// A world whose view is `width` x `height` pixels; the screen is put back afterwards.
class UiWorld : public ::testing::Test {
 protected:
  explicit UiWorld(int width = 540, int height = 960) {
    previousSize_ = {Screen::Width(), Screen::Height()};
    Screen::SetSize(width, height);
    Screen::SetSafeArea({0, 0, float(width), float(height)});
  }
  ~UiWorld() override {
    Screen::SetSize(previousSize_.x, previousSize_.y);
    Screen::SetSafeArea({0, 0, float(previousSize_.x), float(previousSize_.y)});
  }

  void Frame(int count = 1) { world.Run(count, DT); }
  void Down(Vector2 p, int id = PointerId::MOUSE_LEFT) {
    input.InjectPointerDown(id, p);
    Frame();
  }
  void Move(Vector2 p, int id = PointerId::MOUSE_LEFT) {
    input.InjectPointerMove(id, p);
    Frame();
  }
  void Up(Vector2 p, int id = PointerId::MOUSE_LEFT) {
    input.InjectPointerUp(id, p);
    Frame();
  }
  void Tap(Vector2 p) {
    Down(p);
    Up(p);
  }
  void Key(KeyCode key) {
    input.InjectKey(key, true);
    Frame();
    input.InjectKey(key, false);
    Frame();
  }
  void Type(const std::string& text) {
    input.InjectText(text);
    Frame();
  }

  // A root canvas at the reference resolution with a raycaster.
  Canvas* MakeCanvas(const std::string& name, int sortingOrder = 0) {
    GameObject* o = GameObject::Create(name);
    auto* canvas = o->AddComponent<Canvas>();
    canvas->sortingOrder = sortingOrder;
    o->AddComponent<CanvasScaler>();
    o->AddComponent<GraphicRaycaster>();
    return canvas;
  }
  // A rectangle under `parent` pinned by its anchors.
  RectTransform* MakeRect(const std::string& name, Component* parent, Vector2 anchorMin, Vector2 anchorMax,
                          Vector2 position, Vector2 size, Vector2 pivot = {0.5f, 0.5f}) {
    GameObject* o = GameObject::Create(name, parent ? parent->GetTransform() : nullptr);
    auto* rect = o->AddComponent<RectTransform>();
    rect->anchorMin = anchorMin;
    rect->anchorMax = anchorMax;
    rect->anchoredPosition = position;
    rect->sizeDelta = size;
    rect->pivot = pivot;
    return rect;
  }
  // A coloured image at a canvas-unit rectangle {x, y, w, h} from the canvas's bottom left.
  Image* MakeImage(const std::string& name, Component* parent, Rect r, Color color = Color::White()) {
    RectTransform* rect = MakeRect(name, parent, {0, 0}, {0, 0}, {r.x, r.y}, {r.width, r.height}, {0, 0});
    auto* image = rect->GetGameObject()->AddComponent<Image>();
    image->color = color;
    return image;
  }
  RectTransform* Stretch(const std::string& name, Component* parent) {
    return MakeRect(name, parent, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  }

  // The object under a view point, as the event system sees it.
  GameObject* TopAt(Vector2 p) {
    PointerEventData data;
    data.position = p;
    std::vector<RaycastResult> results;
    InputSystem::Current().Events().RaycastAll(data, results);
    return results.empty() ? nullptr : results.front().gameObject.Get();
  }

  World world{WorldOptions{true, 1}};
  InputSystem& input = InputSystem::Current();

 private:
  glm::ivec2 previousSize_;
};

// Records what wired calls deliver.
class Sink : public Component {
 public:
  std::vector<std::string> calls;
  void OnClick() { calls.push_back("click"); }
  void OnBool(bool v) { calls.push_back(v ? "true" : "false"); }
  void OnString(std::string s) { calls.push_back("text:" + s); }
};

}  // namespace uitest
