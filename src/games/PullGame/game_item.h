#pragma once
// The item base of the pull game. Include PullGame.h, not this file.

#include "src/games/framework/framework.h"

namespace PullGame {

class Game;

// Adds nothing to the framework's item; boxes, candies, sticks and bombs
// derive from it.
class GameItem : public BaseGame::GameItem<Game, GameItem> {};

}  // namespace PullGame
