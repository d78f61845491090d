// The road of a level through the game view, on fixture levels of a tap
// game: load, begin, win or lose, result screen, next level.

#include "engine/physics/physics.h"
#include "tests/src/ui/screens/screens_test_env.h"

namespace screenstest {
namespace {

using GameViewRoad = GameViewTest;

using Calls = std::vector<std::tuple<std::string, std::string, bool>>;
// Turns the recorded calls into tuples, so a test can compare the whole history in one go: a
// missing, extra or misplaced Begin or End fails, and so does a wrong refresh flag.
Calls CallsOf(const std::vector<TapGame::Game::Call>& calls) {
  Calls out;
  for (const auto& c : calls) out.emplace_back(c.what, c.level, c.isRefresh);
  return out;
}

TEST_F(GameViewRoad, BeginLoadsTheFirstUnplayedLevelAndBeginsItsGame) {
  StartWith({"Tap_1", "Tap_2", "Tap_3"});
  ASSERT_NE(CurrentGame(), nullptr);
  EXPECT_EQ(CurrentGame()->Level(), "Tap_1");
  EXPECT_TRUE(CurrentGame()->IsRunning());
  EXPECT_EQ(CallsOf(TapGame::Game::Calls()), (Calls{{"Begin", "Tap_1", false}}));
  EXPECT_TRUE(engine::Physics::IsSimulating());
  EXPECT_FALSE(view->IsLoadingLevel());
  EXPECT_TRUE(log.Contains("GAMELOG")) << "the start of a level is logged";
  EXPECT_TRUE(log.Contains("START: Tap_1"));
}

TEST_F(GameViewRoad, WinShowsTheResultWhileTheNextLevelLoadsAndNextTakesThePlayerThere) {
  StartWith({"Tap_1", "Tap_2", "Tap_3"});
  Play(true);
  ResultView* result = WaitForResult();
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(view->GetState(), GameView::State::RESULT);
  EXPECT_EQ(view->GetLoadingLevelName(), "Tap_2") << "the next level loads while the result shows";
  EXPECT_EQ(app->savedLevelHashes.size(), 1u) << "the won level is saved";
  EXPECT_EQ(result->GetEndContentID(), "END_TAP_1");
  EXPECT_EQ(result->GetPercent(), 68) << "index 2 of 3: 2 / 3 x 96 = 64, + 4";
  ASSERT_TRUE(StepUntil([&] { return result->IsNextButtonShown(); }));
  EXPECT_EQ(result->nextButton->GetName(), ResultView::NEXT_BUTTON_NAME);
  // The old level is still there; the new one waits for the press.
  EXPECT_EQ(LoadedScenes(), (std::vector<std::string>{"Untitled", "Tap_1"}));
  Frames(30);
  EXPECT_EQ(view->GetLevelNameInPlay(), "Tap_1") << "nothing moves on without the press";

  // The press destroys the result screen, so result may not be used after it. The Ref reads as
  // null once its object is gone, which makes the destruction itself testable.
  engine::Ref<ResultView> resultRef(result);
  Tap(Centre(result->GetNextButtonScreenRect()));
  ASSERT_TRUE(RunsLevel("Tap_2"));
  EXPECT_EQ(resultRef.Get(), nullptr) << "the result screen was popped and destroyed";
  EXPECT_EQ(manager->GetStack(UILayer::FOREGROUND).size(), 1u);
  EXPECT_EQ(LoadedScenes(), (std::vector<std::string>{"Untitled", "Tap_2"})) << "the old level was unloaded";
  // The End of a won level carries false, as the player moves on; after a loss it carries true,
  // because the same level begins again.
  EXPECT_EQ(CallsOf(TapGame::Game::Calls()),
            (Calls{{"Begin", "Tap_1", false}, {"End", "Tap_1", false}, {"Begin", "Tap_2", false}}));
  EXPECT_EQ(CurrentGame()->Level(), "Tap_2");
  EXPECT_TRUE(engine::Physics::IsSimulating());
}

TEST_F(GameViewRoad, LossReplaysTheSameLevelWithoutAVersionCheck) {
  int versionQueries = 0;
  // The hook counts how often the view asks and reports no check in progress, so the first level's
  // check is over after one question and a later one would show in the count.
  ScreenHooks::Get().isVersionChecking = [&] {
    ++versionQueries;
    return false;
  };
  StartWith({"Tap_1", "Tap_2"});
  EXPECT_EQ(versionQueries, 1) << "a new level checks for a newer build";
  TapGame::Game* first = CurrentGame();
  engine::Ref<TapGame::Game> firstRef(first);

  Play(false);
  // A replay has the same level name as the play before it, so only a different game object tells
  // the two apart. The Ref keeps that comparison valid after the old game is destroyed, and the
  // first condition covers moments with no current game.
  ASSERT_TRUE(StepUntil([&] { return CurrentGame() && CurrentGame() != firstRef.Get() && view->GetState() == GameView::State::RUN; }));
  EXPECT_EQ(view->GetGameResult(), GameView::GameResult::LOSE);
  EXPECT_EQ(view->GetLevelNameInPlay(), "Tap_1");
  EXPECT_EQ(CallsOf(TapGame::Game::Calls()), (Calls{{"Begin", "Tap_1", false}, {"End", "Tap_1", true}, {"Begin", "Tap_1", true}}));
  EXPECT_EQ(LoadedScenes(), (std::vector<std::string>{"Untitled", "Tap_1"})) << "one copy of the level, not two";
  EXPECT_EQ(manager->GetActiveView<ResultView>(UILayer::FOREGROUND), nullptr);
  EXPECT_TRUE(app->savedLevelHashes.empty());
  EXPECT_EQ(versionQueries, 1) << "a replay does not check the version";
}

TEST_F(GameViewRoad, LastLevelShowsComeBackTomorrowAndNoNextButton) {
  ASSERT_TRUE(LoadLanguage("EN"));
  StartWith({"Tap_1"});
  Play(true);
  ResultView* result = WaitForResult();
  ASSERT_NE(result, nullptr);
  // About five seconds pass, so a next button that merely comes late would have shown by now.
  Frames(300);
  EXPECT_EQ(result->GetEndContentID(), "UI_COMEBACKTOMOROW");
  EXPECT_EQ(result->endContent->text, Localization::GetTextWithID("UI_COMEBACKTOMOROW"));
  EXPECT_NE(result->endContent->text, "UI_COMEBACKTOMOROW") << "the English text, not the key";
  EXPECT_FALSE(result->nextButton->IsActiveInHierarchy());
  EXPECT_FALSE(result->IsNextButtonShown());
  EXPECT_FALSE(view->IsLoadingLevel());
  EXPECT_TRUE(app->savedLevelHashes.empty()) << "the last level is not marked, so it is offered again";
  EXPECT_EQ(result->GetPercent(), 95) << "index 1 of 1 gives 100, lowered to 95";
}

TEST_F(GameViewRoad, LevelWithoutAMiniGameCountsAsLostAndIsLoadedAgain) {
  AllowWarnings("GameView: level \"Empty_1\" has no mini-game; it counts as lost");
  content.Write("scenes/Empty_1.json", EmptyLevelScene());
  app->GenerateLevelList({"Empty_1"});
  view = PushAs<GameView>("UI/Views/Game");
  ASSERT_NE(view, nullptr);
  view->Begin();
  ASSERT_TRUE(StepUntil([&] { return view->GetState() == GameView::State::SHOW_ICON; }));
  EXPECT_EQ(view->GetGameResult(), GameView::GameResult::LOSE);
  // The icon plays, the level loads again, and the copy before it goes away.
  ASSERT_TRUE(StepUntil([&] { return view->GetState() == GameView::State::RUN; }));
  // A second lost round shows that the reloaded copy is judged like the first and that the cycle
  // does not stall. The scene list is read in RUN, when the previous copy must be gone.
  ASSERT_TRUE(StepUntil([&] { return view->GetState() == GameView::State::SHOW_ICON; }));
  ASSERT_TRUE(StepUntil([&] { return view->GetState() == GameView::State::RUN; }));
  EXPECT_EQ(LoadedScenes(), (std::vector<std::string>{"Untitled", "Empty_1"}));
  EXPECT_GE(log.Count("has no mini-game"), 2);
}

TEST_F(GameViewRoad, WithoutAResultScreenAWinGoesOnToTheNextLevel) {
  AllowWarnings("UI/Views/Result");
  // This prefab takes the place of the packaged result screen and carries no ResultView, so the
  // win has no next button to wait for. The view must then move on to Tap_2 by itself.
  content.Write("resources/UI/Views/Result.json", R"({ "name": "Result", "components": [ { "type": "RectTransform" } ] })");
  StartWith({"Tap_1", "Tap_2"});
  Play(true);
  ASSERT_TRUE(RunsLevel("Tap_2"));
  EXPECT_EQ(LoadedScenes(), (std::vector<std::string>{"Untitled", "Tap_2"}));
}

TEST_F(GameViewRoad, SecondLoadWhileOneIsInProgressIsIgnored) {
  content.Write("scenes/Tap_1.json", TapGame::LevelScene());
  content.Write("scenes/Tap_2.json", TapGame::LevelScene());
  app->GenerateLevelList({"Tap_1", "Tap_2"});
  view = PushAs<GameView>("UI/Views/Game");
  ASSERT_NE(view, nullptr);
  // No frame runs between these four calls, so the load of Tap_1 is still in progress when the
  // other three arrive. Each must be dropped, not queued: the ten frames further down give a
  // queued one time to appear as another scene or Begin.
  view->LoadLevel("Tap_1");
  view->LoadLevel("Tap_2");
  view->RefreshLevel();
  view->NextLevel();
  EXPECT_EQ(view->GetLoadingLevelName(), "Tap_1");
  ASSERT_TRUE(RunsLevel("Tap_1"));
  Frames(10);
  EXPECT_EQ(LoadedScenes(), (std::vector<std::string>{"Untitled", "Tap_1"}));
  EXPECT_EQ(CallsOf(TapGame::Game::Calls()), (Calls{{"Begin", "Tap_1", false}}));
}

TEST_F(GameViewRoad, PhysicsIsOffFromActivationUntilTheNewGameBegins) {
  StartWith({"Tap_1", "Tap_2"});
  Play(true);
  ResultView* result = WaitForResult();
  ASSERT_NE(result, nullptr);
  ASSERT_TRUE(StepUntil([&] { return result->IsNextButtonShown(); }));
  result->OnNextClicked();
  // Between the press and the new level's begin, physics never runs.
  bool sawOff = false;
  // The wait stops at the first look that finds Tap_2 in play, when physics must be on again. One
  // look with physics off while Tap_1 is still the named level is enough for sawOff.
  ASSERT_TRUE(StepUntil([&] {
    if (view->GetLevelNameInPlay() == "Tap_2") return true;
    if (!engine::Physics::IsSimulating()) sawOff = true;
    EXPECT_TRUE(view->GetLevelNameInPlay() == "Tap_1");
    return false;
  }));
  EXPECT_TRUE(sawOff);
  EXPECT_TRUE(engine::Physics::IsSimulating());
}

TEST_F(GameViewRoad, SkipMovesOnOnlyWhenTheRewardedAdPaysOrInDebugMode) {
  StartWith({"Tap_1", "Tap_2", "Tap_3"});
  EXPECT_FALSE(view->IsSkipButtonShown()) << "no rewarded ad is ready";
  view->NextLevel();
  Frames(30);
  EXPECT_EQ(view->GetLevelNameInPlay(), "Tap_1") << "no ad, no skip";

  std::function<void()> reward;
  // The hook keeps the reward callback instead of calling it, so the test can hold the ad open and
  // pay out when it chooses. The view must move on from that callback, not from the call that
  // shows the ad.
  ScreenHooks::Get().showRewardedAd = [&](std::function<void()> onSuccess) { reward = std::move(onSuccess); };
  view->NextLevel();
  ASSERT_TRUE(reward);
  Frames(10);
  EXPECT_EQ(view->GetLevelNameInPlay(), "Tap_1") << "an ad that is still up skips nothing";
  reward();
  ASSERT_TRUE(RunsLevel("Tap_2"));
  EXPECT_EQ(app->savedLevelHashes.size(), 1u) << "the skipped level counts as played";
  EXPECT_EQ(CallsOf(TapGame::Game::Calls()),
            (Calls{{"Begin", "Tap_1", false}, {"End", "Tap_1", false}, {"Begin", "Tap_2", false}}));

  // Cleared so that a reward found set below could only come from the hook being called again.
  reward = nullptr;
  app->EnableDebugMode();
  view->SetSkipActive(false);
  EXPECT_TRUE(view->IsSkipButtonShown()) << "debug mode keeps the skip button on";
  view->NextLevel();
  EXPECT_FALSE(reward) << "debug mode skips without an ad";
  ASSERT_TRUE(RunsLevel("Tap_3"));
}

struct ReviewCase {
  std::vector<std::string> levels;
  int reviewLevel;
  bool rates;
};

class GameViewReview : public GameViewRoad, public ::testing::WithParamInterface<ReviewCase> {};

// The index compared is the won level's (its position before NextLevel moves on).
TEST_P(GameViewReview, PushesTheRatingScreenAtTheEndOfReviewLevels) {
  // A plain prefab under the rating screen's path is enough, since the test asks only whether
  // something lies on the overlay layer.
  content.Write("resources/UI/Views/Rate.json", PlainViewPrefab("Rate"));
  app->reviewLevel = GetParam().reviewLevel;
  StartWith(GetParam().levels);
  Play(true);
  ASSERT_NE(WaitForResult(), nullptr);
  EXPECT_EQ(!manager->IsLayerEmpty(UILayer::OVERLAY), GetParam().rates);
}

// The level won is the first, index 1. The first case rates by its name, in mixed case, although
// the review level is 10; the second rates because 1 equals the review level. In the third, 2 is
// the index of the level coming next, so comparing after the move would rate by mistake. The last
// has neither reason.
INSTANTIATE_TEST_SUITE_P(Levels, GameViewReview,
                         ::testing::Values(ReviewCase{{"ReViEw_1", "Tap_2"}, 10, true},
                                           ReviewCase{{"Tap_1", "Tap_2"}, 1, true},
                                           ReviewCase{{"Tap_1", "Tap_2", "Tap_3"}, 2, false},
                                           ReviewCase{{"Tap_1", "Tap_2"}, 10, false}));

TEST_F(GameViewRoad, NewerBuildOnStorePushesTheUpdateScreenAfterTheCheckEnds) {
  content.Write("resources/UI/Views/Update.json", PlainViewPrefab("Update"));
  bool checking = true;
  int resets = 0;
  ScreenHooks::Get().isVersionChecking = [&] { return checking; };
  // A newer build is reported from the start, so the running check alone holds the update screen
  // back. Once checking turns false, a few frames let the view notice it, reset the checker once
  // and push the screen above the game view.
  ScreenHooks::Get().hasNewVersionOnStore = [] { return true; };
  ScreenHooks::Get().resetVersionChecker = [&] { ++resets; };
  StartWith({"Tap_1", "Tap_2"});
  Frames(10);
  EXPECT_EQ(manager->GetStack(UILayer::FOREGROUND).size(), 1u) << "waits while the check runs";
  checking = false;
  Frames(3);
  ASSERT_EQ(manager->GetStack(UILayer::FOREGROUND).size(), 2u);
  EXPECT_EQ(resets, 1);
}

}  // namespace
}  // namespace screenstest
