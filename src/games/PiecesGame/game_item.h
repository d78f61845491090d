#pragma once
// The item base of the pieces game. Include PiecesGame.h, not this file.

#include "src/games/framework/framework.h"

namespace PiecesGame {

class Game;

// Adds nothing to the framework's item; the pie piece derives from it.
class GameItem : public BaseGame::GameItem<Game, GameItem> {};

}  // namespace PiecesGame
