/*
 * Turns each tap seen by UpdateGame into a win or loss taken from Script, while BeginGame records
 * its flag in Begins; both lists outlive a single level.
 */
#include "tap_fixture.h"

#include "engine/input/input.h"

namespace TapFixture {

std::deque<bool>& Game::Script() {
  static std::deque<bool> script;
  return script;
}

std::vector<bool>& Game::Begins() {
  static std::vector<bool> begins;
  return begins;
}

void Game::BeginGame(bool isRefresh) {
  Begins().push_back(isRefresh);
  GameBase::BeginGame(isRefresh);
}

void Game::UpdateGame(float dt) {
  GameBase::UpdateGame(dt);
  if (!engine::Input::GetMouseButtonDown(0)) return;
  // The outcome is read before it is removed: {false, true} gives a loss, then a win, then wins.
  bool win = Script().empty() || Script().front();
  if (!Script().empty()) Script().pop_front();
  if (win) SetWin();
  else SetLose();
}

}  // namespace TapFixture

DW_REGISTER_COMPONENT(TapFixture::Game, "TapFixture.Game") { BaseGame::DescribeGame(t); }
DW_REGISTER_COMPONENT(TapFixture::GameItem, "TapFixture.GameItem") { BaseGame::DescribeGameItem(t); }
