#pragma once
// The item base of the fruit-forecast game. Include FruitForecastGame.h, not this file.

#include "src/games/framework/framework.h"

namespace FruitForcecastGame {

class Game;

// Adds nothing to the framework's item; the falling items derive from it.
class GameItem : public BaseGame::GameItem<Game, GameItem> {};

}  // namespace FruitForcecastGame
