// The generator's core over a toy game whose levels are a single number:
// which candidates reach the files, in what order, and that a seed always
// gives the same bytes.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tools/levelgen/levelgen.h"

namespace {

using levelgen::Level;

// A level is a number n: the search wins it unless n is a multiple of 7,
// play loses it when n is 13, and it takes n / 2 moves.
class ToyGenerator : public levelgen::Generator {
 public:
  // The prefix of every level name, as in Toy_Gen01.
  std::string Game() const override { return "Toy"; }
  // The target shifts a window of ten numbers: 0 draws from 1..10, 0.5 from 16..25 and 1 from
  // 31..40. About one draw in ten returns nothing, so callers have to cope with an empty attempt.
  std::optional<levelgen::Candidate> Generate(levelgen::Stream& stream, double target) const override {
    if (stream.Chance(0.1)) return std::nullopt;  // a draw that gives nothing
    const int n = 1 + static_cast<int>(target * 30) + stream.Range(0, 9);
    levelgen::Candidate c;
    c.scene["objects"] = nlohmann::ordered_json::array({{{"name", "Toy"}, {"n", n}}});
    // Two draws of the same number get the same layout text, which makes them copies of each
    // other.
    c.layout = std::to_string(n);
    return c;
  }
  // Works from the number in the scene, not from the layout. For 12 it gives a win in 6 moves with
  // 120 boards and 2 dead ends; for 14 it gives a loss.
  levelgen::Rating Rate(const levelgen::Candidate& c) const override {
    const int n = N(c.scene.dump());
    levelgen::Rating r;
    r.won = n % 7 != 0;
    // Integer division, so 1 takes no moves and 2 and 3 take one: these are the toy's trivial
    // levels.
    r.moves = n / 2;
    r.counts = {{"boards", n * 10}, {"deadEnds", n % 5}};
    r.score = n + 0.00012;  // rounded away when written
    return r;
  }
  // Separate from Rate on purpose of the test: 13 is won by the search and lost in play, so only
  // this check can keep it out.
  bool Plays(const std::string& text, const std::string&) const override { return N(text) != 13; }
  int AttemptsPerLevel() const override { return 6; }

  // Reads the number from a bare scene dump as well as from finished level text, because stoi
  // skips the space that may follow the colon. The closing quote in the key keeps "name" from
  // matching. The text must contain the key.
  static int N(const std::string& text) {
    const size_t at = text.find("\"n\":");
    return std::stoi(text.substr(at + 4));
  }
};

TEST(LevelgenCore, KeepsOnlyWonPlayedDistinctLevelsOnARisingCurve) {
  const ToyGenerator toy;
  const std::vector<Level> levels = levelgen::Run(toy, 12, 42);
  ASSERT_EQ(levels.size(), 12u);
  std::set<int> numbers;
  for (size_t i = 0; i < levels.size(); ++i) {
    const Level& level = levels[i];
    const int n = ToyGenerator::N(level.text);
    char name[32];
    std::snprintf(name, sizeof name, "Toy_Gen%02zu", i + 1);
    EXPECT_EQ(level.name, name);
    EXPECT_NE(n % 7, 0) << level.name << ": the search cannot win it";
    EXPECT_NE(n, 13) << level.name << ": it is not won in play";
    EXPECT_TRUE(numbers.insert(n).second) << level.name << " copies an earlier layout";
    // Positions count from 0, so the first FEW_TRIVIAL levels may be won in a single move and the
    // later ones may not.
    if (i >= levelgen::FEW_TRIVIAL) {
      EXPECT_GT(level.rating.moves, 1) << level.name << " is won by its first move";
    }
    if (i > 0) {
      EXPECT_GE(level.rating.score, levels[i - 1].rating.score) << level.name << " is gentler than the last";
    }
  }
  // The curve spans what was drawn, not only its gentle end.
  EXPECT_GE(levels.back().rating.score - levels.front().rating.score, 20);
}

TEST(LevelgenCore, TheSameSeedGivesTheSameBytesAndEachLevelRegeneratesAlone) {
  const ToyGenerator toy;
  const std::vector<Level> first = levelgen::Run(toy, 8, 7), again = levelgen::Run(toy, 8, 7);
  const std::vector<Level> other = levelgen::Run(toy, 8, 8);
  ASSERT_EQ(first.size(), again.size());
  std::string all, allAgain, allOther;
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].text, again[i].text) << first[i].name;
    // The index stored in a level is the attempt that drew it, not its place in the run. Together
    // with the seed it must be enough to rebuild the level without the others.
    std::optional<Level> alone = levelgen::Regenerate(toy, 7, first[i].index, first[i].name);
    ASSERT_TRUE(alone) << first[i].name;
    EXPECT_EQ(alone->text, first[i].text) << first[i].name;
    all += first[i].text;
  }
  for (const Level& level : other) allOther += level.text;
  // Whole runs are compared, not level against level.
  EXPECT_NE(all, allOther) << "seeds 7 and 8 drew the same levels";
}

