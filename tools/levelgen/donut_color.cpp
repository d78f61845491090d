// Donut-colour levels: three to five pegs in one of the hand-made levels'
// arrangements (a row, a zigzag, an arc), two to five colours of two to four
// donuts each dealt over them, with room left to move. More colours, fuller
// pegs and fewer spare pegs come with the target.

#include <algorithm>
#include <cmath>

#include "src/games/DonutColorGame/DonutColorGame.h"
#include "tools/levelgen/levelgen.h"

namespace levelgen {

namespace {

using Json = nlohmann::ordered_json;

const std::vector<std::string> COLOURS = {"Blueberry", "Chocolate", "Lemon", "Mint", "Strawberry"};
// Boards the rating's search may reach: the largest levels here stay far
// below it, so a candidate it gives up on is one no player should get.
constexpr size_t MAX_BOARDS = 50'000;

double Round2(double v) { return std::round(v * 100) / 100; }

// Peg positions (x, z) of an arrangement; pegs stand 3.4 wide, so
// neighbours keep at least 3.7 apart, and five pegs need a stagger to fit
// the view.
std::vector<std::pair<double, double>> Arrange(int pegs, int style, Stream& stream) {
  std::vector<std::pair<double, double>> at;
  const double half = (pegs - 1) / 2.0;
  switch (style) {
    case 0: {  // a straight row, as wide as four pegs at most
      const double gap = pegs <= 4 ? 3.7 : 3.0;
      const double depth = pegs <= 4 ? 0 : 1.8;  // five in a row stagger to keep apart
      for (int i = 0; i < pegs; ++i) at.emplace_back((i - half) * gap, pegs <= 4 ? 0 : (i % 2 ? depth : -depth / 2));
      break;
    }
    case 1: {  // a zigzag, front and back in turn
      const double gap = pegs <= 4 ? 3.7 : 3.0;
      const double depth = 1.8 + stream.Range(0, 4) * 0.2;
      for (int i = 0; i < pegs; ++i) at.emplace_back((i - half) * gap, i % 2 ? depth : -depth / 2);
      break;
    }
    default: {  // an arc bowed away from the camera, or towards it (four pegs at most)
      const double gap = 3.7;
      const double bow = (stream.Chance(0.5) ? 1 : -1) * (2.2 + stream.Range(0, 5) * 0.2);
      for (int i = 0; i < pegs; ++i) {
        const double u = half > 0 ? (i - half) / half : 0;
        at.emplace_back((i - half) * gap, bow * (1 - u * u) - bow / 2);
      }
      break;
    }
  }
  for (auto& [x, z] : at) x = Round2(x), z = Round2(z);
  return at;
}

class DonutColorGenerator : public Generator {
 public:
  std::string Game() const override { return "DonutColor"; }

