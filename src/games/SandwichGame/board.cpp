/*
 * Models a level as a compact grid of piles and searches it for a winning series of flips.
 * FromGame or Parse fills a Board, Apply plays one flip and judges the outcome, and
 * FindWinningFlips tries flips on copies, breadth first. The packed cells double as the key by
 * which the search recognises a board it has met, so whatever affects the outcome of a flip has to
 * be part of Encode.
 */
#include <algorithm>
#include <deque>
#include <unordered_map>

#include "src/games/SandwichGame/SandwichGame.h"

namespace SandwichGame {

namespace {
// Row and column are placeholders here: the search fills them in on its own copy, and the
// neighbour tests read just the two deltas.
constexpr Flip DIRECTIONS[] = {{0, 0, 1, 0}, {0, 0, -1, 0}, {0, 0, 0, 1}, {0, 0, 0, -1}};
}  // namespace

// Two cells share a byte, rounded up, so 3 by 3 cells take 5 bytes. The sizes are declared before
// cells and are therefore already clamped when its length is computed.
Board::Board(int rows_, int columns_)
    : rows(std::max(rows_, 0)), columns(std::max(columns_, 0)), cells(static_cast<size_t>(rows * columns + 1) / 2, '\0') {}

// Packs a pile into four bits, with 0 kept for an empty cell. A lone bread is 1 + 4 + 2 + 1 = 8
// and a lone filling 1; the largest code is 12, so it fits.
int Board::Encode(const Pile& pile) {
  if (!pile.present) return 0;
  // Breads count up to two: the rules only ask whether a stack has two.
  return 1 + std::clamp(pile.caps, 0, 2) * 4 + (pile.capBottom ? 2 : 0) + (pile.capTop ? 1 : 0);
}

// Undoes Encode: 8 becomes 7, whose upper part gives one bread and whose low two bits give bread
// at both ends. A pile with more than two breads comes back with two.
Pile Board::Decode(int code) {
  if (code == 0) return {};
  return {true, (code - 1) / 4, ((code - 1) & 2) != 0, ((code - 1) & 1) != 0};
}

// The cell must lie inside the board, as the index is not checked. Odd indices use the upper half
// of the byte, so index 3 is the upper half of byte 1, and the other half is kept.
void Board::Set(int row, int column, const Pile& pile) {
  const size_t index = Index(row, column);
  const int shift = static_cast<int>(index % 2 * 4);
  const int old = Code(index), code = Encode(pile);
  // Adds 1 when an empty cell is filled, subtracts 1 when a stack is removed and changes nothing
  // on a replacement, so the count never needs a walk over the grid.
  stacks += (code != 0) - (old != 0);
  auto& byte = reinterpret_cast<unsigned char&>(cells[index / 2]);
  byte = static_cast<unsigned char>((byte & ~(15 << shift)) | (code << shift));
}

Board Board::FromGame(const Game& game) {
  Board board(game.Rows(), game.Columns());
  for (int row = 0; row < board.rows; ++row)
    for (int column = 0; column < board.columns; ++column) {
      const Stack* stack = game.GetStack(row, column);
      if (!stack) continue;
      // A stack whose slices are all gone still occupies its cell, as a pile without bread.
      Pile pile{true, 0, false, false};
      std::vector<const Slice*> live;
      for (const engine::Ref<Slice>& s : stack->slices)
        if (const Slice* slice = s.Get()) live.push_back(slice);
      if (!live.empty()) {
        pile.caps = static_cast<int>(std::count_if(live.begin(), live.end(), [](const Slice* s) { return s->isCap; }));
        pile.capBottom = live.front()->isCap;
        pile.capTop = live.back()->isCap;
      }
      board.Set(row, column, pile);
    }
  return board;
}

Board Board::Parse(const std::vector<std::string>& text) {
  size_t width = 0;
  for (const std::string& line : text) width = std::max(width, line.size());
  Board board(static_cast<int>(text.size()), static_cast<int>(width));
  for (int row = 0; row < board.rows; ++row)
    for (int column = 0; column < static_cast<int>(text[static_cast<size_t>(row)].size()); ++column) {
      const char c = text[static_cast<size_t>(row)][static_cast<size_t>(column)];
      if (c == '.') continue;
      const bool bread = c == 'B';
      board.Set(row, column, {true, bread ? 1 : 0, bread, bread});
    }
  return board;
}

int Board::StackCount() const { return stacks; }

bool Board::HasNeighbour(int row, int column) const {
  for (const Flip& d : DIRECTIONS)
    if (Present(row + d.dRow, column + d.dColumn)) return true;
  return false;
}

FlipResult Board::Apply(const Flip& flip) {
  const int toRow = flip.row + flip.dRow, toColumn = flip.column + flip.dColumn;
  if (!Present(flip.row, flip.column) || !Present(toRow, toColumn)) return FlipResult::REFUSED;
  // Both piles are copied before either cell is written, since Set overwrites them.
  const Pile moving = At(flip.row, flip.column);
  const Pile target = At(toRow, toColumn);

  // The moving stack lands upside down: its bottom slice ends on top.
  const Pile merged{true, target.caps + moving.caps, target.capBottom, moving.capBottom};
  Set(toRow, toColumn, merged);
  Set(flip.row, flip.column, {});
  // Tested before the bread count, because the winning stack itself holds two breads and would
  // otherwise be judged a loss.
  if (StackCount() == 1) return merged.capBottom && merged.capTop ? FlipResult::WIN : FlipResult::LOSE;
  if (merged.caps >= 2) return FlipResult::LOSE;
  // Only the merged stack and the neighbours of the emptied cell can have
  // lost their last neighbour.
  if (!HasNeighbour(toRow, toColumn)) return FlipResult::LOSE;
  for (const Flip& d : DIRECTIONS) {
    const int row = flip.row + d.dRow, column = flip.column + d.dColumn;
    if (Present(row, column) && !HasNeighbour(row, column)) return FlipResult::LOSE;
  }
  return FlipResult::PLAY_ON;
}

// Each seen board remembers the board it came from and the flip that led to it, which is enough to
// rebuild the route. A start with a single stack has no flip to try and gives nullopt, even if
// that stack is already closed.
std::optional<std::vector<Flip>> FindWinningFlips(const Board& start, SearchCounts* counts) {
  SearchCounts local;
  SearchCounts& count = counts ? *counts : local;
  count = {};
  count.boards = 1;
  struct Seen {
    std::string parent;
    Flip flip;
  };
  std::unordered_map<std::string, Seen> seen;
  seen.reserve(4096);
  const std::string startKey = start.Key();
  seen.emplace(startKey, Seen{});
  std::deque<Board> frontier{start};

  const auto pathTo = [&](std::string key, const Flip& last) {
    // Collects the flips from the win back to the start, then reverses them into playing order.
    std::vector<Flip> flips{last};
    while (key != startKey) {
      const Seen& step = seen.at(key);
      flips.push_back(step.flip);
      key = step.parent;
    }
    std::reverse(flips.begin(), flips.end());
    return flips;
  };

  while (!frontier.empty()) {
    const Board board = std::move(frontier.front());
    frontier.pop_front();
    const std::string& key = board.Key();
    ++count.expanded;
    long goesOn = 0;
    for (int row = 0; row < board.Rows(); ++row)
      for (int column = 0; column < board.Columns(); ++column) {
        if (!board.At(row, column).present) continue;
        for (Flip flip : DIRECTIONS) {
          flip.row = row, flip.column = column;
          const int toRow = row + flip.dRow, toColumn = column + flip.dColumn;
          // At does no bounds check, so IsInside has to come first.
          if (!board.IsInside(toRow, toColumn) || !board.At(toRow, toColumn).present) continue;
          Board next = board;
          const FlipResult result = next.Apply(flip);
          if (result == FlipResult::WIN) return pathTo(key, flip);
          if (result == FlipResult::LOSE) ++count.losingFlips;
          if (result != FlipResult::PLAY_ON) continue;
          ++count.safeFlips;
          // A bread off the bottom of its stack never gets back there, and
          // both breads must end at the ends of the last stack: a dead end.
          const Pile merged = next.At(toRow, toColumn);
          // Testing the merged stack is enough, as the flip leaves the other stacks unchanged.
          // Such a flip is still counted in safeFlips but not in goesOn.
          if (merged.caps > 0 && !merged.capBottom) continue;
          ++goesOn;
          // A board reached again keeps its first parent and is not queued twice.
          if (!seen.try_emplace(next.Key(), Seen{key, flip}).second) continue;
          ++count.boards;
          frontier.push_back(std::move(next));
        }
      }
    if (goesOn == 0) ++count.deadEnds;
  }
  return std::nullopt;
}

}  // namespace SandwichGame
