#pragma once
// The connect game's board of candy ids and its path rule, shared by the
// game's IsCanMerge and the solver's search. Include ConnectGame.h, not
// this file.

#include <string>
#include <vector>

namespace ConnectGame {

// A cell: row 0 is the top row, column 0 the left column.
struct Cell {
  int row = 0;
  int column = 0;

  bool operator==(const Cell&) const = default;
};

// Candy ids by cell, row by row: 0 and up is a candy, any negative number an
// empty cell. Constant-time lookups.
class Board {
 public:
  static constexpr int EMPTY = -1;
  // A cell that blocks paths and matches nothing (a candy the tile cannot show).
  static constexpr int BLOCKED = 1 << 20;

  Board() = default;
  // A rows x columns board of empty cells (negative sizes count as 0).
  Board(int rows, int columns);
  // Rows of ids, top row first, all as long as the first ({{0, 1}, {1, 0}}).
  // A shorter row is padded with empty cells, a longer one cut.
  static Board FromRows(const std::vector<std::vector<int>>& rows);

  int Rows() const { return rows; }
  int Columns() const { return columns; }
  bool IsInside(int row, int column) const { return row >= 0 && row < rows && column >= 0 && column < columns; }
  bool IsInside(Cell cell) const { return IsInside(cell.row, cell.column); }
  // The id of a cell inside the board.
  int At(int row, int column) const { return cells[Index(row, column)]; }
  int At(Cell cell) const { return At(cell.row, cell.column); }
  void Set(int row, int column, int id) { cells[Index(row, column)] = id; }
  void Set(Cell cell, int id) { Set(cell.row, cell.column, id); }
  // Candies left on the board.
  int CandyCount() const;

  // One byte per cell (the id + 1, clamped to 0..255; ids up to 253 and
  // BLOCKED stay apart): equal boards of one size, equal keys.
  std::string Key() const;
  bool operator==(const Board&) const = default;

 private:
  size_t Index(int row, int column) const { return static_cast<size_t>(row * columns + column); }

  int rows = 0, columns = 0;
  std::vector<int> cells;
};

// The path of at most three straight segments (two turns) from `a` to `b`
// over passable cells: empty cells, cells outside the board, and the two
// ends themselves. Paths through a column are tried first, column 0 first
// (along a's row to the column, along the column to b's row, along b's row
// to b); then paths through a row, row 0 first, the same way round. Only
// columns and rows inside the board are tried, so no path runs around the
// outside. The first that works wins; its cells go into `path` (when given)
// in the game's order: the middle segment ascending, then a's end segment
// ascending, then b's, each cell once. Candy ids are not compared here.
// Costs O((rows + columns)^2) cell reads at worst.
bool FindPath(const Board& board, Cell a, Cell b, std::vector<Cell>* path = nullptr);

// Two different cells holding the same candy (not BLOCKED), joined by a path.
bool CanConnect(const Board& board, Cell a, Cell b);

}  // namespace ConnectGame
