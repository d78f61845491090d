#pragma once
// The rules of the donut-colour game as plain data: pegs of coloured donuts,
// where a dropped donut lands, when a peg counts as correct and when the
// level is won, and the breadth-first search the solver plays from. The game
// asks the same functions, so what the solver plans is what the game does.
// Include DonutColorGame.h, not this file.

#include <optional>
#include <string>
#include <vector>

namespace DonutColorGame {

// Donuts a peg holds at most.
inline constexpr int PEG_CAPACITY = 4;
// The largest boards the search takes.
inline constexpr int MAX_SEARCH_PEGS = 10;
inline constexpr int MAX_SEARCH_COLORS = 7;

// The peg a lifted donut lands on when the player taps peg `tapped`, holding
// `countOnTapped` donuts, after lifting it from peg `origin`: the tapped peg,
// unless it is full, when the donut goes back where it came from. Colour
// plays no part.
int DropTarget(int tapped, int origin, int countOnTapped);

// Every donut on the peg shares one colour; an empty peg is correct.
bool IsCorrect(const std::vector<int>& colors);

// A move: the top donut of peg `from` lifted and dropped by tapping peg `to`.
struct Move {
  int from = 0;
  int to = 0;
  bool operator==(const Move&) const = default;
};

// The pegs of a level, each a stack of colour ids, bottom first.
class Board {
 public:
  Board() = default;
  explicit Board(std::vector<std::vector<int>> pegs) : pegs_(std::move(pegs)) {}

  int PegCount() const { return static_cast<int>(pegs_.size()); }
  const std::vector<int>& Peg(int index) const { return pegs_[static_cast<size_t>(index)]; }
  const std::vector<std::vector<int>>& Pegs() const { return pegs_; }

  // Plays a lift from `from` and a tap on `to` by the game's rules: false
  // (and nothing changes) when `from` is empty or either index is not a peg.
  // A tap on a full peg or on the donut's own peg puts it back in place.
  bool Apply(const Move& move);

  // Every peg correct and exactly `totalColor` pegs holding donuts.
  bool IsWon(int totalColor) const;
  // The peg holds donuts of one colour, and every donut of that colour on
  // the board (what the score counts).
  bool IsGathered(int index) const;
  int GatheredCount() const;

  bool operator==(const Board&) const = default;

 private:
  std::vector<std::vector<int>> pegs_;
};

// What a search met before its first win: the measure of how hard a level
// is to think through (the level generator rates by it).
struct SearchCounts {
  long boards = 0;    // distinct boards reached (up to peg order and colour names), the start included
  long expanded = 0;  // boards whose moves were tried
  long moves = 0;     // moves tried that change the board, over the expanded boards
  long deadEnds = 0;  // expanded boards whose every move leads back to a board already reached
};

// Searches breadth-first over the boards reachable by moves that change the
// board, taking boards that differ only in the order of their pegs or the
// names of their colours as one, and returns a shortest sequence that wins with `totalColor` colours
// (empty when the start is won already); nullopt when no sequence wins, when
// more than `maxBoards` distinct boards were seen first, or for a board of
// more than MAX_SEARCH_PEGS pegs or MAX_SEARCH_COLORS colours. `counts`,
// when given, is filled in. Costs a sort of the pegs and a hash-set probe
// per board tried, and 24 bytes per board kept.
std::optional<std::vector<Move>> FindWinningMoves(const Board& start, int totalColor, size_t maxBoards = 2'000'000,
                                                  SearchCounts* counts = nullptr);

}  // namespace DonutColorGame
