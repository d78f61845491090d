// One level of every mini-game, played with key events alone: the solver's
// presses, moves and releases go through the key driver (arrows steer the
// keyboard cursor, Space presses), and no pointer event may be injected on
// the way. Each level must be won, at the fixed frame time and seed of the
// shipped-level runs.

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/input/input.h"
#include "platform/fs/fs.h"
#include "platform/log/log.h"
#include "src/core/settings/settings.h"
#include "src/core/utils/utils.h"
#include "src/games/framework/framework.h"
#include "tests/support/support.h"

namespace {

constexpr double FRAME = 0.02;
constexpr uint64_t SEED = 1;
constexpr double PLAY_LIMIT = 600;  // simulated seconds; the cursor's travel makes plays longer

// The first level of each mini-game in the packaged default configuration.
std::vector<std::string> FirstLevels() {
  std::vector<std::string> levels;
  try {
    std::optional<std::string> bytes = platform::fs::ReadFile(platform::fs::StreamingAssetsPath() + "/Config/data.bin");
    if (!bytes) return {};
    auto config = Utils::ConvertByteArrayToSerializeObject<Plimsa::GameConfig>(*bytes);
    std::set<std::string> games;
    for (const std::string& level : config.levelsData.value_or(std::vector<std::string>{}))
      if (games.insert(BaseGame::MiniGameName(level)).second) levels.push_back(level);
  } catch (const std::exception&) {
    return {};
  }
  return levels;
}

TEST(KeyboardLevels, EveryMiniGameIsPlayed) {
  EXPECT_GE(FirstLevels().size(), BaseGame::SolverNames().size()) << "the packaged configuration cannot be read";
}

class KeyboardLevel : public ::testing::TestWithParam<std::string> {
 protected:
  KeyboardLevel() {
    guard_.Quiet();
    guard_.UseDataFolder(data_.Path());
    guard_.UseAssetRoot(platform::fs::AssetsPath());
  }

  testsupport::TempFolder data_{"dw-keyboard-level"};
  testsupport::StateGuard guard_;
};

TEST_P(KeyboardLevel, IsWonWithKeysAlone) {
  const std::string& level = GetParam();
  engine::World world(engine::WorldOptions{.simulatedRealTime = true, .seed = SEED});
  if (engine::Prefab* sounds = engine::Resources::LoadPrefab("Audio/SoundSystem")) engine::Instantiate(sounds);
  ASSERT_NE(engine::SceneManager::LoadScene(level, engine::LoadSceneMode::Additive), nullptr) << level;
  world.Step(FRAME);
  BaseGame::BaseGame* game = BaseGame::FindLevelGame();
  ASSERT_NE(game, nullptr) << level;

  int pointerEvents = 0, keyEvents = 0;
  engine::InputSystem::Current().SetInjectionHook([&](const engine::InputSystem::RawEvent& e) {
    if (e.kind == engine::InputSystem::RawEvent::Kind::Key) ++keyEvents;
    else ++pointerEvents;
    return true;
  });

  game->BeginGame(false);
  engine::GameObject* host = engine::GameObject::Create("Solver", game->GetTransform());
  BaseGame::Solver* solver = BaseGame::CreateSolver(level, *host);
  ASSERT_NE(solver, nullptr) << level;
  solver->playWithKeys = true;
  solver->Begin(game);
  double played = 0;
  for (; played < PLAY_LIMIT && !game->HasEnd(); played += FRAME) world.Step(FRAME);
  engine::InputSystem::Current().SetInjectionHook({});

  EXPECT_TRUE(game->HasWon()) << level << ": " << (game->HasLost() ? "lost" : "still running") << " after " << played
                              << " s of play with keys";
  EXPECT_EQ(pointerEvents, 0) << level << ": the play injected pointer events";
  EXPECT_GT(keyEvents, 0) << level << ": the play pressed no key";
}

INSTANTIATE_TEST_SUITE_P(Packaged, KeyboardLevel, ::testing::ValuesIn(FirstLevels()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(KeyboardLevel);

}  // namespace
