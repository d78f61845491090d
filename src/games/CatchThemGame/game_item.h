#pragma once
// The item base of the catch-them game. Include CatchThemGame.h, not this file.

#include "src/games/framework/framework.h"

namespace CatchThemGame {

class Game;

// Adds nothing to the framework's item; the stack items and the plate derive from it.
class GameItem : public BaseGame::GameItem<Game, GameItem> {};

}  // namespace CatchThemGame