  std::optional<Candidate> Generate(Stream& stream, double target) const override {
    const int colours = std::clamp(static_cast<int>(std::lround(2 + target * 3)) + stream.Range(-1, 0), 2, 5);
    const int spare = colours >= 5 ? 0 : colours >= 4 ? stream.Range(0, 1) : stream.Range(1, 2) - (target > 0.6);
    const int pegs = std::clamp(colours + std::max(spare, 0), 3, 5);
    // Fuller colours with the target; at least two free slots to move in.
    std::vector<int> counts(static_cast<size_t>(colours));
    for (int& n : counts) n = std::clamp(2 + static_cast<int>(std::lround(target * 2)) + stream.Range(-1, 0), 2, 4);
    auto total = [&counts] {
      int t = 0;
      for (int n : counts) t += n;
      return t;
    };
    while (total() > 4 * pegs - 2) {
      auto most = std::max_element(counts.begin(), counts.end());
      if (*most <= 2) return std::nullopt;
      --*most;
    }

    std::vector<std::string> names = COLOURS;
    stream.Shuffle(names);
    names.resize(static_cast<size_t>(colours));
    std::vector<int> donuts;
    for (int c = 0; c < colours; ++c) donuts.insert(donuts.end(), static_cast<size_t>(counts[static_cast<size_t>(c)]), c);
    stream.Shuffle(donuts);
    std::vector<std::vector<int>> stacks(static_cast<size_t>(pegs));
    for (int d : donuts) {
      std::vector<size_t> room;
      for (size_t p = 0; p < stacks.size(); ++p)
        if (stacks[p].size() < static_cast<size_t>(DonutColorGame::PEG_CAPACITY)) room.push_back(p);
      stacks[stream.Pick(room)].push_back(d);
    }
    if (DonutColorGame::Board(stacks).IsWon(colours)) return std::nullopt;

    // An arc of five would crowd its middle pegs together.
    const int style = stream.Range(0, pegs <= 4 ? 2 : 1);
    const auto at = Arrange(pegs, style, stream);
    Candidate candidate;
    candidate.layout = std::to_string(style);
    Json objects = Json::array();
    Json bobs = Json::array();
    for (int p = 0; p < pegs; ++p) bobs.push_back("Peg " + std::to_string(p));
    objects.push_back({{"prefab", "DonutColorGame/Stage"},
                       {"name", "Stage"},
                       {"overrides", Json::array({{{"object", "Game"},
                                                   {"component", "DonutColorGame.Game"},
                                                   {"fields", {{"totalColor", colours},
                                                               {"CompleteScore", colours},
                                                               {"_bobItem", bobs}}}}})}});
    for (int p = 0; p < pegs; ++p) {
      const std::vector<int>& stack = stacks[static_cast<size_t>(p)];
      Json overrides = Json::array({{{"object", ""}, {"component", "DonutColorGame.BobItem"}, {"fields", {{"BobID", p}}}}});
      if (!stack.empty()) {
        // The peg lists its donuts top first: the last child lies at the bottom.
        Json children = Json::array();
        for (auto d = stack.rbegin(); d != stack.rend(); ++d)
          children.push_back({{"prefab", "DonutColorGame/Donuts/" + names[static_cast<size_t>(*d)]}});
        overrides.push_back({{"object", "Donuts"}, {"children", children}});
      }
      objects.push_back({{"prefab", "DonutColorGame/Peg"},
                         {"name", "Peg " + std::to_string(p)},
                         {"position", {at[static_cast<size_t>(p)].first, 0, at[static_cast<size_t>(p)].second}},
                         {"overrides", overrides}});
      candidate.layout += " ";
      for (int d : stack) candidate.layout += static_cast<char>('a' + d);
    }
    candidate.scene["objects"] = objects;
    return candidate;
  }

  Rating Rate(const Candidate& candidate) const override {
    Rating rating;
    InScratchWorld(candidate.scene.dump(), "DonutColor_Gen", [&rating](BaseGame::BaseGame* base) {
      const auto* game = dynamic_cast<const DonutColorGame::Game*>(base);
      if (!game) return;
      DonutColorGame::SearchCounts counts;
      const std::optional<std::vector<DonutColorGame::Move>> moves =
          DonutColorGame::FindWinningMoves(game->GetBoard(), game->totalColor, MAX_BOARDS, &counts);
      if (!moves || moves->empty()) return;
      rating.won = true;
      rating.moves = static_cast<int>(moves->size());
      const double branching = counts.expanded ? static_cast<double>(counts.moves) / counts.expanded : 0;
      rating.counts = {{"boards", counts.boards},
                       {"branchingPer100", std::lround(branching * 100)},
                       {"deadEnds", counts.deadEnds}};
      // The shortest line is what the player must find, so its length sets
      // the level's place; among levels of as many moves, the boards around
      // it (the room to get lost in) order them.
      const double room = 0.5 * std::log2(static_cast<double>(counts.boards)) + std::log2(1.0 + counts.deadEnds);
      rating.score = rating.moves + std::min(0.999, room / (1.0 + room));
    });
    return rating;
  }
};

}  // namespace

DW_REGISTER_LEVEL_GENERATOR(DonutColorGenerator);

}  // namespace levelgen
