#pragma once
// The gauge's item. Include PunchFruitGame.h, not this file.

#include "src/games/PunchFruitGame/game.h"

namespace PunchFruitGame {

// Lives on the gauge's object, beside its animator, whose two animation
// events open and close the perfect window. Both do nothing until the item
// is registered with a game.
class TimeItem : public GameItem {
 public:
  void OnPerfectOn();   // the game's isPerfect = true
  void OnPerfectOff();  // the game's isPerfect = false
};

}  // namespace PunchFruitGame
