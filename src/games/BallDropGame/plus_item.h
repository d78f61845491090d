#pragma once
// The floating score label of the ball-drop game. Include BallDropGame.h,
// not this file.

#include "engine/core/core.h"
#include "engine/render/render.h"
#include "src/games/BallDropGame/game_item.h"

namespace BallDropGame {

// A "+N" text shown where a fusion scored; it drifts up while it lives (the
// game destroys it after a second).
class PlusItem : public GameItem {
 public:
  static constexpr float RISE = 0.8f;       // world units over RISE_TIME
  static constexpr float RISE_TIME = 1.0f;  // seconds

  engine::Ref<engine::TextMesh> lNumber;

  // The text becomes "+" and the number in decimal (7 gives "+7").
  void OnSetNumber(int score);

  void Start() override;
};

}  // namespace BallDropGame
