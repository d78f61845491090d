/*
 * Builds the tile board from listLine and runs the two-tap matching game on it. Each cell is kept
 * twice, as a tile in boardItems for what is seen and as an id in boardNumber for the path rule,
 * both indexed by row * colms + column. OnClick remembers the first tile, tests the second with
 * IsCanMerge, and on success OnClear updates tile and id before the score is counted. Awake builds
 * the board before CheckBoard reads it, and CheckBoard only logs, so a doubtful level still
 * starts.
 */
#include <map>
#include <string>

#include "platform/log/log.h"
#include "src/core/utils/utils.h"
#include "src/games/ConnectGame/ConnectGame.h"

namespace ConnectGame {

void LineData::Fields(engine::RecordFields<LineData>& f) { f.Field("Items", &LineData::Items); }

void Game::Awake() {
  GameBase::Awake();
  BuildBoard();
  CheckBoard();
}

void Game::BuildBoard() {
  const std::string& name = GetGameObject()->GetName();
  rows = static_cast<int>(listLine.size());
  colms = rows > 0 ? static_cast<int>(listLine.front().Items.size()) : 0;
  boardSize = {static_cast<float>(rows), static_cast<float>(colms)};
  // Tiles, ids and selection are reset before the early returns below, so a level that cannot be
  // built still answers lookups with empty cells and null tiles.
  boardItems.assign(static_cast<size_t>(rows * colms), nullptr);
  boardNumber = Board(rows, colms);
  _currentBoard = _targetBoard = nullptr;
  lineAnim.clear();

  engine::Transform* parent = tfBoad.Get();
  if (!parent) {
    platform::log::Warning("ConnectGame: " + name + " has no tfBoad; the tiles go under the game");
    parent = GetTransform();
  }
  Utils::RemoveAllChildren(parent, false);
  if (engine::Transform* tray = tfTray.Get()) {
    const engine::Vector3 scale = tray->GetLocalScale();
    // Five columns give 1.6 * 5 + 2 * 0.45 = 8.9 in x with the default margin.
    tray->SetLocalScale({detalBox * static_cast<float>(colms) + 2 * trayMargin,
                         detalBox * static_cast<float>(rows) + 2 * trayMargin, scale.z});
  }
  if (rows == 0 || colms == 0) {
    platform::log::Warning("ConnectGame: " + name + " has an empty listLine; the level cannot be played");
    return;
  }
  const engine::Prefab* tile = tileTemplate.Get();
  if (!tile) {
    platform::log::Warning("ConnectGame: " + name + " has no tile template; the level cannot be played");
    return;
  }

  bool warnedTile = false;
  for (int r = 0; r < rows; ++r) {
    const std::vector<int>& items = listLine[static_cast<size_t>(r)].Items;
    if (static_cast<int>(items.size()) != colms)
      platform::log::Warning("ConnectGame: " + name + ": listLine row " + std::to_string(r) + " has " +
                             std::to_string(items.size()) + " cells, not " + std::to_string(colms) +
                             "; missing cells are empty, extra ones ignored");
    for (int c = 0; c < colms; ++c) {
      const int id = c < static_cast<int>(items.size()) ? items[static_cast<size_t>(c)] : Board::EMPTY;
      // Centres the grid on the parent: with 5 columns, column 0 lies at 1.6 * (0 - 2) = -3.2 and
      // column 4 at 3.2. y falls as the row grows, which puts row 0 on top.
      const engine::Vector3 at(detalBox * (static_cast<float>(c) - static_cast<float>(colms - 1) / 2),
                               detalBox * (static_cast<float>(rows - 1) / 2 - static_cast<float>(r)), 0);
      engine::GameObject* made = engine::Instantiate(tile, parent);
      // A skipped cell keeps the EMPTY id and null tile set above, so paths may cross it.
      if (!made) continue;
      made->GetTransform()->SetLocalPosition(at);
      auto* item = made->GetComponent<BoardItem>();
      if (!item) {
        if (!warnedTile)
          platform::log::Warning("ConnectGame: " + name + ": the tile template " + tile->GetPath() +
                                 " has no ConnectGame.BoardItem");
        warnedTile = true;
        continue;
      }
      item->OnSetInfo(id, r * colms + c, r, c);
      AddObject(item);
      // The listed id is stored even when the tile has no picture for it and reports candy -1;
      // CheckBoard looks for just this difference.
      boardNumber.Set(r, c, id);
      boardItems[static_cast<size_t>(r * colms + c)] = item;
    }
  }
}

void Game::CheckBoard() const {
  const std::string& name = GetGameObject()->GetName();
  std::map<int, int> counts;
  int shown = 0;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < colms; ++c) {
      const BoardItem* item = GetBoardItem(r, c);
      if (boardNumber.At(r, c) < 0) continue;
      if (!item || item->GetCandyID() < 0) {
        platform::log::Warning("ConnectGame: " + name + ": candy " + std::to_string(boardNumber.At(r, c)) + " at row " +
                               std::to_string(r) + ", column " + std::to_string(c) +
                               " has no picture; the cell shows empty but blocks paths");
        continue;
      }
      ++counts[item->GetCandyID()];
      ++shown;
    }
  for (const auto& [id, count] : counts)
    if (count % 2 != 0)
      platform::log::Warning("ConnectGame: " + name + ": candy " + std::to_string(id) + " appears " +
                             std::to_string(count) + " times; one of them can never be matched");
  // Integer halving: 7 shown tiles count as 3 pairs, so a CompleteScore of 4 is reported.
  if (CompleteScore <= 0 || CompleteScore > shown / 2)
    platform::log::Warning("ConnectGame: " + name + ": CompleteScore " + std::to_string(CompleteScore) +
                           " does not fit a board of " + std::to_string(shown / 2) + " pairs");
}

