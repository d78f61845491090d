#pragma once
// The item base of the snack game. Include SnackGame.h, not this file.

#include "src/games/framework/framework.h"

namespace SnackGame {

class Game;

// Adds nothing to the framework's item; DropItem derives from it.
class GameItem : public BaseGame::GameItem<Game, GameItem> {};

}  // namespace SnackGame
