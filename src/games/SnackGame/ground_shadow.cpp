#include <algorithm>

#include "src/games/SnackGame/SnackGame.h"

namespace SnackGame {

void GroundShadow::LateUpdate() {
  engine::Transform* t = GetTransform();
  engine::Transform* parent = t->GetParent();
  if (!parent) return;
  const engine::Vector3 above = parent->GetPosition();
  const float height = std::max(above.y - groundY, 0.0f);
  const float k = 1.0f - 0.5f * std::min(height / std::max(fadeHeight, 0.01f), 1.0f);
  t->SetPosition({above.x, groundY, above.z});
  t->SetRotation(engine::Quaternion(1, 0, 0, 0));
  // The engine's plane is 10 units wide; items are never scaled, so the
  // local scale is the world one.
  const float d = 0.1f * size * k;
  t->SetLocalScale({d, 1.0f, d});
}

}  // namespace SnackGame

DW_REGISTER_COMPONENT(SnackGame::GroundShadow, "SnackGame.GroundShadow") {
  t.Field("groundY", &SnackGame::GroundShadow::groundY);
  t.Field("size", &SnackGame::GroundShadow::size);
  t.Field("fadeHeight", &SnackGame::GroundShadow::fadeHeight);
}
