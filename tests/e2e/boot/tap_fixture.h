#pragma once
// A tiny mini-game for the whole-game tests: the first tap anywhere ends the
// level with the next outcome of a script the test sets (a win when the
// script is empty). It keeps what the game view called on it.

#include <deque>
#include <vector>

#include "src/games/framework/framework.h"

namespace TapFixture {

class GameItem;

class Game : public BaseGame::Game<Game, GameItem> {
 public:
  // Outcomes of the coming taps, true for a win; shared by every level.
  static std::deque<bool>& Script();
  // The isRefresh of every BeginGame, in order, over all levels.
  static std::vector<bool>& Begins();

  void BeginGame(bool isRefresh) override;
  void UpdateGame(float dt) override;
};

class GameItem : public BaseGame::GameItem<Game, GameItem> {};

}  // namespace TapFixture
