// Hot reload over fixture content: a changed level file restarts the level
// with its new objects, a broken one is reported on screen while the old
// level keeps running, and a changed language file gives the new text.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "app/hot_reload.h"
#include "engine/core/core.h"
#include "engine/ui/ui.h"
#include "platform/console/console.h"
#include "platform/fs/fs.h"
#include "platform/kv/kv.h"
#include "platform/log/log.h"
#include "platform/sdk/sdk.h"
#include "src/core/boot/boot.h"
#include "src/core/progression/progression.h"
#include "src/localization/localization.h"
#include "src/services/remoteconfig/remoteconfig.h"
#include "src/ui/screens/screens.h"
#include "tests/e2e/boot/fixture_content.h"
#include "tests/support/tap_game/tap_game.h"

namespace {

// Simulated seconds per frame. Waits are counted in these steps, so the default limit of 20 s is
// about 1000 frames and a limit of 1.0 about 50.
constexpr double FRAME = 0.02;
const std::vector<std::string> LEVELS = {"TapFixture_1", "TapFixture_2"};

// The fixture level with one more object, as a designer would add it.
constexpr const char* CHANGED_LEVEL = R"({ "objects": [
    { "name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
      "components": [ { "type": "Camera", "backgroundColor": "#FCEBD2" } ] },
    { "name": "Game", "components": [ { "type": "TapGame.Game", "autoAddSceneItems": false },
                                      { "type": "TapGame.ScreenSurface" } ] },
    { "name": "Added Crate", "position": [1, 2, 0] }
  ] })";

// Much of the state used here is shared by the whole process (paths, hooks, stored values,
// singletons), so it is reset before each test and most of it again afterwards. Otherwise a test
// would start from what the previous one left.
class HotReload : public ::testing::Test {
 protected:
  HotReload() : data("dw-watch-data"), content(LEVELS) {
    platform::log::SetConsoleEnabled(false);
    platform::fs::SetPersistentDataPath(data.Path());
    platform::fs::SetAssetsPath(content.Root());
    TapGame::Game::ResetRecords();
    ScreenHooks::Get() = {};
    platform::kv::ResetDefault();
    Plimsa::SDK::DeviceInfo::ResetInstance();
    Plimsa::SDK::RemoteConfig::ResetInstance();
    platform::sdk::Attribution::ResetForNewLaunch();
    platform::sdk::Device::SetNetworkReachable(false);
    Boot::Hooks() = {};
    GameApplication::Hooks() = {};
    // The fixed seed gives the same random sequence to each test.
    world = std::make_unique<engine::World>(engine::WorldOptions{.simulatedRealTime = true, .seed = 3});
    engine::AssetDatabase::SetRoot(content.Root());
    engine::LayerMask::Load();
    Boot::ClearStartFailure();
  }
  ~HotReload() override {
    // The world goes first, while the hooks, the paths and the reloader still exist, so objects
    // being torn down do not meet cleared settings.
    world.reset();
    ScreenHooks::Get() = {};
    platform::kv::ResetDefault();
    Boot::Hooks() = {};
    GameApplication::Hooks() = {};
    platform::fs::SetAssetsPath("");
    platform::fs::SetPersistentDataPath("");
    platform::log::SetConsoleEnabled(true);
  }

