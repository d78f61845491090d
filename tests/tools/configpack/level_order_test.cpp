/*
 * Checks the level order at three depths. Hand-written lists pin the exact output of
 * InterleaveLevels, and longer lists are judged only by how many neighbours share a game, which
 * Repeats counts and FewestRepeats bounds from the sizes of the games. The last test ties the
 * order to real data: what ShippedLevelOrder finds in the source scenes must equal levelsData in
 * the back-end's configuration file.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/configpack/level_order.h"

namespace {

using configpack::InterleaveLevels;
using Names = std::vector<std::string>;

struct OrderCase {
  const char* what;
  Names scenes;
  Names expected;
};

TEST(LevelOrder, InterleavesGamesGentlestFirst) {
  // The expected lists fix the spacing as well as the sorting: six S and two B fall into S S, B, S
  // S, B, S S, and a lone Z among four A goes after the second.
  const OrderCase cases[] = {
      {"even counts alternate", {"B_2", "A_1", "B_1", "A_2"}, {"A_1", "B_1", "A_2", "B_2"}},
      {"numbers sort as numbers", {"A_10", "A_9", "A_2"}, {"A_2", "A_9", "A_10"}},
      {"the larger game opens and closes", {"S_1", "S_2", "S_3", "B_1", "B_2"}, {"S_1", "B_1", "S_2", "B_2", "S_3"}},
      {"a lone level sits mid-list", {"A_1", "A_2", "A_3", "A_4", "Z_1"}, {"A_1", "A_2", "Z_1", "A_3", "A_4"}},
      {"repeats left over are spread", {"S_1", "S_2", "S_3", "S_4", "S_5", "S_6", "B_1", "B_2"},
       {"S_1", "S_2", "B_1", "S_3", "S_4", "B_2", "S_5", "S_6"}},
      {"scenes that are not levels stay out",
       {"Boot", "Showcase", "build", "A_0", "A_1x", "_1", "A_1"},
       {"A_1"}},
      {"no level", {"Boot"}, {}},
      {"generated levels follow every hand-made one, interleaved the same way",
       {"B_Gen02", "A_Gen10", "A_2", "B_1", "A_Gen02", "A_Gen01", "B_Gen01", "A_1"},
       {"A_1", "B_1", "A_2", "A_Gen01", "B_Gen01", "A_Gen02", "B_Gen02", "A_Gen10"}},
      {"a game with only generated levels still ships them", {"A_1", "C_Gen01"}, {"A_1", "C_Gen01"}},
      {"generated names need two digits and the exact tag", {"A_Gen1", "A_gen01", "A_Gen", "A_Gen01x", "A_Gen01"},
       {"A_Gen01"}},
  };
  for (const OrderCase& c : cases) EXPECT_EQ(InterleaveLevels(c.scenes), c.expected) << c.what;
}

// Cuts at the last underscore, so A_1 and A_Gen01 both belong to A. A name without one comes back
// whole.
std::string GameOf(const std::string& level) { return level.substr(0, level.rfind('_')); }

// The fewest neighbours that can share a game: the largest game's levels need
// a level of another game between each two of them.
int FewestRepeats(const Names& levels) {
  std::map<std::string, int> perGame;
  int largest = 0;
  // The count is raised before the comparison, so largest includes the current level.
  for (const std::string& level : levels) largest = std::max(largest, ++perGame[GameOf(level)]);
  // Eight S and three B give 8 - 1 - 3 = 4 repeats that no order avoids. Three games of three give
  // 3 - 1 - 6 = -4, which the outer max turns into 0, as it does the -1 of an empty list.
  return std::max(0, largest - 1 - (static_cast<int>(levels.size()) - largest));
}

int Repeats(const Names& levels) {
  int repeats = 0;
  // Starting at 1 gives each level a predecessor, and lists of none or one count 0.
  for (size_t i = 1; i < levels.size(); ++i) repeats += GameOf(levels[i]) == GameOf(levels[i - 1]);
  return repeats;
}

TEST(LevelOrder, KeepsNeighboursApartAsFarAsTheCountsAllow) {
  const std::vector<Names> lists = {
      {"S_1", "S_2", "S_3", "S_4", "S_5", "S_6", "S_7", "S_8", "B_1", "B_2", "B_3"},
      {"S_1", "S_2", "S_3", "S_4", "S_5", "S_6", "B_1", "B_2", "B_3"},
      {"A_1", "A_2", "A_3", "B_1", "B_2", "B_3", "C_1", "C_2", "C_3"},
      {"A_1", "A_2", "A_3", "A_4", "A_5", "B_1", "C_1", "D_1", "E_1"},
  };
  for (const Names& scenes : lists) {
    const Names order = InterleaveLevels(scenes);
    // The bound below is computed from order itself, so a lost level could lower it unnoticed; the
    // size check catches that.
    EXPECT_EQ(order.size(), scenes.size());
    EXPECT_EQ(Repeats(order), FewestRepeats(order)) << ::testing::PrintToString(order);
  }
}

TEST(LevelOrder, TheDevelopmentBackEndListsTheShippedLevelsInThePackagedOrder) {
  const Names shipped = configpack::ShippedLevelOrder(DW_SOURCE_SCENES);
  // Stops here because two empty lists would compare equal below.
  ASSERT_FALSE(shipped.empty());
  std::ifstream file(std::string(DW_DEVSERVER_CONTENT) + "/files/config-v1.json");
  // With exceptions off, a missing or malformed file gives a discarded value, which the next check
  // turns into a failure before value() is called on it.
  nlohmann::json config = nlohmann::json::parse(file, nullptr, false);
  ASSERT_TRUE(config.is_object());
  EXPECT_EQ(config.value("levelsData", Names{}), shipped)
      << "regenerate it: doodlewick-configpack --in config-v1.json --scenes assets/scenes --json-out config-v1.json";
}

}  // namespace
