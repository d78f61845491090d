#pragma once
// The item base of the popcorn game. Include PopCornGame.h, not this file.

#include "src/games/framework/framework.h"

namespace PopCornGame {

class Game;

// Adds nothing to the framework's item; lines and pieces derive from it.
class GameItem : public BaseGame::GameItem<Game, GameItem> {};

}  // namespace PopCornGame
