#pragma once
// A small level for the control tests: a main camera at z = -10 looking
// along +z at the origin, the input system, and helpers that press, move and
// release the pointer over world points of the plane z = 0, one frame each.

#include <string>

#include <gtest/gtest.h>

#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "platform/log/log.h"
#include "src/games/controls/controls.h"

namespace controlstest {

constexpr double DT = 0.02;

// Angle in degrees between a node's local rotation and the given Euler angles.
inline float DegreesFrom(const engine::Transform* node, engine::Vector3 euler) {
  return engine::math::Angle(node->GetLocalRotation(), engine::math::Euler(euler));
}

class ControlsWorld : public ::testing::Test {
 protected:
  ControlsWorld() {
    engine::Random::InitState(7);
    cameraObject = engine::GameObject::Create("Main Camera");
    cameraObject->SetTag("MainCamera");
    cameraObject->GetTransform()->SetPosition({0, 0, -10});
    camera = cameraObject->AddComponent<engine::Camera>();
  }
  // Every control that has what it needs works without a word.
  void TearDown() override { EXPECT_EQ(log.AtLeast(platform::log::Level::Warning), std::vector<std::string>{}); }

  // The screen point over a world point, through the main camera as it is now.
  engine::Vector2 ScreenOf(engine::Vector3 world) const {
    engine::Vector3 s = camera->WorldToScreenPoint(world);
    return {s.x, s.y};
  }
  void Frame(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.Step(DT);
  }
  void Press(engine::Vector3 at, int id = 0) {
    input.InjectPointerDown(id, ScreenOf(at));
    Frame();
  }
  void MoveTo(engine::Vector3 at, int id = 0) {
    input.InjectPointerMove(id, ScreenOf(at));
    Frame();
  }
  void Release(engine::Vector3 at, int id = 0) {
    input.InjectPointerUp(id, ScreenOf(at));
    Frame();
  }
  engine::GameObject* MakeBox(const std::string& name, engine::Vector3 position, engine::Vector3 size = {2, 2, 2}) {
    engine::GameObject* go = engine::GameObject::Create(name);
    go->GetTransform()->SetPosition(position);
    go->AddComponent<engine::BoxCollider>()->size = size;
    return go;
  }
  // Lets the main camera's pointer events reach colliders.
  void AddRaycaster() { cameraObject->AddComponent<engine::PhysicsRaycaster>(); }

  platform::log::Capture log;
  engine::World world;
  engine::InputSystem& input = engine::InputSystem::Current();
  engine::GameObject* cameraObject = nullptr;
  engine::Camera* camera = nullptr;
};

}  // namespace controlstest