TEST(LevelgenCore, TooFewWinnableDrawsGiveFewerLevelsNotUnwinnableOnes) {
  // Only the numbers 1..10 are drawn at target 0; asking for more levels
  // than there are winnable numbers must not fill up with losers.
  class Narrow : public ToyGenerator {
   public:
    // Ignores the target it is given, so the window never leaves 1..10 however far up the curve
    // the core asks.
    std::optional<levelgen::Candidate> Generate(levelgen::Stream& stream, double) const override {
      return ToyGenerator::Generate(stream, 0);
    }
  };
  std::vector<std::string> lines;
  const std::vector<Level> levels =
      levelgen::Run(Narrow{}, 12, 3, [&lines](const std::string& line) { lines.push_back(line); });
  // This is also every winnable number there is: 13 lies outside the window, so only 7 is lost.
  EXPECT_EQ(levels.size(), 9u);  // 1..10 without 7
  for (const Level& level : levels) EXPECT_NE(ToyGenerator::N(level.text) % 7, 0);
  ASSERT_FALSE(lines.empty());
  // The shortfall has to be told in the last line sent to the callback.
  EXPECT_NE(lines.back().find("only 9 levels"), std::string::npos) << lines.back();
}

TEST(LevelgenCore, SceneTextLeadsWithTheGeneratedBlockAndKeepsShortValuesOnOneLine) {
  // An ordered object keeps its keys as inserted, which lets the test compare exact text.
  nlohmann::ordered_json scene;
  scene["objects"] = nlohmann::ordered_json::array(
      {{{"prefab", "Toy/Stage"}, {"name", "Stage"}, {"position", {1.5, 0, -2}}},
       {{"name", "Long"}, {"children", nlohmann::ordered_json::array()}}});
  for (int i = 0; i < 12; ++i)
    scene["objects"][1]["children"].push_back({{"prefab", "Toy/Item"}, {"name", "Item " + std::to_string(i)}});
  // Seed 5, attempt 17, then the rating: won, 3 moves, two counts and a score of 4.25. The text
  // stays empty because SceneText is what produces it.
  Level level{"Toy_Gen01", 5, 17, {true, 3, {{"boards", 40}, {"deadEnds", 2}}, 4.25}, {}};
  const std::string text = levelgen::SceneText(scene, level);
  // Searching backwards from position 0 can only match at the very start, so this is a starts-with
  // check.
  EXPECT_EQ(text.rfind("{\n"
                       "  \"generated\": {\n"
                       "    \"tool\": \"levelgen\",\n"
                       "    \"seed\": 5,\n"
                       "    \"index\": 17,\n"
                       "    \"difficulty\": {\"score\": 4.25, \"moves\": 3, \"boards\": 40, \"deadEnds\": 2}\n"
                       "  },\n"
                       "  \"objects\": [\n",
                       0),
            0u)
      << text;
  EXPECT_NE(text.find("    {\"prefab\": \"Toy/Stage\", \"name\": \"Stage\", \"position\": [1.5, 0, -2]},\n"),
            std::string::npos)
      << text;
  size_t width = 0;
  // Measures each line without its newline. The object with twelve children would be several
  // hundred characters on one line, so it has to be broken up to pass.
  for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    width = std::max(width, end - start);
  EXPECT_LE(width, 100u) << text;
  EXPECT_EQ(text.back(), '\n');
  // What was written reads back as the scene plus its block.
  nlohmann::ordered_json back = nlohmann::ordered_json::parse(text);
  EXPECT_EQ(back["objects"], scene["objects"]);
  EXPECT_EQ(back["generated"]["index"], 17);
}

TEST(LevelgenCore, StreamRangesStayInBoundsAndReachEveryValue) {
  levelgen::Stream stream = levelgen::Stream::ForAttempt(1, 2);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    const int v = stream.Range(-3, 4);
    ASSERT_GE(v, -3);
    ASSERT_LE(v, 4);
    seen.insert(v);
    const double u = stream.Unit();
    ASSERT_GE(u, 0.0);
    ASSERT_LT(u, 1.0);
  }
  // Both ends are included, so -3..4 holds eight values.
  EXPECT_EQ(seen.size(), 8u);
  EXPECT_EQ(stream.Range(5, 5), 5);
  // When the bounds are reversed, the first one is returned.
  EXPECT_EQ(stream.Range(5, 2), 5);
  levelgen::Stream a = levelgen::Stream::ForAttempt(1, 2), b = levelgen::Stream::ForAttempt(1, 3);
  // Neighbouring attempts of one seed must start differently, or successive draws would repeat.
  EXPECT_NE(a.Next(), b.Next());
}

}  // namespace
