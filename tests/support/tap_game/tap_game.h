#pragma once
// The one tiny mini-game of the tests that need a game to host: a tap ends
// the level. The tap's outcome is the next entry of Script() when the test
// set one, else a win on the left half of the screen and a loss on the right.
// It records every begin and end the framework or the game view gives it;
// its probe items log every framework call; its solver taps the winning
// half through injected pointer input.
//
// Level scenes host it with LevelScene(); a test folder lists
// tests_support_tap_game in its DEPS to have its components registered.

#include <deque>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "src/games/framework/framework.h"

namespace TapGame {

class GameItem;

class Game : public BaseGame::Game<Game, GameItem> {
 public:
  struct Call {
    std::string what;  // "Begin" or "End"
    std::string level;
    bool isRefresh = false;
  };
  // Every BeginGame and EndGame in order, over all games.
  static std::vector<Call>& Calls();
  // Outcomes of the coming taps, true for a win, shared by every game.
  static std::deque<bool>& Script();
  // Empties Calls, Script and the probe log.
  static void ResetRecords();

  int taps = 0;
  int colorId = 0;

  void BeginGame(bool isRefresh) override;
  void EndGame(bool isRefresh) override;
  int GetColorID() override { return colorId; }
  // Wired to pointer-down: a ScreenSurface on the game's object forwards it,
  // or content wires it (EventTrigger). Ignored once the game has ended.
  void OnPointerDown(engine::BaseEventData* data);
  // The name of the scene the game's object lives in.
  std::string Level() const;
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

// A full-screen touch surface without physics, behind the UI: it puts its
// own object under every pointer and hands a press to the Game on that
// object, if there is one.
class ScreenSurface : public engine::BaseRaycaster, public engine::IPointerDownHandler {
 public:
  void Raycast(engine::PointerEventData& eventData, std::vector<engine::RaycastResult>& results) override;
  int SortOrderPriority() const override { return 0; }
  void OnPointerDown(engine::PointerEventData& eventData) override;
};

// The scene of a tap level: one object with the game and a screen surface.
// mode is "NORMAL", "SCORE" or "PROGRESS".
std::string LevelScene(const std::string& mode = "NORMAL", int completeScore = 0, int colorId = 0);

}  // namespace TapGame
