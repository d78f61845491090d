#pragma once
// The solver's model of a sandwich level. Include SandwichGame.h, not this file.

#include <optional>
#include <string>
#include <vector>

namespace SandwichGame {

class Game;

// What decides a stack's fate: how many breads it holds and whether bread
// lies at its bottom and on its top. The fillings in between never matter.
struct Pile {
  bool present = false;
  int caps = 0;
  bool capBottom = false;
  bool capTop = false;

  bool operator==(const Pile&) const = default;
};

// A swipe: the stack at (row, column) flips onto (row + dRow, column +
// dColumn); exactly one of dRow, dColumn is -1 or +1. Rows run along the
// grid's z axis, columns along its x axis, as in the game.
struct Flip {
  int row = 0, column = 0;
  int dRow = 0, dColumn = 0;

  bool operator==(const Flip&) const = default;
};

enum class FlipResult {
  REFUSED,  // no stack to move, or nothing to land on: the board is unchanged
  PLAY_ON,
  WIN,      // one stack left, bread at both ends
  LOSE,     // two breads in a stack while others remain, a stack cut off, or a last stack not closed
};

// The grid of piles, with the game's rules for a flip.
class Board {
 public:
  Board() = default;
  Board(int rows, int columns);
  // The level as it stands now. Costs a walk over the grid and its slices.
  static Board FromGame(const Game& game);
  // One-slice stacks from rows of text: 'B' is bread, '.' an empty cell,
  // any other character a filling ({"B.C", "BHB"}). Rows may differ in
  // length; the board is as wide as the longest.
  static Board Parse(const std::vector<std::string>& text);

  int Rows() const { return rows; }
  int Columns() const { return columns; }
  bool IsInside(int row, int column) const { return row >= 0 && row < rows && column >= 0 && column < columns; }
  // The pile in a cell inside the board.
  Pile At(int row, int column) const { return Decode(Code(Index(row, column))); }
  void Set(int row, int column, const Pile& pile);
  int StackCount() const;

  // Plays one flip by the game's rules. A refused flip changes nothing; the
  // board after a lost or won flip is what the game shows then. Costs a
  // pass over the grid.
  FlipResult Apply(const Flip& flip);

  // Half a byte per cell: equal boards, equal keys (short enough for the
  // string's own storage up to 30 cells, so copies cost no allocation).
  const std::string& Key() const { return cells; }
  bool operator==(const Board&) const = default;

 private:
  size_t Index(int row, int column) const { return static_cast<size_t>(row * columns + column); }
  int Code(size_t index) const { return (static_cast<unsigned char>(cells[index / 2]) >> (index % 2 * 4)) & 15; }
  bool Present(int row, int column) const { return IsInside(row, column) && Code(Index(row, column)) != 0; }
  bool HasNeighbour(int row, int column) const;
  static int Encode(const Pile& pile);
  static Pile Decode(int code);

  int rows = 0, columns = 0;
  int stacks = 0;
  std::string cells;  // Encode of each pile, two cells a byte, row by row; 0 is an empty cell
};

// What a search met before its first win: the measure of how hard a level
// is to think through (the level generator rates by it).
struct SearchCounts {
  long boards = 0;       // distinct boards reached, the start included
  long expanded = 0;     // boards whose flips were tried
  long safeFlips = 0;    // flips over the expanded boards that neither lose nor are refused
  long losingFlips = 0;  // flips that lose at once
  long deadEnds = 0;     // expanded boards from which no flip goes on (all lose, or every bread is buried)
};

// Searches breadth-first over the boards reachable by flips that neither
// lose nor are refused, and returns the flips of the first win found (every
// win takes one flip fewer than the stacks on the board); nullopt when no
// sequence wins. Boards where a bread has left the bottom of its stack are
// not searched further: that bread can no longer end at either end of the
// last stack. `counts`, when given, is filled in. Costs one Apply per flip
// tried and a key per board seen.
std::optional<std::vector<Flip>> FindWinningFlips(const Board& start, SearchCounts* counts = nullptr);

}  // namespace SandwichGame
