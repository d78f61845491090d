#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <unordered_set>

#include "src/games/DonutColorGame/DonutColorGame.h"

namespace DonutColorGame {

int DropTarget(int tapped, int origin, int countOnTapped) { return countOnTapped >= PEG_CAPACITY ? origin : tapped; }

bool IsCorrect(const std::vector<int>& colors) {
  return std::all_of(colors.begin(), colors.end(), [&](int c) { return c == colors.front(); });
}

bool Board::Apply(const Move& move) {
  const int count = PegCount();
  if (move.from < 0 || move.from >= count || move.to < 0 || move.to >= count) return false;
  std::vector<int>& from = pegs_[static_cast<size_t>(move.from)];
  if (from.empty()) return false;
  const int donut = from.back();
  from.pop_back();
  const int target = DropTarget(move.to, move.from, static_cast<int>(Peg(move.to).size()));
  pegs_[static_cast<size_t>(target)].push_back(donut);
  return true;
}

bool Board::IsWon(int totalColor) const {
  int filled = 0;
  for (const std::vector<int>& peg : pegs_) {
    if (!IsCorrect(peg)) return false;
    filled += peg.empty() ? 0 : 1;
  }
  return filled == totalColor;
}

bool Board::IsGathered(int index) const {
  const std::vector<int>& peg = Peg(index);
  if (peg.empty() || !IsCorrect(peg)) return false;
  for (int other = 0; other < PegCount(); ++other) {
    if (other == index) continue;
    const std::vector<int>& rest = Peg(other);
    if (std::find(rest.begin(), rest.end(), peg.front()) != rest.end()) return false;
  }
  return true;
}

int Board::GatheredCount() const {
  int gathered = 0;
  for (int i = 0; i < PegCount(); ++i) gathered += IsGathered(i) ? 1 : 0;
  return gathered;
}

namespace {

// The search's board: a peg is 12 bits, three a slot bottom first, each the
// colour renumbered densely from 1 (0: no donut), so a peg's count is the
// number of slots before the first 0. Up to MAX_SEARCH_PEGS pegs and
// MAX_SEARCH_COLORS colours fit the 128-bit key.
constexpr int BITS = 3;
constexpr uint16_t SLOT_MASK = (1u << BITS) - 1;
using Packed = std::array<uint16_t, MAX_SEARCH_PEGS>;

int CountOf(uint16_t peg) {
  int n = 0;
  while (n < PEG_CAPACITY && ((peg >> (BITS * n)) & SLOT_MASK) != 0) ++n;
  return n;
}

int TopOf(uint16_t peg, int count) { return (peg >> (BITS * (count - 1))) & SLOT_MASK; }

struct Key {
  uint64_t low = 0, high = 0;
  bool operator==(const Key&) const = default;
};

struct KeyHash {
  size_t operator()(const Key& k) const {
    uint64_t h = k.low * 0x9E3779B97F4A7C15ull ^ (k.high + 0x632BE59BD9B4E019ull + (k.low >> 29));
    h ^= h >> 31;
    return static_cast<size_t>(h * 0xBF58476D1CE4E5B9ull);
  }
};

// The colours within a peg as a pattern: each slot the place of its
// colour's first donut on the peg, plus one (0: no donut). It does not
// depend on which colours they are.
uint16_t PatternOf(uint16_t peg) {
  uint16_t pattern = 0;
  for (int i = 0; i < PEG_CAPACITY; ++i) {
    const int c = (peg >> (BITS * i)) & SLOT_MASK;
    if (c == 0) break;
    int first = 0;
    while (((peg >> (BITS * first)) & SLOT_MASK) != c) ++first;
    pattern |= static_cast<uint16_t>((first + 1) << (BITS * i));
  }
  return pattern;
}

// Pegs are interchangeable for the search, and so are colours: the key is
// the board with its pegs ordered by pattern, its colours renamed in the
// order they first appear then, and its pegs sorted again. Boards with one
// key are the same puzzle up to the order of pegs and the names of colours
// (some such boards still get two keys; the search only sees them twice).
Key Canonical(const Packed& pegs, int count) {
  std::array<uint32_t, MAX_SEARCH_PEGS> order{};
  for (int i = 0; i < count; ++i)
    order[static_cast<size_t>(i)] = static_cast<uint32_t>(PatternOf(pegs[static_cast<size_t>(i)])) << 16 | pegs[static_cast<size_t>(i)];
  std::sort(order.begin(), order.begin() + count);
  std::array<uint8_t, SLOT_MASK + 1> rename{};
  uint8_t next = 1;
  Packed renamed{};
  for (int i = 0; i < count; ++i) {
    const uint16_t peg = static_cast<uint16_t>(order[static_cast<size_t>(i)] & 0xFFFF);
    uint16_t out = 0;
    for (int k = 0; k < PEG_CAPACITY; ++k) {
      const int c = (peg >> (BITS * k)) & SLOT_MASK;
      if (c == 0) break;
      if (rename[static_cast<size_t>(c)] == 0) rename[static_cast<size_t>(c)] = next++;
      out |= static_cast<uint16_t>(rename[static_cast<size_t>(c)] << (BITS * k));
    }
    renamed[static_cast<size_t>(i)] = out;
  }
  std::sort(renamed.begin(), renamed.begin() + count);
  Key key;
  for (int i = 0; i < count; ++i) {
    const uint64_t peg = renamed[static_cast<size_t>(i)];
    const int bit = 12 * i;
    if (bit < 64) key.low |= peg << bit;
    if (bit + 12 > 64) key.high |= bit >= 64 ? peg << (bit - 64) : peg >> (64 - bit);
  }
  return key;
}

bool PackedWon(const Packed& pegs, int count, int totalColor) {
  int filled = 0;
  for (int p = 0; p < count; ++p) {
    const uint16_t peg = pegs[static_cast<size_t>(p)];
    const int n = CountOf(peg);
    for (int i = 1; i < n; ++i)
      if (((peg >> (BITS * i)) & SLOT_MASK) != (peg & SLOT_MASK)) return false;
    filled += n > 0 ? 1 : 0;
  }
  return filled == totalColor;
}

struct Node {
  Packed pegs;
  int parent;
  Move move;
};

std::map<int, int> DenseColors(const Board& board) {
  std::map<int, int> dense;
  for (const std::vector<int>& peg : board.Pegs())
    for (int c : peg) dense.emplace(c, 0);
  int next = 1;
  for (auto& [color, code] : dense) code = next++;
  return dense;
}

}  // namespace

std::optional<std::vector<Move>> FindWinningMoves(const Board& start, int totalColor, size_t maxBoards,
                                                  SearchCounts* counts) {
  SearchCounts local;
  SearchCounts& count = counts ? *counts : local;
  count = {};
  const std::map<int, int> dense = DenseColors(start);
  const int pegCount = start.PegCount();
  if (pegCount > MAX_SEARCH_PEGS || static_cast<int>(dense.size()) > MAX_SEARCH_COLORS) return std::nullopt;
  Packed first{};
  for (int p = 0; p < pegCount; ++p) {
    const std::vector<int>& peg = start.Peg(p);
    if (peg.size() > static_cast<size_t>(PEG_CAPACITY)) return std::nullopt;  // not a board the game can show
    for (size_t i = 0; i < peg.size(); ++i)
      first[static_cast<size_t>(p)] |= static_cast<uint16_t>(dense.at(peg[i]) << (BITS * static_cast<int>(i)));
  }

  std::vector<Node> nodes;
  std::unordered_set<Key, KeyHash> seen;
  nodes.push_back({first, -1, {}});
  seen.insert(Canonical(first, pegCount));
  count.boards = 1;
  for (size_t at = 0; at < nodes.size(); ++at) {
    const Packed pegs = nodes[at].pegs;
    if (PackedWon(pegs, pegCount, totalColor)) {
      std::vector<Move> moves;
      for (int n = static_cast<int>(at); nodes[static_cast<size_t>(n)].parent >= 0; n = nodes[static_cast<size_t>(n)].parent)
        moves.push_back(nodes[static_cast<size_t>(n)].move);
      std::reverse(moves.begin(), moves.end());
      return moves;
    }
    ++count.expanded;
    const long reachedBefore = count.boards;
    for (int from = 0; from < pegCount; ++from) {
      const int fromCount = CountOf(pegs[static_cast<size_t>(from)]);
      if (fromCount == 0) continue;
      const uint16_t donut = static_cast<uint16_t>(TopOf(pegs[static_cast<size_t>(from)], fromCount));
      for (int to = 0; to < pegCount; ++to) {
        const int toCount = CountOf(pegs[static_cast<size_t>(to)]);
        // Onto its own peg or a full one the donut comes back: no new board.
        if (DropTarget(to, from, toCount) == from) continue;
        ++count.moves;
        Packed child = pegs;
        child[static_cast<size_t>(from)] &= static_cast<uint16_t>(~(SLOT_MASK << (BITS * (fromCount - 1))));
        child[static_cast<size_t>(to)] |= static_cast<uint16_t>(donut << (BITS * toCount));
        if (!seen.insert(Canonical(child, pegCount)).second) continue;
        if (seen.size() > maxBoards) return std::nullopt;
        ++count.boards;
        nodes.push_back({child, static_cast<int>(at), {from, to}});
      }
    }
    if (count.boards == reachedBefore) ++count.deadEnds;
  }
  return std::nullopt;
}

}  // namespace DonutColorGame