BoardItem* Game::GetBoardItem(int row, int column) const {
  if (!boardNumber.IsInside(row, column)) return nullptr;
  return boardItems[static_cast<size_t>(row * colms + column)].Get();
}

void Game::OnClick(BoardItem* board) {
  if (!board || !IsRunning()) return;
  _targetBoard = board;
  BoardItem* current = _currentBoard.Get();
  if (!current) {
    _currentBoard = board;
    board->OnActive(true);
    PlaySound(sfxSelect);
    return;
  }
  if (current == board) {
    board->OnActive(false);
    _currentBoard = nullptr;
    return;
  }
  // The test has to come before the clearing, because OnClear changes both of its inputs: the
  // tile's candy and the cell in boardNumber.
  if (IsCanMerge(current, board)) {
    OnClear(current);
    OnClear(board);
    HapticFeedback::Generate(UIFeedbackType::ImpactHeavy);
    PlayMatchSound();
    _score += 1;
    if (_score >= CompleteScore) {
      SetWin();
      PlaySound(sfxWin);
    }
    // Raised after SetWin, so a listener to the winning pair finds the win already declared.
    if (IntEvent* channel = ScoreEvent.Get()) channel->Raise(1);
  } else {
    current->OnActive(false);
    board->OnActive(false);
    current->OnShake();
    board->OnShake();
    PlaySound(sfxMismatch);
  }
  // Both outcomes end the selection, so after a failed match the next tap starts a new pair and
  // does not reuse the second tile.
  _currentBoard = nullptr;
  _targetBoard = nullptr;
}

// Different candies return before lineAnim is touched; after that it is emptied first, so a failed
// path search leaves no old tiles in it. FindPath gives cells, and those without a tile are passed
// over.
bool Game::IsCanMerge(BoardItem* a, BoardItem* b) {
  if (!a || !b || a->GetCandyID() != b->GetCandyID()) return false;
  lineAnim.clear();
  std::vector<Cell> path;
  if (!FindPath(boardNumber, {a->GetX(), a->GetY()}, {b->GetX(), b->GetY()}, &path)) return false;
  for (const Cell& cell : path)
    if (BoardItem* item = GetBoardItem(cell)) lineAnim.emplace_back(item);
  for (const engine::Ref<BoardItem>& item : lineAnim)
    if (BoardItem* tile = item.Get()) tile->ShowLineConnect();
  return true;
}

void Game::OnClear(BoardItem* tile) {
  if (!tile) return;
  tile->OnSetEmpty();
  const int row = tile->GetX(), column = tile->GetY();
  // From here the cell is open to the next path, although its tile is still shrinking.
  if (boardNumber.IsInside(row, column) && boardNumber.At(row, column) >= 0) boardNumber.Set(row, column, Board::EMPTY);
}

void Game::PlayMatchSound() const {
  SoundSystem* sounds = SoundSystem::Instance();
  if (!sounds || sfxMatch == SoundIDs::EMPTY) return;
  // The range is used only when sfxMatchLast lies above sfxMatch; an equal or lower value plays
  // sfxMatch alone.
  if (sfxMatchLast > sfxMatch) sounds->PlayRandomSFX(sfxMatch, sfxMatchLast);
  else sounds->PlaySFX(sfxMatch);
}

void Game::PlaySound(SoundIDs id) const {
  if (id == SoundIDs::EMPTY) return;
  if (SoundSystem* sounds = SoundSystem::Instance()) sounds->PlaySFX(id);
}

}  // namespace ConnectGame

DW_REGISTER_COMPONENT(ConnectGame::Game, "ConnectGame.Game") {
  BaseGame::DescribeGame(t);
  t.Field("tfBoad", &ConnectGame::Game::tfBoad);
  t.Field("ScoreEvent", &ConnectGame::Game::ScoreEvent);
  t.Field("tileTemplate", &ConnectGame::Game::tileTemplate);
  t.Field("listLine", &ConnectGame::Game::listLine);
  t.Field("tfTray", &ConnectGame::Game::tfTray);
  t.Field("trayMargin", &ConnectGame::Game::trayMargin);
  t.Field("sfxSelect", &ConnectGame::Game::sfxSelect);
  t.Field("sfxMatch", &ConnectGame::Game::sfxMatch);
  t.Field("sfxMatchLast", &ConnectGame::Game::sfxMatchLast);
  t.Field("sfxMismatch", &ConnectGame::Game::sfxMismatch);
  t.Field("sfxWin", &ConnectGame::Game::sfxWin);
  t.Field("boardSize", &ConnectGame::Game::boardSize);
}
