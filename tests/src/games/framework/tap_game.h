#pragma once
// A tiny mini-game for the framework's tests: one tap ends the level, a tap
// on the left half of the screen wins and one on the right half loses. Its
// items log what the framework calls on them. Its solver taps the winning
// half through injected pointer input.

#include <string>
#include <vector>

#include "engine/input/input.h"
#include "src/games/framework/framework.h"

namespace TapGame {

class GameItem;

class Game : public BaseGame::Game<Game, GameItem> {
 public:
  int taps = 0;

  // Wired to the pointer-down event of a full-screen surface.
  void OnPointerDown(engine::BaseEventData* data);
  int GetColorID() override { return 3; }

  // What the tests read of the framework's protected state.
  int GetScore() const { return _score; }
};

class GameItem : public BaseGame::GameItem<Game, GameItem> {};

// Logs "label:Call" into Log() for every framework call, with the time step
// for updates ("label:End" once its game was cleared, "label:End owned"
// before); optionally deletes itself or adds a new item while updating.
class ProbeItem : public GameItem {
 public:
  std::string label = "item";
  bool deleteOnUpdate = false;
  std::string spawnOnUpdate;  // label of an item to add during the next update

  static std::vector<std::string>& Log();

  void BeginGame() override;
  void EndGame() override;
  void UpdateGame(float dt) override;
  void FixedUpdateGame(float dt) override;
  void LateUpdateGame(float dt) override;

  // Exposes the protected item-side result calls.
  void Win() { SetWin(); }
  void Lose() { SetLose(); }
};

ProbeItem* MakeProbe(const std::string& label, engine::Transform* parent = nullptr);

class Solver : public BaseGame::SolverFor<Game> {
 protected:
  engine::Routine Play(Game& game) override;
};

// Hits its own object wherever the pointer is: a full-screen touch surface
// without physics.
class ScreenSurface : public engine::BaseRaycaster {
 public:
  void Raycast(engine::PointerEventData& eventData, std::vector<engine::RaycastResult>& results) override;
  int SortOrderPriority() const override { return 0; }
};

}  // namespace TapGame
