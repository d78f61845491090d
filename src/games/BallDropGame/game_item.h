#pragma once
// The item base of the ball-drop game. Include BallDropGame.h, not this file.

#include "src/games/framework/framework.h"

namespace BallDropGame {

class Game;

// Adds nothing to the framework's item; balls and score labels derive from it.
class GameItem : public BaseGame::GameItem<Game, GameItem> {};

}  // namespace BallDropGame
