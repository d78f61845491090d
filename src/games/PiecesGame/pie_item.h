#pragma once
// A pie piece of the pieces game. Include PiecesGame.h, not this file.

#include "engine/animation/animation.h"
#include "engine/core/core.h"
#include "src/games/PiecesGame/game_item.h"

namespace PiecesGame {

// One wedge of the pie: on the tray it sits in slot currentPos; while it
// hangs at the drop point its highlight is on. Its animator has the
// triggers "waiting", "drop", "correct" and "wrong".
class PieItem : public GameItem {
 public:
  engine::Ref<engine::GameObject> objFakeLight;  // the highlight while it hangs (optional)
  engine::Ref<engine::Animator> _anim;           // (optional)
  int currentPos = 0;                            // tray slot 0..11
  bool canOver = true;                           // a clash on landing does not lose the level

  // Highlight on, "waiting".
  void OnWaiting();
  // "drop" and a soft thud.
  void OnDrop();
  // "correct", a chime and a heavy haptic pulse.
  void OnCorrect();
  // "wrong", a hard knock and a heavy haptic pulse.
  void OnWrong();

 private:
  void Fire(const char* trigger);
};

}  // namespace PiecesGame
