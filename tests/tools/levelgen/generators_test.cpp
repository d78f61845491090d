// The sandwich and donut-colour generators in the real games, and the
// generated levels that ship: every one is won, in view, distinct, on a
// rising curve, and rebuilt byte for byte from its seed.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/core/core.h"
#include "platform/fs/fs.h"
#include "src/games/DonutColorGame/DonutColorGame.h"
#include "src/games/SandwichGame/SandwichGame.h"
#include "src/games/framework/framework.h"
#include "tests/support/support.h"
#include "tools/levelgen/levelgen.h"

namespace {

using Json = nlohmann::ordered_json;

// Points the engine at a scratch data folder and the packaged assets before each test. The folder
// is declared before the guard because the constructor hands its path over, and because members
// are destroyed in reverse order, so the folder outlives the guard.
class Generators : public ::testing::Test {
 protected:
  Generators() {
    guard_.Quiet();
    guard_.UseDataFolder(data_.Path());
    guard_.UseAssetRoot(platform::fs::AssetsPath());
  }

  testsupport::TempFolder data_{"dw-levelgen"};
  testsupport::StateGuard guard_;
};

// Throws for an unknown game, since a reference cannot be null. Inside a test the exception is
// reported as a failure.
const levelgen::Generator& Of(const std::string& game) {
  const levelgen::Generator* generator = levelgen::FindGenerator(game);
  if (!generator) throw std::runtime_error("no generator for " + game);
  return *generator;
}

// The games whose outlines OutlineOf can produce; the test of the shipped levels asks the registry
// for its list instead.
const char* const GAMES[] = {"Sandwich", "DonutColor"};

// Points that must be on screen: each plate's corners, each peg's foot and
// the top of a full peg. Empty when the level holds no such game.
std::vector<engine::Vector3> OutlineOf(BaseGame::BaseGame* game) {
  std::vector<engine::Vector3> points;
  // The casts choose the game. A null pointer or another type fails both, and the list stays
  // empty.
  if (auto* sandwich = dynamic_cast<SandwichGame::Game*>(game)) {
    // Every child of a Board counts as a plate one unit wide, so half a unit each way in x and z
    // gives its four corners.
    for (engine::GameObject* root : sandwich->GetGameObject()->GetScene()->GetRootGameObjects())
      if (engine::Transform* board = root->GetTransform()->Find("Board"))
        for (int i = 0; i < board->GetChildCount(); ++i) {
          const engine::Vector3 at = board->GetChild(i)->GetPosition();
          for (float dx : {-0.5f, 0.5f})
            for (float dz : {-0.5f, 0.5f}) points.push_back(at + engine::Vector3(dx, 0, dz));
        }
  } else if (auto* donut = dynamic_cast<DonutColorGame::Game*>(game)) {
    // The pegs have no count here; the loop runs until GetBob returns null. Each peg adds two
    // points at its foot, 1.7 to either side, and one point 13.5 above it.
    for (int i = 0; donut->GetBob(i); ++i) {
      const engine::Vector3 at = donut->GetBob(i)->GetTransform()->GetPosition();
      for (float dx : {-1.7f, 1.7f}) points.push_back(at + engine::Vector3(dx, 0, 0));
      points.push_back(at + engine::Vector3(0, 13.5f, 0));  // a lifted donut
    }
  }
  return points;
}

TEST_F(Generators, ARunsLevelsAreWonInPlayInViewDistinctAndRising) {
  for (const char* game : GAMES) {
    SCOPED_TRACE(game);
    const std::vector<levelgen::Level> levels = levelgen::Run(Of(game), 6, 11);
    ASSERT_EQ(levels.size(), 6u);
    std::set<std::string> texts;
    for (size_t i = 0; i < levels.size(); ++i) {
      const levelgen::Level& level = levels[i];
      SCOPED_TRACE(level.name);
      // Plays the finished text, which is what a file would hold, and does not rely on the rating
      // made from the candidate.
      EXPECT_TRUE(levelgen::PlaysToAWin(level.text, level.name));
      EXPECT_TRUE(texts.insert(level.text).second);
      if (i > 0) {
        EXPECT_GE(level.rating.score, levels[i - 1].rating.score);
      }
      // A failed ASSERT in the lambda returns only from the lambda, so the remaining levels are
      // still checked.
      levelgen::InScratchWorld(level.text, level.name, [](BaseGame::BaseGame* g) {
        ASSERT_NE(g, nullptr);
        engine::Camera* camera = engine::Camera::Main();
        ASSERT_NE(camera, nullptr);
        const std::vector<engine::Vector3> outline = OutlineOf(g);
        // An empty outline would let the view check below pass without testing a single point.
        ASSERT_FALSE(outline.empty());
        if (auto* donut = dynamic_cast<DonutColorGame::Game*>(g))
          for (int a = 0; donut->GetBob(a); ++a)
            for (int b = a + 1; donut->GetBob(b); ++b) {
              // Starting b at a + 1 measures each pair once and never sets a peg against itself.
              const engine::Vector3 d = donut->GetBob(a)->GetTransform()->GetPosition() -
                                        donut->GetBob(b)->GetTransform()->GetPosition();
              // Height is dropped, leaving the distance along the ground. Two feet reaching 1.7
              // each need 3.4, so 3.6 leaves a gap of 0.2 between them.
              EXPECT_GE(glm::length(engine::Vector3(d.x, 0, d.z)), 3.6f) << "pegs " << a << " and " << b << " overlap";
            }
        for (const engine::Vector3& p : outline) {
          const engine::Vector3 v = camera->WorldToViewportPoint(p);
          // Viewport coordinates run from 0 to 1 across the screen, so this asks for a margin of 2
          // percent on each side. The z test is needed as well, because a point behind the camera
          // can still project into that range.
          EXPECT_TRUE(v.x > 0.02f && v.x < 0.98f && v.y > 0.02f && v.y < 0.98f && v.z > 0)
              << "(" << p.x << ", " << p.y << ", " << p.z << ") is out of view";
        }
      });
    }
  }
}

TEST_F(Generators, ALevelTheSolverCannotWinIsRatedLost) {
  // Drawn levels spoilt the way a careless edit would: no bread at all, and
  // one colour fewer than the level holds (a peg per colour at least).
  levelgen::Stream stream(5);
  // Both games draw from the same stream, one after the other, so swapping the two halves would
  // change both levels.
  std::optional<levelgen::Candidate> sandwich = Of("Sandwich").Generate(stream, 0.3);
  ASSERT_TRUE(sandwich);
  // Only the slice of each entry changes; the rest of the drawn level stays as it was. The data
  // sits in the last override here, while the donut fields below sit in the first.
  for (Json& entry : sandwich->scene["objects"][0]["overrides"].back()["fields"]["startingData"])
    entry["slice"] = "SandwichGame/Slices/Cheese";
  EXPECT_FALSE(Of("Sandwich").Rate(*sandwich).won);

  std::optional<levelgen::Candidate> donut = Of("DonutColor").Generate(stream, 0.3);
  ASSERT_TRUE(donut);
  Json& fields = donut->scene["objects"][0]["overrides"][0]["fields"];
  // Lowers the stated number of colours and leaves the donuts themselves alone, so the two no
  // longer agree.
  fields["totalColor"] = fields["totalColor"].get<int>() - 1;
  EXPECT_FALSE(Of("DonutColor").Rate(*donut).won);
}

// Binary mode stops line endings from being translated, which the byte for byte comparison depends
// on.
std::string Read(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

TEST_F(Generators, EveryGeneratorShipsThirtyLevelsOnARisingCurveThatTheirSeedsRebuild) {
  // Takes its games from the registry, so a newly registered generator is held to the same rules
  // and must ship its thirty levels.
  for (const std::string& game : levelgen::GeneratorGames()) {
    SCOPED_TRACE(game);
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(DW_SOURCE_SCENES))
      if (entry.path().stem().string().rfind(game + "_Gen", 0) == 0) files.push_back(entry.path());
    // Directory order is unspecified. The two-digit numbers make name order the same as numeric
    // order up to 99.
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), 30u);
    double last = -1;
    std::set<int> indices;
    for (size_t i = 0; i < files.size(); ++i) {
      const std::string name = files[i].stem().string();
      SCOPED_TRACE(name);
      char expected[64];
      // The expected name comes from the position, so a gap shows at once: without Gen02, Gen03
      // stands second and fails.
      std::snprintf(expected, sizeof expected, "%s_Gen%02zu", game.c_str(), i + 1);
      EXPECT_EQ(name, expected);
      const std::string text = Read(files[i]);
      // A file without the block yields an empty object, and the tool check then stops the test
      // before the fields are read.
      const Json block = Json::parse(text).value("generated", Json::object());
      ASSERT_EQ(block.value("tool", ""), "levelgen");
      const double score = block["difficulty"].value("score", -1.0);
      EXPECT_GE(score, last) << "gentler than the level before";
      last = score;
      if (i >= static_cast<size_t>(levelgen::FEW_TRIVIAL)) {
        EXPECT_GT(block["difficulty"].value("moves", 0), 1);
      }
      // The attempt index may appear once per game, so no two files can come from the same draw.
      EXPECT_TRUE(indices.insert(block.value("index", -1)).second) << "drawn twice";
      // The first, a middle and the last level, rebuilt from their seeds.
      if (i == 0 || i == files.size() / 2 || i + 1 == files.size()) {
        // With 30 files these are positions 0, 15 and 29. The name is passed along with the seed
        // and index, and the result must equal the whole file.
        std::optional<levelgen::Level> again =
            levelgen::Regenerate(Of(game), block.value("seed", uint64_t{0}), block.value("index", -1), name);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->text, text);
      }
    }
  }
}

}  // namespace
