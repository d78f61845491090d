#pragma once
// The snack game's follow camera. Include SnackGame.h, not this file.

#include "engine/core/core.h"

namespace SnackGame {

class MovingPlayer;

// Keeps its object at a fixed offset from the character across the field;
// its height never changes. The offset is taken when the game begins.
class AgentCamera : public engine::Component {
 public:
  engine::Ref<MovingPlayer> agent;
  engine::Vector3 offset{0, 0, 0};

  void Start() override;
  void LateUpdate() override;
};

}  // namespace SnackGame
