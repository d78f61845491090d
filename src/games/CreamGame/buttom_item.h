#pragma once
// A flavour button of the cream game. Include CreamGame.h, not this file.

#include "engine/animation/animation.h"
#include "engine/core/core.h"
#include "src/games/CreamGame/game_item.h"

namespace CreamGame {

// Pressed and held to pour its flavour. Its object carries a collider on the
// raycaster's layer and an EventTrigger wiring PointerDown to OnTouch and
// PointerUp and PointerExit to OnOut. The colour the game pours is the
// "_Color" of display's material, so a level recolours a flavour in one
// place. Its animator has the triggers "active" and "idle".
class ButtomItem : public GameItem {
 public:
  engine::Ref<engine::GameObject> display;  // the coloured cap
  int ButtonID = 0;                         // the flavour id
  engine::Ref<engine::Animator> _anim;      // (optional)

  // The press: only for a button in play while the game fills the cone.
  // Hands the game this flavour and its colour, "active" and a pour sound.
  void OnTouch();
  // The release or exit: the game stops pouring (whichever button was
  // held), "idle". Ignored while this button is not the one held.
  void OnOut();

  // The colour of display's material; white without one.
  engine::Color FlavourColor() const;

 private:
  void Fire(const char* trigger);
};

}  // namespace CreamGame
