// The splash and debug screens and the development test loader.

#include "engine/gfx/gfx.h"
#include "platform/console/console.h"
#include "tests/src/ui/screens/screens_test_env.h"

namespace screenstest {
namespace {

// Measures the splash fades in counted frames, checks what the debug screen shows and does to the
// running game, and checks when the test loader loads a level. Time moves just when a test steps
// frames, so a duration is a frame count times DT. The splash tests push and pop on the overlay
// layer and wait for the callbacks of the view manager. The debug tests first start a game on
// fixture levels, since their screen is opened from the game view.
glm::vec3 Rgb(const std::string& hex) {
  // Expects RRGGBB without a leading #. For example FF8000 gives red 255 / 255 = 1, green 128 /
  // 255 = 0.502 and blue 0.
  const unsigned v = std::stoul(hex, nullptr, 16);
  return {((v >> 16) & 255) / 255.0f, ((v >> 8) & 255) / 255.0f, (v & 255) / 255.0f};
}

// A CanvasGroup wins over the object's own colour because its alpha covers the children too. The
// object needs either a group or a Graphic.
float AlphaOf(engine::GameObject* object) {
  if (auto* group = object->GetComponent<engine::CanvasGroup>()) return group->alpha;
  return object->GetComponent<engine::Graphic>()->color.a;
}

class Splash : public ScreensTest {
 protected:
  // Pushes the splash and counts the frames until the view stack hands it over.
  SplashView* PushCounting(int& frames) {
    SplashView* splash = nullptr;
    manager->PushView("UI/Views/Splash", UILayer::OVERLAY, [&](UIView* view) { splash = dynamic_cast<SplashView*>(view); });
    frames = 0;
    // Gives up after 600 frames, 10 s, and returns null. A view of another type also ends here,
    // because the cast in the callback leaves the pointer null.
    while (!splash && frames < 600) {
      Frames(1);
      ++frames;
    }
    return splash;
  }
  // Returns 600 when the callback does not come, which is 10 s and far outside what the caller
  // accepts.
  int PopCounting() {
    bool done = false;
    manager->PopView(UILayer::OVERLAY, [&] { done = true; });
    int frames = 0;
    while (!done && frames < 600) {
      Frames(1);
      ++frames;
    }
    return frames;
  }
};

TEST_F(Splash, ShowFadesTheLogoInWithTheSoundLogoAndTakesFadingTimePlusATenth) {
  int frames = 0;
  SplashView* splash = nullptr;
  // Pushed by hand and not through PushCounting(), because the starting alphas have to be read
  // before the first frame is stepped.
  manager->PushView("UI/Views/Splash", UILayer::OVERLAY, [&](UIView* view) { splash = dynamic_cast<SplashView*>(view); });
  // The view exists from the push on; the stack lists it once its show is over.
  SplashView* live = engine::FindObjectOfType<SplashView>();
  ASSERT_NE(live, nullptr);
  EXPECT_FLOAT_EQ(AlphaOf(live->logo.Get()), 0.0f) << "the logo starts hidden";
  EXPECT_FLOAT_EQ(AlphaOf(live->sublogo.Get()), 0.0f);
  EXPECT_FLOAT_EQ(AlphaOf(live->background.Get()), 1.0f) << "the background stays opaque";
  Frames(int(0.5 / DT));
  // 30 frames are 0.5 s, about half of the fade. The wide range checks that the logo is on its way
  // without fixing the curve.
  const float halfway = AlphaOf(live->logo.Get());
  EXPECT_GT(halfway, 0.3f);
  EXPECT_LT(halfway, 0.7f);
  while (!splash && frames < 600) {
    Frames(1);
    ++frames;
  }
  ASSERT_EQ(splash, live);
  // The 30 frames stepped before the loop are added back. 1.1 s is 66 frames, so the loop should
  // add about 36; two frames either way are accepted.
  const double seconds = (frames + int(0.5 / DT)) * DT;
  EXPECT_NEAR(seconds, 1.1, 2 * DT);
  EXPECT_FLOAT_EQ(AlphaOf(splash->logo.Get()), 1.0f);
  EXPECT_FLOAT_EQ(AlphaOf(splash->sublogo.Get()), 1.0f);
}

TEST_F(Splash, HideFadesEverythingAndThePopWaitsForFadingTime) {
  int frames = 0;
  SplashView* splash = PushCounting(frames);
  ASSERT_NE(splash, nullptr);
  // Changed after the show, so the pop has to take its length from the field as it stands then: 2
  // s is 120 frames.
  splash->fadingTime = 2.0f;
  // A Ref turns empty when its object is destroyed, so it can be asked after the pop, when a plain
  // pointer would dangle.
  engine::Ref<engine::GameObject> background(splash->background.Get());
  const int popFrames = PopCounting();
  EXPECT_NEAR(popFrames * DT, 2.0, 2 * DT);
  EXPECT_FALSE(background) << "the splash is gone once its pop called back";
}

TEST_F(Splash, WithoutASublogoOnlyLogoAndBackgroundFade) {
  int frames = 0;
  SplashView* splash = PushCounting(frames);
  ASSERT_NE(splash, nullptr);
  // The object is remembered before the field is cleared; it stays in the view, and its alpha
  // shows whether the fade still touched it.
  engine::GameObject* sublogo = splash->sublogo.Get();
  splash->sublogo = nullptr;
  manager->PopView(UILayer::OVERLAY);
  // Stops in the middle of the pop on purpose: once the pop is over, the view and the alphas read
  // below are gone.
  Frames(int(0.5 / DT));
  EXPECT_LT(AlphaOf(splash->logo.Get()), 0.7f);
  EXPECT_LT(AlphaOf(splash->background.Get()), 0.7f);
  EXPECT_FLOAT_EQ(AlphaOf(sublogo), 1.0f);
}

class Debug : public GameViewTest {
 protected:
  // The tests here that use it enable debug mode first.
  platform::console::Console& Console() { return app->GetTerminal()->GetConsole(); }
};

TEST_F(Debug, OpensWithTheConsoleLogInColourAndScrolledToTheEnd) {
  StartWith({"Tap_1", "Tap_2"});
  app->EnableDebugMode();
  // Drops whatever was logged up to now, because the whole text is compared below.
  Console().Clear();
  Console().Log(platform::console::LogKind::Message, "one");
  Console().Log(platform::console::LogKind::Warning, "two");
  Console().Error("three");
  view->ShowDebugView();
  DebugView* debug = nullptr;
  ASSERT_TRUE(StepUntil([&] { return (debug = manager->GetActiveView<DebugView>(UILayer::FOREGROUND)) && manager->IsReady(); }));
  using platform::console::ColorHex;
  using platform::console::LogKind;
  // Clearing the console logs no line; the three lines follow in order.
  const std::string expected = "<color=#" + ColorHex(LogKind::Message) + ">one</color>\n" + "<color=#" +
                               ColorHex(LogKind::Warning) + ">two</color>\n" + "<color=#" + ColorHex(LogKind::Error) +
                               ">three</color>\n";
  EXPECT_EQ(debug->logText->text, expected);
  // Position 0 is the bottom of the scrolled text, where the newest line stands.
  EXPECT_FLOAT_EQ(debug->logScrollRect->GetVerticalNormalizedPosition(), 0.0f);
  EXPECT_EQ(debug->logScrollRect->GetVelocity(), engine::Vector2(0, 1000));

  Console().Print("four");
  EXPECT_NE(debug->logText->text.find(">four</color>\n"), std::string::npos) << "a new line shows at once";

  // Run through the command line: the echo and the answer both show.
  debug->commandInput->SetText("whoami");
  debug->EnterCommand();
  // The answer to whoami is the name of the level in play, here the first of the list.
  EXPECT_NE(debug->logText->text.find(">Tap_1</color>"), std::string::npos);
  EXPECT_EQ(debug->commandInput->text, "");
}

TEST_F(Debug, LogLinesAreNotReadAsTextTags) {
  StartWith({"Tap_1"});
  app->EnableDebugMode();
  Console().Clear();
  Console().Print("<size=900>huge</size> <color=#00FF00>green</color>");
  view->ShowDebugView();
  DebugView* debug = nullptr;
  ASSERT_TRUE(StepUntil([&] { return (debug = manager->GetActiveView<DebugView>(UILayer::FOREGROUND)) != nullptr; }));
  // Parsed with the same kind of reader the text uses, at size 30 in white. Had the typed tags
  // counted, the line would split into several runs, one of them at size 900 and one in green.
  const auto runs = engine::gfx::ParseRichText(debug->logText->text, 30.0f, glm::vec4(1.0f));
  // The whole line is one run in the line's own colour at the text's size;
  // only the line feed after its closing tag is outside it.
  ASSERT_FALSE(runs.empty());
  EXPECT_NE(runs[0].text.find("huge"), std::string::npos);
  EXPECT_NE(runs[0].text.find("green"), std::string::npos);
  EXPECT_EQ(runs[0].color, glm::vec4(Rgb(platform::console::ColorHex(platform::console::LogKind::ShellMessage)), 1.0f));
  for (const auto& run : runs) EXPECT_FLOAT_EQ(run.size, 30.0f) << run.text;
}

TEST_F(Debug, TogglesTheConsoleAndTheTopBarAndResetsTheGame) {
  StartWith({"Tap_1", "Tap_2"});
  app->EnableDebugMode();
  view->ShowDebugView();
  DebugView* debug = nullptr;
  ASSERT_TRUE(StepUntil([&] { return (debug = manager->GetActiveView<DebugView>(UILayer::FOREGROUND)) && manager->IsReady(); }));
  EXPECT_FALSE(debug->consolePanel->IsActiveSelf());
  debug->ToggleConsole();
  EXPECT_TRUE(debug->consolePanel->IsActiveSelf());
  debug->ToggleHUD();
  // The bar belongs to the game view below the debug screen, so it is checked there.
  EXPECT_FALSE(view->topPanel->IsActiveSelf());
  debug->ToggleHUD();
  EXPECT_TRUE(view->topPanel->IsActiveSelf());

  debug->ResetGame();
  // The first level of the list has index 0, so -1 stands before the list: no level of it is
  // current.
  EXPECT_EQ(app->levelIndexPos, -1);
  EXPECT_TRUE(dynamic_cast<TapGame::Game*>(app->GetCurrentGame())->HasWon()) << "the loaded game wins at once";
}

TEST_F(Debug, WithoutDebugModeTheLogIsEmptyAndCommandsGoNowhere) {
  StartWith({"Tap_1"});
  view->ShowDebugView();
  DebugView* debug = nullptr;
  ASSERT_TRUE(StepUntil([&] { return (debug = manager->GetActiveView<DebugView>(UILayer::FOREGROUND)) != nullptr; }));
  EXPECT_EQ(debug->logText->text, "");
  debug->commandInput->SetText("reset");
  debug->EnterCommand();
  // Still the index of the running first level; ResetGame() would have made it -1.
  EXPECT_EQ(app->levelIndexPos, 0);
}

class Loader : public ScreensTest {};

TEST_F(Loader, LoadsItsLevelOnceAndReplacesItOnTheNextLoad) {
  content.Write("scenes/Tap_1.json", TapGame::LevelScene());
  auto* loader = engine::GameObject::Create("Loader")->AddComponent<TestLoader>();
  // Switched off before the first frame, so the start step loads nothing and the two calls below
  // are the sole cause of a load.
  loader->autoLoad = false;
  loader->levelName = "Tap_1";
  loader->LoadLevel();
  loader->LoadLevel();
  ASSERT_TRUE(StepUntil([&] { return !loader->isLoading; }));
  // Counts loaded scenes by name, so a second copy of the level shows up as 2.
  auto count = [] {
    int n = 0;
    for (int i = 0; i < engine::SceneManager::SceneCount(); ++i) n += engine::SceneManager::GetSceneAt(i)->GetName() == "Tap_1";
    return n;
  };
  EXPECT_EQ(count(), 1) << "two quick calls start one load";
  EXPECT_EQ(loader->currentLevelName, "Tap_1");
  EXPECT_TRUE(TapGame::Game::Calls().empty()) << "the level's game is not begun";

  // Unlike the quick second call above, this one comes after the load has ended, so it does load
  // again.
  loader->LoadLevel();
  ASSERT_TRUE(StepUntil([&] { return !loader->isLoading; }));
  EXPECT_EQ(count(), 1) << "the earlier copy was unloaded first";
}

TEST_F(Loader, LoadsAtItsStartStepWhenAutoLoadIsOn) {
  content.Write("scenes/Tap_1.json", TapGame::LevelScene());
  auto* loader = engine::GameObject::Create("Loader")->AddComponent<TestLoader>();
  // The name is set before any frame is stepped, in time for the start step. autoLoad is left at
  // its default, which this test relies on being on.
  loader->levelName = "Tap_1";
  // Ten frames are allowed instead of the usual 600, so a load that starts late fails the test.
  ASSERT_TRUE(StepUntil([&] { return loader->currentLevelName == "Tap_1"; }, 10));
  EXPECT_NE(engine::SceneManager::GetSceneByName("Tap_1"), nullptr);
}

}  // namespace
}  // namespace screenstest
