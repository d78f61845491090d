/*
 * Tints, marks and animates one dollop, and gives the bands of the target picture their colour and
 * mark. For a new dollop the game calls MovingTo, then OnSetColor and SetColorID. The flight is
 * two tweens and a turning routine running side by side, and turning_ follows the routine alone.
 */
#include "engine/render/render.h"
#include "src/games/CreamGame/CreamGame.h"

namespace CreamGame {

void CreamDisplay::OnSetColor(engine::Color color) {
  for (const engine::Ref<engine::GameObject>& part : listObjColor) {
    engine::GameObject* object = part.Get();
    auto* renderer = object ? object->GetComponent<engine::MeshRenderer>() : nullptr;
    if (!renderer) continue;
    if (engine::Material* own = renderer->GetMaterial()) own->SetColor("_Color", color);
  }
}

void CreamDisplay::SetColorID(int id) {
  ColorID = id;
  // An id outside the list, such as the initial -1, hides every mark.
  for (size_t i = 0; i < listObjMark.size(); ++i)
    if (engine::GameObject* mark = listObjMark[i].Get()) mark->SetActive(static_cast<int>(i) == id);
}

void CreamDisplay::MovingTo(engine::Vector3 pos, engine::Vector3 angle) {
  engine::Transform* t = GetTransform();
  const engine::Vector3 here = t->GetPosition();
  t->SetPosition({pos.x * movingPercent, here.y, pos.z * movingPercent});
  if (engine::Transform* body = rotateZ.Get()) {
    body->SetLocalScale({0.5f, 0.5f, 0.5f});
    // The dollop swells as it lands, with a little overshoot: soft-serve settling.
    engine::Tweens::Scale(body, 1.0f, FLIGHT_TIME).SetEase(engine::Ease::OutBack);
  }
  engine::Tweens::Move(t, pos, FLIGHT_TIME).SetEase(engine::Ease::OutQuad);
  StartRoutine(TurnRoutine(t->GetEulerAngles(), angle));
}

engine::Routine CreamDisplay::TurnRoutine(engine::Vector3 from, engine::Vector3 angle) {
  turning_ = true;
  // Plain subtraction, so 150 to 0 degrees is -7.5 a step, and 350 to 10 goes back through 340.
  // Twenty waits of 0.05 s take at least a second, so the turn outlasts the 0.8 s flight.
  const engine::Vector3 part = (angle - from) / static_cast<float>(TURN_STEPS);
  engine::Vector3 now = from;
  for (int i = 0; i < TURN_STEPS; ++i) {
    co_await engine::WaitForSeconds{TURN_STEP_TIME};
    now += part;
    GetTransform()->SetEulerAngles(now);
  }
  turning_ = false;
}

}  // namespace CreamGame

DW_REGISTER_COMPONENT(CreamGame::CreamDisplay, "CreamGame.CreamDisplay") {
  using CreamGame::CreamDisplay;
  t.Base<CreamGame::GameItem>();
  t.Field("rotateY", &CreamDisplay::rotateY);
  t.Field("rotateZ", &CreamDisplay::rotateZ);
  t.Field("listObjColor", &CreamDisplay::listObjColor);
  t.Field("listObjMark", &CreamDisplay::listObjMark);
  t.Field("ColorID", &CreamDisplay::ColorID);
  t.Method("OnSetColor", &CreamDisplay::OnSetColor);
}