  // Frames as the app runs them: the reloader polled before each step.
  bool StepUntil(const std::function<bool()>& done, double seconds = 20) {
    // The condition is tested before each frame and once more after the last, so a change made by
    // the final step still counts. If it already holds, no frame runs.
    for (double t = 0; t < seconds; t += FRAME) {
      if (done()) return true;
      reloader.Poll(*world);
      world->Step(FRAME);
    }
    return done();
  }
  // Null until the application exists, and also while its current game is not a TapGame::Game.
  static TapGame::Game* CurrentGame() {
    GameApplication* app = GameApplication::Instance();
    return app ? dynamic_cast<TapGame::Game*>(app->GetCurrentGame()) : nullptr;
  }
  // Each link is checked for null, so this can be polled from the first boot frame and right
  // through a restart.
  static bool Playing(const std::string& level) {
    TapGame::Game* game = CurrentGame();
    return game && game->IsRunning() && game->GetGameObject()->GetScene() &&
           game->GetGameObject()->GetScene()->GetName() == level;
  }
  // Looks only at root objects. Null can also mean that the level is not loaded, so a test for
  // absence needs the level to be playing first.
  static engine::GameObject* InLevel(const std::string& level, const std::string& name) {
    engine::Scene* scene = engine::SceneManager::GetSceneByName(level);
    if (!scene) return nullptr;
    for (engine::GameObject* root : scene->GetRootGameObjects())
      if (root->GetName() == name) return root;
    return nullptr;
  }
  // Returns void because the ASSERT macros leave the function with a plain return.
  void StartAndReachFirstLevel() {
    ASSERT_NE(engine::SceneManager::LoadScene(0), nullptr);
    ASSERT_TRUE(reloader.Start(content.Root()));
    ASSERT_TRUE(StepUntil([] { return Playing("TapFixture_1"); }));
  }
  // Replaces the whole file. The stream is a temporary, closed at the end of the statement, so the
  // text has been handed over before the next poll.
  void WriteContent(const std::string& file, const std::string& text) {
    std::ofstream(content.Root() + "/" + file) << text;
  }

  // The folders are declared before the world because the constructor needs their paths, and
  // members are destroyed in reverse order, so they also outlast it.
  testsupport::TempFolder data;
  boote2e::FixtureContent content;
  std::unique_ptr<engine::World> world;
  app::ContentReloader reloader;
  platform::log::Capture log;
};

TEST_F(HotReload, AChangedLevelFileRestartsTheLevelWithItsNewContent) {
  StartAndReachFirstLevel();
  ASSERT_EQ(InLevel("TapFixture_1", "Added Crate"), nullptr);
  // The old level already satisfies Playing, so only a different game pointer shows that a restart
  // happened. The old pointer is compared and never followed, as its game may be gone by then.
  TapGame::Game* before = CurrentGame();
  WriteContent("scenes/TapFixture_1.json", CHANGED_LEVEL);
  ASSERT_TRUE(StepUntil([&] { return Playing("TapFixture_1") && CurrentGame() != before; }));
  engine::GameObject* crate = InLevel("TapFixture_1", "Added Crate");
  ASSERT_NE(crate, nullptr) << "the level came back from its old parsed file";
  EXPECT_EQ(crate->GetTransform()->GetPosition(), engine::Vector3(1, 2, 0));
  EXPECT_EQ(reloader.Report(), "");
  // The restart is a retry of the same level.
  std::vector<bool> begins;
  for (const TapGame::Game::Call& call : TapGame::Game::Calls())
    if (call.what == "Begin") begins.push_back(call.isRefresh);
  // The first start is not a refresh and the restart is. The records were cleared by the fixture,
  // so these two are the only Begin calls expected.
  EXPECT_EQ(begins, (std::vector<bool>{false, true}));
}

