/*
 * Moves an item by given steps while holding it within a sphere about the local position that
 * Awake stored, so Awake must run before Translate.
 */
#include <algorithm>

#include "src/games/CatchThemGame/CatchThemGame.h"

namespace CatchThemGame {

void Plate::Awake() { origin_ = GetTransform()->GetLocalPosition(); }

void Plate::Translate(engine::Vector3 diff) {
  if (freezeX) diff.x = 0;
  if (freezeY) diff.y = 0;
  if (freezeZ) diff.z = 0;
  engine::Transform* t = GetTransform();
  engine::Vector3 away = t->GetLocalPosition() + diff - origin_;
  const float reach = std::max(0.0f, radius);
  const float length = glm::length(away);
  // Scaling keeps the direction: with radius 1, an offset of (3, 4, 0) becomes (0.6, 0.8, 0).
  // length is above zero here because reach is never negative.
  if (length > reach) away *= reach / length;
  t->SetLocalPosition(origin_ + away);
}

}  // namespace CatchThemGame

DW_REGISTER_COMPONENT(CatchThemGame::Plate, "CatchThemGame.Plate") {
  using CatchThemGame::Plate;
  t.Base<CatchThemGame::GameItem>();
  t.Field("freezeX", &Plate::freezeX);
  t.Field("freezeY", &Plate::freezeY);
  t.Field("freezeZ", &Plate::freezeZ);
  t.Field("radius", &Plate::radius);
}
