#include <string_view>

#include "src/games/SandwichGame/SandwichGame.h"

namespace SandwichGame {

namespace {
constexpr float WIN_PAUSE = 0.1f;    // seconds before the camera moves
constexpr float WIN_STEP = 0.5f;     // each move of the camera and the duck
constexpr float DUCK_BOW = -78.0f;   // degrees about the duck's x axis

// The camera's shake would fight the move over the sandwich. The shake
// control lives in the controls module; it is found by its registered name
// so that this game does not need that module.
void RemoveCameraShake(engine::GameObject& camera) {
  for (const auto& component : camera.GetComponentList()) {
    const engine::TypeInfo* type = engine::TypeRegistry::Get().TypeOf(component.get());
    if (!type || component->IsDestroyed()) continue;
    const std::string_view name = type->name;
    const size_t dot = name.rfind('.');
    if ((dot == std::string_view::npos ? name : name.substr(dot + 1)) == "CameraShake") engine::Destroy(component.get());
  }
}
}  // namespace

engine::Routine Game::OnDelayWin(engine::Ref<Stack> sandwich) {
  co_await engine::WaitForSeconds{WIN_PAUSE};
  engine::GameObject* camera = cameraObject.Get();
  if (camera && sandwich) {
    RemoveCameraShake(*camera);
    const engine::Vector3 at = sandwich->GetTransform()->GetPosition();
    engine::Transform* view = camera->GetTransform();
    const engine::Vector3 local = view->GetLocalPosition();
    engine::Tweens::Move(view, {local.x + at.x, local.y, local.z + at.z}, WIN_STEP).SetEase(engine::Ease::Linear);
    co_await engine::WaitForSeconds{WIN_STEP};

    engine::GameObject* duck = objDuck.Get();
    if (duck && tfMouth && sandwich) {
      engine::Transform* body = duck->GetTransform();
      body->SetLocalPosition(body->GetLocalPosition() + engine::Vector3(at.x, 0, at.z));
      const engine::Vector3 euler = body->GetLocalEulerAngles();
      engine::Tweens::LocalRotate(body, {DUCK_BOW, euler.y, euler.z}, WIN_STEP).SetEase(engine::Ease::Linear);
      co_await engine::WaitForSeconds{WIN_STEP};

      if (engine::Transform* mouth = tfMouth.Get(); mouth && sandwich) sandwich->GetTransform()->SetParent(mouth, true);
      if (objDuck) {
        engine::Tweens::LocalRotate(body, {0, euler.y, euler.z}, WIN_STEP).SetEase(engine::Ease::Linear);
        co_await engine::WaitForSeconds{WIN_STEP};
      }
    }
  }
  SetWin();
}

}  // namespace SandwichGame
