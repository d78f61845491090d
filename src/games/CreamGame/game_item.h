#pragma once
// The item base of the cream game. Include CreamGame.h, not this file.

#include "src/games/framework/framework.h"

namespace CreamGame {

class Game;

// Adds nothing to the framework's item; buttons, slots and dollops derive
// from it.
class GameItem : public BaseGame::GameItem<Game, GameItem> {};

}  // namespace CreamGame
