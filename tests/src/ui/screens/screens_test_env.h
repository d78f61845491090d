#pragma once
// What the screen tests share: a content folder that shows the packaged
// content plus the test's own files (fixture level scenes, stand-in screens),
// a world with the packaged view manager, GameApplication and the event hub,
// pointer taps through the input system, and frame stepping at a fixed time.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/ui/ui.h"
#include "platform/log/log.h"
#include "src/core/events/events.h"
#include "src/core/progression/progression.h"
#include "src/localization/localization.h"
#include "src/ui/screens/screens.h"
#include "src/ui/viewstack/viewstack.h"
#include "tests/support/support.h"
#include "tests/support/tap_game/tap_game.h"

namespace screenstest {

constexpr double DT = 1.0 / 60.0;

// A content root for one test: every packaged folder and file is linked in,
// except along the paths the test writes to, which become real folders.
class ContentRoot {
 public:
  ContentRoot();
  ~ContentRoot();
  ContentRoot(const ContentRoot&) = delete;
  ContentRoot& operator=(const ContentRoot&) = delete;

  bool Found() const { return found_; }
  // Writes <relative> ("scenes/Tap_1.json") under the root.
  void Write(const std::string& relative, const std::string& text);
  const std::string& Path() const { return root_; }

 private:
  // Turns the linked folder at `relative` (and the folders above it) into a
  // real folder whose entries link to the packaged ones.
  void Unfold(const std::filesystem::path& relative);

  testsupport::TempFolder folder_{"dw-screens-content"};
  testsupport::TempFolder data_{"dw-screens-data"};
  testsupport::StateGuard guard_;  // after the folders: it closes the store before they go
  std::string packaged_;
  std::string root_;
  bool found_ = false;
};

class ScreensTest : public ::testing::Test {
 protected:
  ScreensTest();
  ~ScreensTest() override;
  void SetUp() override;
  // Fails the test on any warning or error line the test did not allow.
  void TearDown() override;
  // Lets warning lines that contain `part` pass.
  void AllowWarnings(const std::string& part) { allowedWarnings_.push_back(part); }

  // Steps frames of DT until `done` holds; false after maxFrames.
  bool StepUntil(const std::function<bool()>& done, int maxFrames = 600);
  void Frames(int count) { world->Run(count, DT); }
  // A press and a release one frame later at a view-pixel point; steps both frames.
  void Tap(engine::Vector2 at);
  static engine::Vector2 Centre(const engine::Rect& rect) { return {rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f}; }

  // Pushes a packaged view and steps until its show has ended; null on failure.
  UIView* Push(const std::string& path, UILayer layer = UILayer::FOREGROUND);
  template <class T>
  T* PushAs(const std::string& path, UILayer layer = UILayer::FOREGROUND) {
    return dynamic_cast<T*>(Push(path, layer));
  }
  // Loads a language of the packaged tables (the Localization manager is made on first use).
  bool LoadLanguage(const std::string& code);
  // Replaces a language's table with the test's own lines ("KEY|TEXT"); load it after.
  void WriteLanguageFile(const std::string& code, const std::string& lines);

  ContentRoot content;
  platform::log::Capture log;
  std::unique_ptr<engine::World> world;
  UIManager* manager = nullptr;
  GameApplication* app = nullptr;
  EventListener* hub = nullptr;
  Localization* localization = nullptr;

 private:
  std::vector<std::string> allowedWarnings_;
};

// A level scene without a mini-game.
std::string EmptyLevelScene();
// A screen template whose view has no animation (stand-ins for screens other parts add).
std::string PlainViewPrefab(const std::string& name);

// A game view on fixture tap levels.
class GameViewTest : public ScreensTest {
 protected:
  // Writes the levels, hands their names to GameApplication as the list, and
  // pushes the game view; steps until the first level runs.
  void StartWith(const std::vector<std::string>& levels, const std::string& scene = TapGame::LevelScene()) {
    for (const std::string& level : levels) content.Write("scenes/" + level + ".json", scene);
    app->GenerateLevelList(levels);
    view = PushAs<GameView>("UI/Views/Game");
    ASSERT_NE(view, nullptr);
    view->Begin();
    ASSERT_TRUE(RunsLevel(levels.front()));
  }

  bool RunsLevel(const std::string& level) {
    return StepUntil([&] { return view->GetState() == GameView::State::RUN && view->GetLevelNameInPlay() == level; });
  }

  TapGame::Game* CurrentGame() const { return dynamic_cast<TapGame::Game*>(app->GetCurrentGame()); }

  // Taps the winning (left) or losing (right) half of the screen.
  void Play(bool win) { Tap({win ? 100.0f : 440.0f, 300.0f}); }

  ResultView* WaitForResult() {
    ResultView* result = nullptr;
    StepUntil([&] { return (result = manager->GetActiveView<ResultView>(UILayer::FOREGROUND)) != nullptr; });
    return result;
  }

  std::vector<std::string> LoadedScenes() const {
    std::vector<std::string> names;
    for (int i = 0; i < engine::SceneManager::SceneCount(); ++i)
      names.push_back(engine::SceneManager::GetSceneAt(i)->GetName());
    return names;
  }

  GameView* view = nullptr;
};

}  // namespace screenstest
