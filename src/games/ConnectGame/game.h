#pragma once
// The connect game and its item base. Include ConnectGame.h, not this file.

#include <vector>

#include "engine/core/core.h"
#include "src/audio/audio.h"
#include "src/core/events/events.h"
#include "src/games/ConnectGame/board.h"
#include "src/games/framework/framework.h"

namespace ConnectGame {

class GameItem;
class BoardItem;

// One row of the board description: a candy id per column, negative for an
// empty cell.
struct LineData {
  std::vector<int> Items;
  static void Fields(engine::RecordFields<LineData>& f);
};

// A tile-matching puzzle: two taps on tiles of the same candy that a path
// of at most two turns over empty cells joins clear both and score one. The
// level is won when the score reaches CompleteScore (normally the number of
// pairs); there is no loss and no timer.
//
// At creation the board is built from listLine under tfBoad, one copy of
// tileTemplate per cell, centred on tfBoad with row 0 at the top, and each
// tile is registered with the game. The game registers its own tiles, so
// autoAddSceneItems defaults to false here.
class Game : public BaseGame::Game<Game, GameItem> {
 public:
  // Distance between tile centres, tfBoad units.
  static constexpr float detalBox = 1.6f;

  // ---- content ----
  engine::Ref<engine::Transform> tfBoad;           // parent of the tiles
  engine::AssetRef<IntEvent> ScoreEvent;           // raised with 1 per cleared pair
  engine::AssetRef<engine::Prefab> tileTemplate;   // a tile: holds a BoardItem
  std::vector<LineData> listLine;                  // rows, top row first
  // The tray under the tiles (optional): its local x and y scale are set to
  // the board's extent plus trayMargin on every side, z is left alone.
  engine::Ref<engine::Transform> tfTray;
  float trayMargin = 0.45f;
  // Sounds, by id: a tile selected, a pair cleared (one drawn from
  // sfxMatch..sfxMatchLast), a tap that joins nothing, the level won.
  SoundIDs sfxSelect = SoundIDs::SFX_POP_BUBBLE_1;
  SoundIDs sfxMatch = SoundIDs::SFX_COLLECT_ITEM_1;
  SoundIDs sfxMatchLast = SoundIDs::SFX_COLLECT_ITEM_4;
  SoundIDs sfxMismatch = SoundIDs::SFX_UI_BACK;
  SoundIDs sfxWin = SoundIDs::SFX_COMPLETED_THUMP;

  // Display only: (rows, columns) once the board is built.
  engine::Vector2 boardSize{5, 5};

  Game() { autoAddSceneItems = false; }

  // The framework's creation step, then the board.
  void Awake() override;

  // The selection logic, called by a tile's OnClickMe. The first tap selects
  // a tile; tapping it again deselects it; a second tile is tested with
  // IsCanMerge: on success both are cleared, a heavy haptic pulse is asked
  // for, the score goes up by one, the game is won once it reaches
  // CompleteScore, and only then ScoreEvent is raised with 1; on failure both
  // go back to idle. Taps while the game is not running are ignored.
  void OnClick(BoardItem* board);

  // Whether a and b hold the same candy and a path joins them (FindPath on
  // boardNumber, with a and b as the ends). On success lineAnim holds the
  // path's tiles and each shows its path effect. Costs one FindPath.
  bool IsCanMerge(BoardItem* a, BoardItem* b);

  // Empties a tile: OnSetEmpty, and its cell of boardNumber becomes -1.
  void OnClear(BoardItem* tile);

  // ---- what the level shows (solver, tests); constant time ----
  int Rows() const { return rows; }
  int Columns() const { return colms; }
  // The tile of a cell; null outside the board.
  BoardItem* GetBoardItem(int row, int column) const;
  BoardItem* GetBoardItem(Cell cell) const { return GetBoardItem(cell.row, cell.column); }
  // Candy ids by cell as the rules see them.
  const Board& GetBoardNumber() const { return boardNumber; }
  BoardItem* GetCurrentBoard() const { return _currentBoard.Get(); }
  BoardItem* GetTargetBoard() const { return _targetBoard.Get(); }
  // The tiles of the last path found, in the order they were collected.
  const std::vector<engine::Ref<BoardItem>>& GetLineAnim() const { return lineAnim; }
  int GetScore() const { return _score; }

 private:
  // Builds boardItems and boardNumber from listLine (see the class comment).
  void BuildBoard();
  // One log line for a description that cannot be won as it stands.
  void CheckBoard() const;
  void PlaySound(SoundIDs id) const;
  void PlayMatchSound() const;

  std::vector<engine::Ref<BoardItem>> boardItems;  // rows x colms, row-major
  Board boardNumber;
  int rows = 0, colms = 0;
  engine::Ref<BoardItem> _currentBoard;
  engine::Ref<BoardItem> _targetBoard;
  std::vector<engine::Ref<BoardItem>> lineAnim;
};

// The item base of the connect game; adds nothing.
class GameItem : public BaseGame::GameItem<Game, GameItem> {};

}  // namespace ConnectGame
