/*
 * Moves the camera with the character in x and z, using the offset measured once in Start.
 */
#include "src/games/SnackGame/SnackGame.h"

namespace SnackGame {

void AgentCamera::Start() {
  // Replaces a registered offset; without an agent that value stays and LateUpdate does nothing.
  if (MovingPlayer* player = agent.Get()) offset = GetTransform()->GetLocalPosition() - player->GetPosition();
}

void AgentCamera::LateUpdate() {
  MovingPlayer* player = agent.Get();
  if (!player) return;
  const engine::Vector3 at = player->GetPosition();
  GetTransform()->SetLocalPosition({at.x + offset.x, offset.y, at.z + offset.z});
}

}  // namespace SnackGame

DW_REGISTER_COMPONENT(SnackGame::AgentCamera, "SnackGame.AgentCamera") {
  t.Field("agent", &SnackGame::AgentCamera::agent);
  t.Field("offset", &SnackGame::AgentCamera::offset);
}
