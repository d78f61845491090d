// Every level the packaged default configuration lists, loaded headless in a
// fresh world, played by its mini-game's registered solver to a win at a
// fixed frame time and seed, with no warning logged on the way, and named,
// hinted and ended in every language. The list is read from the packaged
// configuration, so a new level or mini-game needs no edit here.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "platform/fs/fs.h"
#include "platform/log/log.h"
#include "src/audio/audio.h"
#include "src/core/comfort/comfort.h"
#include "src/core/settings/settings.h"
#include "src/core/utils/offline_data.h"
#include "src/core/utils/utils.h"
#include "src/games/framework/framework.h"
#include "src/localization/localization.h"
#include "tests/support/support.h"

namespace {

constexpr double FRAME = 0.02;      // seconds a frame, as the autoplay runs use
constexpr uint64_t SEED = 1;
constexpr double PLAY_LIMIT = 600;  // simulated seconds a solver may take

std::string PackagedConfigPath() { return platform::fs::StreamingAssetsPath() + "/Config/data.bin"; }

// The levels of the packaged default configuration; empty (the suite then
// fails in PackagedConfigurationListsEveryShippedLevel) when it cannot be read.
std::vector<std::string> PackagedLevels() {
  try {
    std::optional<std::string> bytes = platform::fs::ReadFile(PackagedConfigPath());
    if (!bytes) return {};
    auto config = Utils::ConvertByteArrayToSerializeObject<Plimsa::GameConfig>(*bytes);
    return config.levelsData.value_or(std::vector<std::string>{});
  } catch (const std::exception&) {
    return {};
  }
}

// The level scenes packaged: files "<MiniGame>_<N>.json" and the generated
// "<MiniGame>_Gen<NN>.json" of the scenes folder.
std::set<std::string> PackagedLevelScenes() {
  return testsupport::LevelScenes(platform::fs::AssetsPath() + "/scenes");
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::ostringstream out;
  for (const std::string& line : lines) out << "\n  " << line;
  return out.str();
}

TEST(ShippedLevels, PackagedConfigurationListsEveryShippedLevel) {
  const std::vector<std::string> listed = PackagedLevels();
  ASSERT_FALSE(listed.empty()) << PackagedConfigPath() << " lists no level or cannot be read";
  const std::set<std::string> unique(listed.begin(), listed.end());
  EXPECT_EQ(unique.size(), listed.size()) << "a level is listed twice:" << Lines(listed);
  const std::set<std::string> scenes = PackagedLevelScenes();
  for (const std::string& scene : scenes) EXPECT_TRUE(unique.count(scene)) << scene << " ships but is not listed";
  for (const std::string& level : unique) EXPECT_TRUE(scenes.count(level)) << level << " is listed but has no scene";
}

class ShippedLevel : public ::testing::TestWithParam<std::string> {
 protected:
  ShippedLevel() {
    guard_.Quiet();
    guard_.UseDataFolder(data_.Path());
    guard_.UseAssetRoot(platform::fs::AssetsPath());
  }

  testsupport::TempFolder data_{"dw-shipped-level"};
  testsupport::StateGuard guard_;
};

// Plays `level` in a fresh world with its solver, under the comfort options
// the stored settings hold (`comfort`); the test fails unless it is won
// without a warning.
void PlayToAWin(const std::string& level, const ComfortSetting& comfort = {}) {
  platform::log::Capture log;
  auto warnings = [&log] { return Lines(log.AtLeast(platform::log::Level::Warning)); };
  {
    engine::World world(engine::WorldOptions{.simulatedRealTime = true, .seed = SEED});
    // The start-up scene's sound system, which every level plays through.
    if (engine::Prefab* sounds = engine::Resources::LoadPrefab("Audio/SoundSystem")) engine::Instantiate(sounds);
    ASSERT_NE(engine::SceneManager::LoadScene(level, engine::LoadSceneMode::Additive), nullptr)
        << level << ": the scene does not load" << warnings();
    world.Step(FRAME);
    BaseGame::BaseGame* game = BaseGame::FindLevelGame();
    ASSERT_NE(game, nullptr) << level << ": the scene holds no mini-game" << warnings();
    EXPECT_EQ(Comfort::Current(), comfort) << level << ": the comfort options in force are not the stored ones";
    EXPECT_EQ(warnings(), "") << level << ": warnings while loading";
    log.Clear();

    game->BeginGame(false);
    engine::GameObject* host = engine::GameObject::Create("Solver", game->GetTransform());
    BaseGame::Solver* solver = BaseGame::CreateSolver(level, *host);
    ASSERT_NE(solver, nullptr) << level << ": no solver is registered for " << BaseGame::MiniGameName(level);
    solver->Begin(game);
    double played = 0;
    for (; played < PLAY_LIMIT && !game->HasEnd(); played += FRAME) world.Step(FRAME);
    EXPECT_TRUE(game->HasWon()) << level << ": " << (game->HasLost() ? "lost" : "still running") << " after "
                                << played << " s of play" << warnings();
    EXPECT_EQ(warnings(), "") << level << ": warnings while playing";
  }
}

TEST_P(ShippedLevel, IsWonByItsSolverWithoutWarnings) { PlayToAWin(GetParam()); }

// The comfort options change what is drawn and when a tap is judged, never
// the rules: with every one of them on (stored as a player would have them,
// the tap delay near its bound) each level is still won.
TEST_P(ShippedLevel, IsWonByItsSolverWithEveryComfortOptionOn) {
  ComfortSetting all;
  all.reducedMotion = all.largerTexts = all.colorBlind = true;
  all.tapDelayMs = 200;
  nlohmann::ordered_json stored = nlohmann::ordered_json::parse(AudioSetting().ToJson());
  stored["comfort"] = all.ToJson();
  OfflineData::SetString(SoundSystem::SETTING_KEY, stored.dump());
  PlayToAWin(GetParam(), all);
  EXPECT_EQ(Comfort::Current(), ComfortSetting()) << "the options outlived the sound system that read them";
}

TEST_P(ShippedLevel, HasItsTextsInEveryLanguage) {
  const std::string key = Upper(GetParam());
  for (const char* code : LANGUAGE_CODES) {
    const std::string file = platform::fs::StreamingAssetsPath() + "/Localizations/" + code + ".txt";
    std::optional<std::string> text = platform::fs::ReadFile(file);
    ASSERT_TRUE(text) << file << " cannot be read";
    LocalizationTable table;
    ParseLanguageFile(*text, table);
    for (const std::string& wanted : {key, "HINT_" + key, "END_" + key}) {
      auto found = table.find(wanted);
      // A generated level may share its game's text.
      if (const auto shared = SharedKeyOfGeneratedLevel(wanted); found == table.end() && shared)
        found = table.find(shared->key);
      EXPECT_TRUE(found != table.end() && found->second.find_first_not_of(" \t") != std::string::npos)
          << GetParam() << ": " << code << " has no text for " << wanted;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Packaged, ShippedLevel, ::testing::ValuesIn(PackagedLevels()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });
// With no packaged level the suite above is empty; the listing test fails then.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ShippedLevel);

}  // namespace