TEST_F(HotReload, ABrokenFileIsReportedOnScreenAndTheOldLevelKeepsRunning) {
  StartAndReachFirstLevel();
  TapGame::Game* before = CurrentGame();
  // The text stops inside a string, so it cannot be parsed.
  WriteContent("scenes/TapFixture_1.json", R"({ "objects": [ { "name": "Half)");
  // The condition is never true, so this simply runs one simulated second and gives the reloader
  // about 50 polls in which to notice the file. The result is always false and is not used.
  StepUntil([] { return false; }, 1.0);
  EXPECT_EQ(CurrentGame(), before) << "the running level was replaced";
  EXPECT_TRUE(Playing("TapFixture_1"));
  const std::string& report = reloader.Report();
  EXPECT_NE(report.find("scenes/TapFixture_1.json"), std::string::npos) << report;
  EXPECT_NE(report.find("old content keeps running"), std::string::npos) << report;

  // On screen: a text of the overlay layer in the log's error colour.
  engine::Text* shown = nullptr;
  for (engine::Text* text : engine::FindObjectsOfType<engine::Text>())
    if (text->text == report) shown = text;
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(shown->IsActiveAndEnabled());
  // The colour is packed as 0xRRGGBB. For example, 0xFF8000 would give 1.0, 0.502 and 0. The
  // tolerance of 0.001 is smaller than one step of a channel, 1/255 or about 0.004.
  uint32_t rgb = platform::console::ColorOf(platform::console::LogKind::Error);
  EXPECT_NEAR(shown->color.r, ((rgb >> 16) & 255) / 255.0f, 1e-3);
  EXPECT_NEAR(shown->color.g, ((rgb >> 8) & 255) / 255.0f, 1e-3);
  EXPECT_NEAR(shown->color.b, (rgb & 255) / 255.0f, 1e-3);
  ASSERT_NE(UIManager::Instance(), nullptr);
  ASSERT_GT(UIManager::Instance()->LayerRoots.size(), static_cast<size_t>(UILayer::OVERLAY));
  EXPECT_EQ(shown->GetTransform()->GetParent(), UIManager::Instance()->LayerRoots[static_cast<size_t>(UILayer::OVERLAY)].Get());

  // Mended, it loads: the report goes and the level restarts from it.
  WriteContent("scenes/TapFixture_1.json", CHANGED_LEVEL);
  ASSERT_TRUE(StepUntil([&] { return Playing("TapFixture_1") && CurrentGame() != before; }));
  EXPECT_EQ(reloader.Report(), "");
  // The same text object is read after the restart, so it has to outlive the level: it is hidden,
  // not destroyed.
  EXPECT_FALSE(shown->IsActiveAndEnabled());
  EXPECT_NE(InLevel("TapFixture_1", "Added Crate"), nullptr);
}

TEST_F(HotReload, AChangedLanguageFileGivesTheNewText) {
  // A folder of its own instead of the packaged one the fixture links.
  namespace fs = std::filesystem;
  const fs::path languages = fs::path(content.Root()) / "streaming" / "Localizations";
  // The link's target must be read before the link is removed. Removing a link leaves its target
  // alone, while writing through it would have changed the packaged language file.
  const fs::path packaged = fs::read_symlink(languages);
  fs::remove(languages);
  fs::create_directories(languages);
  for (const fs::directory_entry& entry : fs::directory_iterator(packaged)) fs::copy_file(entry.path(), languages / entry.path().filename());
  // Starts only after the copies are in place, so the reloader watches them from the beginning and
  // the edit below is the only change.
  StartAndReachFirstLevel();
  Localization* localization = Localization::Instance();
  ASSERT_NE(localization, nullptr);
  const std::string code = localization->CurrentLanguage();
  std::optional<std::string> text = platform::fs::ReadFile((languages / (code + ".txt")).string());
  ASSERT_TRUE(text);
  // The first key of the file, given a new text.
  std::string firstLine = text->substr(0, text->find('\n'));
  ASSERT_NE(firstLine.find('|'), std::string::npos) << "the language file is not key|text lines: " << firstLine;
  std::string key = firstLine.substr(0, firstLine.find('|'));
  // Without this check, the wait below could pass at once with no reload.
  ASSERT_NE(Localization::GetTextWithID(key), "A Freshly Edited Text");
  // Only the first line changes: "K|Old" followed by other lines becomes "K|A Freshly Edited Text"
  // followed by the same lines.
  WriteContent("streaming/Localizations/" + code + ".txt", key + "|A Freshly Edited Text\n" + text->substr(text->find('\n') + 1));
  EXPECT_TRUE(StepUntil([&] { return Localization::GetTextWithID(key) == "A Freshly Edited Text"; }, 2.0));
  EXPECT_EQ(reloader.Report(), "");
}

}  // namespace
