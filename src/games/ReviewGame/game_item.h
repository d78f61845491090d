#pragma once
// The item base of the review game. Include ReviewGame.h, not this file.

#include "src/games/framework/framework.h"

namespace ReviewGame {

class Game;

// Adds nothing to the framework's item; the thrown item derives from it.
class GameItem : public BaseGame::GameItem<Game, GameItem> {};

}  // namespace ReviewGame
