#include <algorithm>
#include <string_view>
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

// The search's board: one byte per slot, PEG_CAPACITY + 1 bytes a peg (the
// count, then the colours bottom first, unused slots 0), colours renumbered
// densely from 1 so any colour id fits a byte.
constexpr size_t SLOT = PEG_CAPACITY + 1;

std::string Pack(const std::vector<std::vector<int>>& pegs, const std::map<int, int>& dense) {
  std::string packed(pegs.size() * SLOT, '\0');
  for (size_t p = 0; p < pegs.size(); ++p) {
    packed[p * SLOT] = static_cast<char>(pegs[p].size());
    for (size_t i = 0; i < pegs[p].size(); ++i) packed[p * SLOT + 1 + i] = static_cast<char>(dense.at(pegs[p][i]));
  }
  return packed;
}

// Pegs are interchangeable for the search: the key lists them sorted.
std::string Canonical(const std::string& packed, std::vector<std::string_view>& scratch) {
  scratch.clear();
  for (size_t p = 0; p < packed.size(); p += SLOT) scratch.emplace_back(packed.data() + p, SLOT);
  std::sort(scratch.begin(), scratch.end());
  std::string key;
  key.reserve(packed.size());
  for (std::string_view peg : scratch) key.append(peg);
  return key;
}

bool PackedWon(const std::string& packed, int totalColor) {
  int filled = 0;
  for (size_t p = 0; p < packed.size(); p += SLOT) {
    const int n = packed[p];
    for (int i = 1; i < n; ++i)
      if (packed[p + 1 + static_cast<size_t>(i)] != packed[p + 1]) return false;
    filled += n > 0 ? 1 : 0;
  }
  return filled == totalColor;
}

struct Node {
  std::string packed;
  int parent;
  Move move;
};

}  // namespace

std::string Board::CanonicalKey() const {
  std::map<int, int> dense;
  for (const std::vector<int>& peg : pegs_)
    for (int c : peg) dense.emplace(c, 0);
  int next = 1;
  for (auto& [color, code] : dense) code = next++;
  std::vector<std::string_view> scratch;
  return Canonical(Pack(pegs_, dense), scratch);
}

std::optional<std::vector<Move>> FindWinningMoves(const Board& start, int totalColor, size_t maxBoards) {
  std::map<int, int> dense;
  for (const std::vector<int>& peg : start.Pegs())
    for (int c : peg) dense.emplace(c, 0);
  if (dense.size() > 250) return std::nullopt;  // colours must fit a byte
  for (const std::vector<int>& peg : start.Pegs())
    if (peg.size() > static_cast<size_t>(PEG_CAPACITY)) return std::nullopt;  // not a board the game can show
  int next = 1;
  for (auto& [color, code] : dense) code = next++;

  const int pegs = start.PegCount();
  std::vector<Node> nodes;
  std::unordered_set<std::string> seen;
  std::vector<std::string_view> scratch;
  nodes.push_back({Pack(start.Pegs(), dense), -1, {}});
  seen.insert(Canonical(nodes.front().packed, scratch));
  for (size_t at = 0; at < nodes.size(); ++at) {
    if (PackedWon(nodes[at].packed, totalColor)) {
      std::vector<Move> moves;
      for (int n = static_cast<int>(at); nodes[static_cast<size_t>(n)].parent >= 0; n = nodes[static_cast<size_t>(n)].parent)
        moves.push_back(nodes[static_cast<size_t>(n)].move);
      std::reverse(moves.begin(), moves.end());
      return moves;
    }
    for (int from = 0; from < pegs; ++from) {
      const size_t f = static_cast<size_t>(from) * SLOT;
      const int fromCount = nodes[at].packed[f];
      if (fromCount == 0) continue;
      for (int to = 0; to < pegs; ++to) {
        const size_t t = static_cast<size_t>(to) * SLOT;
        const int toCount = nodes[at].packed[t];
        // Onto its own peg or a full one the donut comes back: no new board.
        if (DropTarget(to, from, toCount) == from) continue;
        std::string child = nodes[at].packed;
        const char donut = child[f + static_cast<size_t>(fromCount)];
        child[f + static_cast<size_t>(fromCount)] = 0;
        child[f] = static_cast<char>(fromCount - 1);
        child[t + 1 + static_cast<size_t>(toCount)] = donut;
        child[t] = static_cast<char>(toCount + 1);
        if (!seen.insert(Canonical(child, scratch)).second) continue;
        if (seen.size() > maxBoards) return std::nullopt;
        nodes.push_back({std::move(child), static_cast<int>(at), {from, to}});
      }
    }
  }
  return std::nullopt;
}

}  // namespace DonutColorGame
