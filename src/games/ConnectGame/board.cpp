/*
 * Stores candy ids in one row-major array and answers whether two cells can be joined. FindPath
 * slides a middle segment over the board's columns and then its rows, tests it and the two end
 * segments with ColumnClear and RowClear, and writes out cells only once all three are clear.
 * CanConnect puts the candy checks in front of that search. No result is cached, so an answer
 * holds only until the next Set.
 */
#include <algorithm>

#include "src/games/ConnectGame/ConnectGame.h"

namespace ConnectGame {

namespace {

// The two ends count as passable although they hold candies; otherwise no segment that starts on a
// tile could be clear.
bool Passable(const Board& board, int row, int column, Cell a, Cell b) {
  if (!board.IsInside(row, column)) return true;
  const Cell cell{row, column};
  return board.At(row, column) < 0 || cell == a || cell == b;
}

// Every cell of row `row` from column `from` to column `to`, ends included.
bool RowClear(const Board& board, int row, int from, int to, Cell a, Cell b) {
  for (int column = std::min(from, to); column <= std::max(from, to); ++column)
    if (!Passable(board, row, column, a, b)) return false;
  return true;
}

bool ColumnClear(const Board& board, int column, int from, int to, Cell a, Cell b) {
  for (int row = std::min(from, to); row <= std::max(from, to); ++row)
    if (!Passable(board, row, column, a, b)) return false;
  return true;
}

// Segments share their corner cells, so a cell already in the path is skipped and keeps its first
// position.
void AddOnce(std::vector<Cell>& path, Cell cell) {
  if (std::find(path.begin(), path.end(), cell) == path.end()) path.push_back(cell);
}

void AddRow(std::vector<Cell>& path, int row, int from, int to) {
  for (int column = std::min(from, to); column <= std::max(from, to); ++column) AddOnce(path, {row, column});
}

void AddColumn(std::vector<Cell>& path, int column, int from, int to) {
  for (int row = std::min(from, to); row <= std::max(from, to); ++row) AddOnce(path, {row, column});
}

}  // namespace

// The array is sized from the clamped members, not the arguments, which works because rows and
// columns are declared ahead of cells.
Board::Board(int rows_, int columns_)
    : rows(std::max(rows_, 0)), columns(std::max(columns_, 0)), cells(static_cast<size_t>(rows * columns), EMPTY) {}

Board Board::FromRows(const std::vector<std::vector<int>>& lines) {
  Board board(static_cast<int>(lines.size()), lines.empty() ? 0 : static_cast<int>(lines.front().size()));
  for (int row = 0; row < board.rows; ++row) {
    const std::vector<int>& line = lines[static_cast<size_t>(row)];
    for (int column = 0; column < board.columns && column < static_cast<int>(line.size()); ++column)
      board.Set(row, column, line[static_cast<size_t>(column)]);
  }
  return board;
}

int Board::CandyCount() const {
  return static_cast<int>(std::count_if(cells.begin(), cells.end(), [](int id) { return id >= 0; }));
}

std::string Board::Key() const {
  std::string key(cells.size(), '\0');
  for (size_t i = 0; i < cells.size(); ++i) key[i] = static_cast<char>(std::clamp(cells[i] + 1, 0, 255));
  return key;
}

bool FindPath(const Board& board, Cell a, Cell b, std::vector<Cell>* path) {
  const int r1 = a.row, c1 = a.column, r2 = b.row, c2 = b.column;
  for (int c = 0; c < board.Columns(); ++c) {
    if (!ColumnClear(board, c, r1, r2, a, b) || !RowClear(board, r1, c1, c, a, b) || !RowClear(board, r2, c2, c, a, b))
      continue;
    if (path) {
      path->clear();
      AddColumn(*path, c, r1, r2);
      AddRow(*path, r1, c1, c);
      AddRow(*path, r2, c2, c);
    }
    return true;
  }
  // Reached when no column works. In {{0, 1, 0}, {-1, -1, -1}} the 1 blocks the two 0s in row 0
  // and in every column attempt; r = 1 is clear, giving (1,0), (1,1), (1,2), then (0,0) and (0,2).
  for (int r = 0; r < board.Rows(); ++r) {
    if (!RowClear(board, r, c1, c2, a, b) || !ColumnClear(board, c1, r1, r, a, b) || !ColumnClear(board, c2, r2, r, a, b))
      continue;
    if (path) {
      path->clear();
      AddRow(*path, r, c1, c2);
      AddColumn(*path, c1, r1, r);
      AddColumn(*path, c2, r2, r);
    }
    return true;
  }
  return false;
}

bool CanConnect(const Board& board, Cell a, Cell b) {
  if (a == b || !board.IsInside(a) || !board.IsInside(b)) return false;
  const int id = board.At(a);
  return id >= 0 && id != Board::BLOCKED && id == board.At(b) && FindPath(board, a, b);
}

}  // namespace ConnectGame
