// The cream grade on its own: bands of the target from the bottom up, each
// floor(share * dollops) long and cut at the cone's top, matches counted per
// band, 20 dollops of credit, the result floored and capped at 100.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "src/games/CreamGame/CreamGame.h"

namespace creamtest {
namespace {

using CreamGame::CreamLevelData;

// A cone written as runs of (flavour, count), bottom first.
std::vector<int> Cone(const std::vector<std::pair<int, int>>& runs) {
  // Runs are appended in order, so the first pair ends up at the cone's base: {{0, 2}, {1, 1}}
  // gives {0, 0, 1}. A run of count 0 adds nothing.
  std::vector<int> out;
  for (const auto& [flavour, count] : runs) out.insert(out.end(), static_cast<size_t>(count), flavour);
  return out;
}

// On a 200-dollop cone each band is floor(0.5 * 200) = 100 slots: flavour 0 is expected in slots 0
// to 99 and flavour 1 in 100 to 199.
const std::vector<CreamLevelData> HALVES = {{0, 0.5f}, {1, 0.5f}};

struct GradeCase {
  const char* name;
  std::vector<CreamLevelData> pattern;
  std::vector<std::pair<int, int>> cone;
  int matches;
  // The divisor is the whole cone's length, with slots outside the bands included: 103 matches on
  // 200 dollops give (103 + 20) / 200 = 61.5%, floored to 61. An empty cone has no length to
  // divide by, so it must give 0 and not the credit.
  int grade;
};

TEST(CreamGrading, CountsMatchesPerBandAndGradesWithCredit) {
  const GradeCase cases[] = {
      {"exact match is capped at 100", HALVES, {{0, 100}, {1, 100}}, 200, 100},
      {"one slot late is still full thanks to the credit", HALVES, {{0, 101}, {1, 99}}, 199, 100},
      {"all in the first flavour", HALVES, {{0, 200}}, 100, 60},
      {"all wrong keeps only the credit", HALVES, {{2, 200}}, 0, 10},
      {"the grade is floored, 62.5 to 62", HALVES, {{0, 160}}, 80, 62},
      {"an odd grade: 61.5 to 61", HALVES, {{0, 100}, {1, 3}, {0, 97}}, 103, 61},
      {"a credit that reaches exactly 100", HALVES, {{0, 100}, {1, 80}, {2, 20}}, 180, 100},
      {"one under 100", HALVES, {{0, 100}, {1, 79}, {2, 21}}, 179, 99},
      {"shares past the whole cone are cut at its top", {{0, 0.7f}, {1, 0.7f}}, {{0, 70}, {1, 30}}, 100, 100},
      {"the cut band grades only what is left", {{0, 0.7f}, {1, 0.7f}}, {{0, 100}}, 70, 90},
      {"a band of no share covers nothing", {{0, 0.0f}, {1, 1.0f}}, {{0, 100}}, 0, 20},
      {"the top past the last band's floor is not graded", {{0, 1.0f / 3}, {1, 1.0f / 3}, {2, 1.0f / 3}},
       {{0, 66}, {1, 66}, {2, 66}, {3, 2}}, 198, 100},
      {"an empty pattern grades the credit only", {}, {{0, 200}}, 0, 10},
      {"a tiny cone is capped by the credit", HALVES, {{3, 10}}, 0, 100},
      {"an empty cone grades 0", HALVES, {}, 0, 0},
  };
  for (const GradeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<int> laid = Cone(c.cone);
    EXPECT_EQ(CreamGame::CountMatches(c.pattern, laid), c.matches);
    EXPECT_EQ(CreamGame::GradeOf(c.pattern, laid), c.grade);
  }
}

TEST(CreamGrading, FlavourAtFollowsTheBandsAndLeavesTheUngradedTopOpen) {
  // floor(200 / 3) is 66, so the bands cover slots 0 to 65, 66 to 131 and 132 to 197, leaving 198
  // and 199 to none. There FlavourAt answers -1, while PlannedFlavour carries on with the last
  // flavour, even for index 250 past the cone's top.
  const std::vector<CreamLevelData> thirds = {{4, 1.0f / 3}, {5, 1.0f / 3}, {6, 1.0f / 3}};
  const struct {
    int index;
    int flavour;
    int planned;
  } cases[] = {{0, 4, 4}, {65, 4, 4}, {66, 5, 5}, {131, 5, 5}, {132, 6, 6}, {197, 6, 6}, {198, -1, 6}, {199, -1, 6}, {250, -1, 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(CreamGame::FlavourAt(thirds, c.index, 200), c.flavour);
    EXPECT_EQ(CreamGame::Solver::PlannedFlavour(thirds, c.index, 200), c.planned);
  }
  // Without a band there is no last flavour to carry on with, so the plan has to answer -1 too.
  EXPECT_EQ(CreamGame::Solver::PlannedFlavour({}, 0, 200), -1);
}

}  // namespace
}  // namespace creamtest
