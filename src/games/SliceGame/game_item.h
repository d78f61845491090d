#pragma once
// The item base of the slice game. Include SliceGame.h, not this file.

#include "src/games/framework/framework.h"

namespace SliceGame {

class Game;

// Adds nothing to the framework's item; the knife, the foods and the end of
// the belt derive from it.
class GameItem : public BaseGame::GameItem<Game, GameItem> {};

}  // namespace SliceGame
