#pragma once
// Shared pieces of the animator tests: a temporary content folder with
// controller files, a component that records animation events, and a colour
// target.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/animation/animation.h"
#include "platform/log/log.h"
#include "tests/support/support.h"

namespace animtest {

// "<object>:<method>(<arg>)@<frame>" for every event received, in order.
inline std::vector<std::string>& Received() {
  static std::vector<std::string> lines;
  return lines;
}

class Receiver : public engine::Component {
 public:
  // Runs after a call was recorded; may destroy or change anything.
  std::function<void(Receiver&, const std::string& method, const std::string& arg)> then;

  void OnEvent(const std::string& arg) { Record("OnEvent", arg); }
  void OnCount(int arg) { Record("OnCount", std::to_string(arg)); }
  void OnShowDone() { Record("OnShowDone", ""); }
  void OnHideDone() { Record("OnHideDone", ""); }
  // The events the packaged view controller fires for the view stack.
  void OnStartPlayingAnimShow() { Record("OnStartPlayingAnimShow", ""); }
  void OnEndPlayingAnimShow() { Record("OnEndPlayingAnimShow", ""); }
  void OnStartPlayingAnimHide() { Record("OnStartPlayingAnimHide", ""); }
  void OnEndPlayingAnimHide() { Record("OnEndPlayingAnimHide", ""); }

 private:
  void Record(const std::string& method, const std::string& arg) {
    Received().push_back(GetGameObject()->GetName() + ":" + method + "(" + arg + ")@" +
                         std::to_string(engine::Time::FrameCount()));
    if (then) {
      auto hook = then;  // the hook may destroy this component
      hook(*this, method, arg);
    }
  }
};

// A colour and alpha holder, as UI graphics are.
class Tint : public engine::Component, public engine::IColorTarget {
 public:
  engine::Color color = engine::Color::White();
  engine::Color GetColor() const override { return color; }
  void SetColor(engine::Color c) override { color = c; }
};

// Controller files under a temporary packaged-content root, for one test.
class ControllerFolder {
 public:
  // Writes resources/<path>.json.
  void Write(const std::string& path, const std::string& text) { content_.Resource(path, text); }
  // Writes a controller and loads it through the world's assets.
  engine::AnimatorController* Load(const std::string& path, const std::string& text) {
    Write(path, text);
    return engine::World::Current().Assets().Load<engine::AnimatorController>(path);
  }

 private:
  testsupport::ContentFolder content_;
};

// An object with an animator playing `controller` and a receiver for its events.
inline engine::Animator* MakeAnimated(const std::string& name, engine::AnimatorController* controller,
                                      engine::Transform* parent = nullptr) {
  engine::GameObject* object = engine::GameObject::Create(name, parent);
  object->AddComponent<Receiver>();
  auto* animator = object->AddComponent<engine::Animator>();
  animator->SetController(controller);
  return animator;
}

}  // namespace animtest
