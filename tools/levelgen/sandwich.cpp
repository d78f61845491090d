// Sandwich levels: stacks of one slice on a grid of up to four by four, two
// of them bread, in a connected shape that fills its bounding box's rows and
// columns (the game centres the grid on that box). The size grows with the
// target; which cells hold bread decides how many opening flips are traps.

#include <algorithm>
#include <cmath>
#include <set>

#include "src/games/SandwichGame/SandwichGame.h"
#include "tools/levelgen/levelgen.h"

namespace levelgen {

namespace {

using Json = nlohmann::ordered_json;

constexpr int MAX_SIDE = 4;
const std::vector<std::string> FILLINGS = {"Cheese", "Ham", "Lettuce", "Tomato"};

struct Cell {
  int row = 0, column = 0;
  auto operator<=>(const Cell&) const = default;
};

bool Connected(const std::set<Cell>& cells) {
  if (cells.empty()) return false;
  std::set<Cell> reached{*cells.begin()};
  std::vector<Cell> open{*cells.begin()};
  while (!open.empty()) {
    const Cell c = open.back();
    open.pop_back();
    for (const Cell d : {Cell{1, 0}, Cell{-1, 0}, Cell{0, 1}, Cell{0, -1}}) {
      const Cell n{c.row + d.row, c.column + d.column};
      if (cells.count(n) && reached.insert(n).second) open.push_back(n);
    }
  }
  return reached.size() == cells.size();
}

bool FillsBox(const std::set<Cell>& cells, int rows, int columns) {
  std::vector<bool> row(static_cast<size_t>(rows)), column(static_cast<size_t>(columns));
  for (const Cell& c : cells) row[static_cast<size_t>(c.row)] = column[static_cast<size_t>(c.column)] = true;
  return std::all_of(row.begin(), row.end(), [](bool b) { return b; }) &&
         std::all_of(column.begin(), column.end(), [](bool b) { return b; });
}

double Round3(double v) { return std::round(v * 1000) / 1000; }

class SandwichGenerator : public Generator {
 public:
  std::string Game() const override { return "Sandwich"; }

  std::optional<Candidate> Generate(Stream& stream, double target) const override {
    // From four stacks (three flips) to a full board of fourteen.
    const int stacks = std::clamp(static_cast<int>(std::lround(4 + target * 10)) + stream.Range(-1, 1), 3, 14);
    // The boxes that hold that many cells without going hollow.
    std::vector<std::pair<int, int>> boxes;
    for (int rows = 1; rows <= MAX_SIDE; ++rows)
      for (int columns = 1; columns <= MAX_SIDE; ++columns)
        if (rows * columns >= stacks && rows * columns <= stacks + std::max(2, stacks / 3) && rows + columns > 2)
          boxes.emplace_back(rows, columns);
    if (boxes.empty()) return std::nullopt;
    const auto [rows, columns] = stream.Pick(boxes);

    std::set<Cell> cells;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) cells.insert({r, c});
    std::vector<Cell> order(cells.begin(), cells.end());
    stream.Shuffle(order);
    for (const Cell& c : order) {
      if (static_cast<int>(cells.size()) == stacks) break;
      cells.erase(c);
      if (!Connected(cells) || !FillsBox(cells, rows, columns)) cells.insert(c);
    }
    if (static_cast<int>(cells.size()) != stacks) return std::nullopt;

    std::vector<Cell> listed(cells.begin(), cells.end());
    // The hand-made levels list the far row first: it drops first.
    std::sort(listed.begin(), listed.end(), [](const Cell& a, const Cell& b) {
      return a.row != b.row ? a.row > b.row : a.column < b.column;
    });
    std::vector<std::string> slices(listed.size());
    for (std::string& s : slices) s = stream.Pick(FILLINGS);
    std::vector<size_t> places(listed.size());
    for (size_t i = 0; i < places.size(); ++i) places[i] = i;
    stream.Shuffle(places);
    slices[places[0]] = slices[places[1]] = "Bread";

    Candidate candidate;
    candidate.layout = std::to_string(rows) + "x" + std::to_string(columns);
    Json plates = Json::array(), starting = Json::array();
    for (const Cell& c : cells) {
      const double x = c.column - (columns - 1) / 2.0, z = c.row - (rows - 1) / 2.0;
      plates.push_back({{"prefab", "SandwichGame/Plate"},
                        {"name", "Plate " + std::to_string(c.row) + " " + std::to_string(c.column)},
                        {"position", {Round3(x), -0.004, Round3(z)}}});
    }
    for (size_t i = 0; i < listed.size(); ++i) {
      starting.push_back({{"x", listed[i].row}, {"y", listed[i].column}, {"slice", "SandwichGame/Slices/" + slices[i]}});
      // The fillings never change how a level plays: only cells and breads key it.
      candidate.layout += " " + std::to_string(listed[i].row) + std::to_string(listed[i].column) +
                          (slices[i] == "Bread" ? "B" : "");
    }

    Json overrides = Json::array();
    if (rows >= MAX_SIDE || columns >= MAX_SIDE) {
      // The wide boards' camera of the hand-made levels: higher and further back.
      overrides.push_back({{"object", "Main Camera"}, {"position", {0.0, 9.311, -7.253}}});
      overrides.push_back({{"object", "Main Camera/Confetti"}, {"position", {0, -1.2, 9.856}}});
    }
    overrides.push_back({{"object", "Board"}, {"children", plates}});
    overrides.push_back({{"object", "Board/Top"}, {"scale", {columns + 0.5, 0.12, rows + 0.5}}});
    overrides.push_back({{"object", "Board/Handle"}, {"position", {0, -0.07, -(rows + 1) / 2.0}}});
    overrides.push_back(
        {{"object", "Game"}, {"component", "SandwichGame.Game"}, {"fields", {{"startingData", starting}}}});
    candidate.scene["objects"] =
        Json::array({{{"prefab", "SandwichGame/Stage"}, {"name", "Stage"}, {"overrides", overrides}}});
    return candidate;
  }

  Rating Rate(const Candidate& candidate) const override {
    Rating rating;
    InScratchWorld(candidate.scene.dump(), "Sandwich_Gen", [&rating](BaseGame::BaseGame* base) {
      const auto* game = dynamic_cast<const SandwichGame::Game*>(base);
      if (!game) return;
      SandwichGame::SearchCounts counts;
      const std::optional<std::vector<SandwichGame::Flip>> flips =
          SandwichGame::FindWinningFlips(SandwichGame::Board::FromGame(*game), &counts);
      if (!flips) return;
      rating.won = true;
      rating.moves = static_cast<int>(flips->size());
      const double branching = counts.expanded ? static_cast<double>(counts.safeFlips) / counts.expanded : 0;
      const double losing = counts.expanded ? static_cast<double>(counts.losingFlips) / counts.expanded : 0;
      rating.counts = {{"boards", counts.boards},
                       {"branchingPer100", std::lround(branching * 100)},
                       {"deadEnds", counts.deadEnds},
                       {"losingFlips", counts.losingFlips}};
      // Each flip is a decision, so the flips set the level's place; among
      // levels of as many flips, boards that end with no way on and flips
      // that lose at once (what a player must see coming) order them.
      const double traps = 1.5 * std::log2(1.0 + counts.deadEnds) + 2.0 * losing;
      rating.score = rating.moves + std::min(0.999, traps / (1.0 + traps));
    });
    return rating;
  }
};

}  // namespace

DW_REGISTER_LEVEL_GENERATOR(SandwichGenerator);

}  // namespace levelgen
