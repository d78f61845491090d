#include "level_order.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>

namespace configpack {

namespace {

struct Level {
  std::string game;
  std::string name;
};

// k of the gaps, spread evenly over them in order (k <= gaps.size()).
std::vector<size_t> Spread(const std::vector<size_t>& gaps, size_t k) {
  std::vector<size_t> chosen;
  for (size_t j = 0; j < k; ++j) chosen.push_back(gaps[(2 * j + 1) * gaps.size() / (2 * k)]);
  return chosen;
}

using GameLevels = std::map<std::string, std::vector<std::pair<long, std::string>>>;

// One group of levels (the hand-made or the generated ones) in play order.
std::vector<std::string> Interleave(GameLevels& perGame) {
  // The games with most levels are laid first; each further game's levels go
  // into distinct gaps of the list so far, first the gaps between two levels
  // of one game, spread evenly. Levels put into distinct gaps never meet, and
  // each one put between two of a kind parts them, so the list ends with the
  // fewest neighbours of one game the counts allow.
  std::vector<std::pair<std::string, std::vector<std::pair<long, std::string>>*>> games;
  for (auto& [game, levels] : perGame) {
    std::sort(levels.begin(), levels.end());
    games.emplace_back(game, &levels);
  }
  std::stable_sort(games.begin(), games.end(),
                   [](const auto& a, const auto& b) { return a.second->size() > b.second->size(); });

  std::vector<Level> order;
  for (const auto& [game, levels] : games) {
    if (order.empty()) {
      for (const auto& level : *levels) order.push_back({game, level.second});
      continue;
    }
    // No game has more levels than the list so far, so there are gaps enough.
    // Gap i is before order[i]; gap order.size() is the end.
    std::vector<size_t> between, other;
    for (size_t i = 0; i <= order.size(); ++i) {
      const bool parts = i > 0 && i < order.size() && order[i - 1].game == order[i].game;
      (parts ? between : other).push_back(i);
    }
    const size_t k = levels->size();
    std::vector<size_t> chosen = Spread(between, std::min(k, between.size()));
    if (k > between.size()) {
      std::vector<size_t> more = Spread(other, k - between.size());
      chosen.insert(chosen.end(), more.begin(), more.end());
    }
    std::sort(chosen.begin(), chosen.end());
    std::vector<Level> next;
    next.reserve(order.size() + k);
    size_t placed = 0;
    for (size_t i = 0; i <= order.size(); ++i) {
      if (placed < chosen.size() && chosen[placed] == i) next.push_back({game, (*levels)[placed++].second});
      if (i < order.size()) next.push_back(order[i]);
    }
    order = std::move(next);
  }
  std::vector<std::string> names;
  names.reserve(order.size());
  for (const Level& level : order) names.push_back(level.name);
  return names;
}

}  // namespace

std::vector<std::string> InterleaveLevels(const std::vector<std::string>& sceneNames) {
  static const std::regex LEVEL(R"(([A-Za-z][A-Za-z0-9]*)_([1-9][0-9]*))");
  static const std::regex GENERATED(R"(([A-Za-z][A-Za-z0-9]*)_Gen([0-9]{2,}))");
  GameLevels handMade, generated;
  for (const std::string& name : sceneNames) {
    std::smatch match;
    if (std::regex_match(name, match, LEVEL))
      handMade[match[1]].emplace_back(std::stol(match[2]), name);
    else if (std::regex_match(name, match, GENERATED))
      generated[match[1]].emplace_back(std::stol(match[2]), name);
  }
  // Generated levels come after every hand-made one: the hand-made ones
  // teach each game, the generated ones are more of what was learnt.
  std::vector<std::string> names = Interleave(handMade);
  std::vector<std::string> more = Interleave(generated);
  names.insert(names.end(), more.begin(), more.end());
  return names;
}

std::vector<std::string> ShippedLevelOrder(const std::string& scenesFolder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(scenesFolder, ec))
    if (entry.is_regular_file() && entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
  return InterleaveLevels(names);
}

}  // namespace configpack
