// What the game view shows around a level: percentage, score and progress,
// the intro dialog, the skip and debug buttons, the top bar and the effects.

#include "tests/src/ui/screens/screens_test_env.h"

namespace screenstest {
namespace {

// The expected values fit index / total x 96, cut to a whole number, plus 4, then held within 5 to
// 95. For 20 of 40 that is 48 + 4 = 52; for 1 of 40 it is 2.4, cut to 2, + 4 = 6. A missing index
// or an empty list gives the lower bound.
TEST(GameViewPercent, ScalesTheLevelIndexOverTheListWithinFiveToNinetyFive) {
  struct Case {
    int index, total, percent;
  };
  const Case cases[] = {
      {12, 40, 32},  // 28.8 -> 28, + 4
      {1, 40, 6},
      {40, 40, 95},  // 100 lowered
      {0, 40, 5},    // 4 raised
      {-1, 40, 5},   // no index
      {3, 0, 5},     // no list
      {20, 40, 52},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GameView::ComputePercent(c.index, c.total), c.percent) << c.index << " of " << c.total;
}

class GameViewDisplay : public GameViewTest {};

TEST_F(GameViewDisplay, ScoreStaysBetweenZeroAndTheCompleteScoreAndShowsAsAFraction) {
  StartWith({"Tap_1"}, TapGame::LevelScene("SCORE", 10));
  engine::GameObject* display = view->animScore->GetGameObject();
  EXPECT_TRUE(display->IsActiveInHierarchy());
  EXPECT_FALSE(view->objProgress->IsActiveSelf());
  EXPECT_EQ(view->l_score->text, "0/10") << "a new level starts its score line afresh";
  struct Step {
    int add, score;
  };
  // The steps build on one another, so their order matters: 0 + 2 = 2, 2 - 3 is raised to 0, 0 + 7
  // = 7, 7 + 5 is lowered to 10, and 10 - 1 = 9. The last two show that the surplus is dropped,
  // not remembered.
  const Step steps[] = {{2, 2}, {-3, 0}, {7, 7}, {5, 10}, {-1, 9}};
  for (const Step& s : steps) {
    view->OnScore(s.add);
    EXPECT_EQ(view->GetScore(), s.score) << "after adding " << s.add;
    EXPECT_EQ(view->l_score->text, std::to_string(s.score) + "/10");
  }
  // The trigger is read before another frame runs, while it is still pending; the next frame's
  // animator update turns it into the Bump state.
  EXPECT_TRUE(view->animScore->IsTriggerSet("active"));
  Frames(1);
  EXPECT_TRUE(view->animScore->IsInState("Bump"));
}

// The win comes from the tap, with the score at 4 of 10, so there is room to grow and only the
// ended game can hold back the 3 points added afterwards.
TEST_F(GameViewDisplay, ScoreIsIgnoredOnceTheGameHasEnded) {
  StartWith({"Tap_1", "Tap_2"}, TapGame::LevelScene("SCORE", 10));
  view->OnScore(4);
  Tap({100, 300});  // wins
  Frames(1);
  ASSERT_EQ(view->GetState(), GameView::State::SHOW_ICON);
  view->OnScore(3);
  EXPECT_EQ(view->GetScore(), 4);
  EXPECT_EQ(view->l_score->text, "4/10");
}

// The bar is placed by its x offset, from -700 when empty to 0 when full. With a complete score of
// 4 each point is worth 700 / 4 = 175, so one point gives -525. Ten more would make 11, which is
// held at 4 and leaves the bar at 0.
TEST_F(GameViewDisplay, ProgressModeMovesTheBarFromEmptyToFull) {
  StartWith({"Tap_1"}, TapGame::LevelScene("PROGRESS", 4));
  EXPECT_TRUE(view->objProgress->IsActiveInHierarchy());
  EXPECT_FALSE(view->animScore->GetGameObject()->IsActiveSelf());
  EXPECT_FLOAT_EQ(view->tfProgress->anchoredPosition.x, -700.0f);
  view->OnScore(1);
  EXPECT_FLOAT_EQ(view->tfProgress->anchoredPosition.x, -525.0f);
  view->OnScore(10);
  EXPECT_FLOAT_EQ(view->tfProgress->anchoredPosition.x, 0.0f);
  Frames(2);
  EXPECT_FLOAT_EQ(view->tfProgress->anchoredPosition.x, 0.0f) << "layout keeps where the bar was put";
}

TEST_F(GameViewDisplay, NormalModeShowsNeitherScoreNorProgress) {
  StartWith({"Tap_1"});
  view->OnScore(3);
  EXPECT_FALSE(view->objProgress->IsActiveSelf());
  EXPECT_FALSE(view->animScore->GetGameObject()->IsActiveSelf());
}

TEST_F(GameViewDisplay, IntroDialogTakesTheGamesColourAndClosesAfterFiveSeconds) {
  StartWith({"Tap_1"}, TapGame::LevelScene("NORMAL", 0, 3));
  EXPECT_EQ(view->imgCoverTop->color, view->listColor[3]);
  EXPECT_TRUE(view->IsDialogOpen());
  Frames(1);
  EXPECT_TRUE(view->dialogAnimator->IsInState("Show"));
  // The dialog must be open at about 4.8 s and closed at about 5.2 s. The margin on both sides of
  // five seconds absorbs the cut to whole frames and the frame already run.
  Frames(int(4.8 / DT));
  EXPECT_TRUE(view->IsDialogOpen());
  Frames(int(0.4 / DT));
  EXPECT_FALSE(view->IsDialogOpen());
  EXPECT_TRUE(view->dialogAnimator->IsInState("Hide"));
}

class GameViewColourId : public GameViewTest, public ::testing::WithParamInterface<int> {};

TEST_P(GameViewColourId, OutsideTheListFallsBackToTheFirstColour) {
  StartWith({"Tap_1"}, TapGame::LevelScene("NORMAL", 0, GetParam()));
  // The size is pinned because the id 8 below is past the end only while the list holds eight
  // colours.
  ASSERT_EQ(view->listColor.size(), 8u);
  EXPECT_EQ(view->imgCoverTop->color, view->listColor[0]);
}

// 8 is one past the eight colours of the packaged game view.
INSTANTIATE_TEST_SUITE_P(Ids, GameViewColourId, ::testing::Values(0, -2, 8, 100));

TEST_F(GameViewDisplay, TheEndOfPlayClosesTheDialogAtOnce) {
  StartWith({"Tap_1", "Tap_2"});
  ASSERT_TRUE(view->IsDialogOpen());
  Tap({440, 300});  // loses
  EXPECT_FALSE(view->IsDialogOpen());
  Frames(1);
  EXPECT_TRUE(view->dialogAnimator->IsInState("Hide"));
}

TEST_F(GameViewDisplay, SkipButtonIsOffOnlyOutsideDebugModeWithoutAnAd) {
  StartWith({"Tap_1", "Tap_2"});
  struct Case {
    bool debug, isActive, on;
  };
  // Debug mode is switched on for the last case and not switched off again, so the two cases
  // without it must come first.
  for (const Case& c : {Case{false, false, false}, Case{false, true, true}, Case{true, false, true}}) {
    if (c.debug) app->EnableDebugMode();
    view->SetSkipActive(c.isActive);
    EXPECT_EQ(view->SkipButton->interactable, c.on) << "debug " << c.debug << ", active " << c.isActive;
    EXPECT_EQ(view->imgHint->color, c.on ? view->activeColor : view->inActiveColor);
  }
}

TEST_F(GameViewDisplay, ALoadedRewardedVideoTurnsTheSkipButtonOn) {
  std::function<void()> loaded;
  int unregistered = 0;
  // Both hooks are in place before StartWith, because the view registers its callback while it
  // starts. The 7 handed out here is the id the view must give back, and the other hook counts
  // only that id.
  ScreenHooks::Get().registerRewardedLoaded = [&](std::function<void()> callback) {
    loaded = std::move(callback);
    return 7;
  };
  ScreenHooks::Get().unregisterRewardedLoaded = [&](int id) { unregistered += id == 7; };
  StartWith({"Tap_1"});
  EXPECT_FALSE(view->IsSkipButtonShown());
  ASSERT_TRUE(loaded);
  loaded();
  EXPECT_TRUE(view->IsSkipButtonShown());
  manager->PopView(UILayer::FOREGROUND);
  StepUntil([&] { return manager->IsReady(); });
  EXPECT_EQ(unregistered, 1) << "the view lets go of the ad callback when it goes";
}

TEST_F(GameViewDisplay, DebugButtonShowsInDebugModeOnly) {
  StartWith({"Tap_1", "Tap_2"});
  EXPECT_FALSE(view->debugButton->IsActiveSelf());
  app->EnableDebugMode();
  Tap({100, 300});  // a win; the next level's info checks debug mode again
  ResultView* result = nullptr;
  ASSERT_TRUE(StepUntil([&] { return (result = manager->GetActiveView<ResultView>(UILayer::FOREGROUND)) && result->IsNextButtonShown(); }));
  result->OnNextClicked();
  ASSERT_TRUE(StepUntil([&] { return view->GetLevelNameInPlay() == "Tap_2" && view->GetState() == GameView::State::RUN; }));
  EXPECT_TRUE(view->debugButton->IsActiveSelf());
}

TEST_F(GameViewDisplay, SetVisibleShowsAndHidesTheTopBar) {
  StartWith({"Tap_1"});
  view->SetVisible(false);
  EXPECT_FALSE(view->topPanel->IsActiveSelf());
  view->ToggleVisible();
  EXPECT_TRUE(view->topPanel->IsActiveSelf());
  EXPECT_TRUE(view->IsVisible());
}

TEST_F(GameViewDisplay, APressDuringPlayLeavesATouchEffectThereForOneSecond) {
  StartWith({"Tap_1", "Tap_2"}, TapGame::LevelScene("SCORE", 10));
  engine::Transform* effects = view->tfTouchEffect.Get();
  ASSERT_EQ(effects->GetChildCount(), 0);
  auto& input = engine::InputSystem::Current();
  // A bare pointer press is used instead of Tap, so the effect is seen while the pointer is still
  // down. The release must neither remove it nor add another: it is still the one child after
  // about 0.9 s and gone after about 1.1 s.
  input.InjectPointerDown(0, {300, 500});
  Frames(1);
  ASSERT_EQ(effects->GetChildCount(), 1);
  engine::Transform* effect = effects->GetChild(0);
  EXPECT_EQ(effect->GetGameObject()->GetName(), "TouchEffect(Clone)");
  EXPECT_FLOAT_EQ(effect->GetPosition().x, 300.0f);
  EXPECT_FLOAT_EQ(effect->GetPosition().y, 500.0f);
  input.InjectPointerUp(0, {300, 500});
  Frames(int(0.9 / DT));
  EXPECT_EQ(effects->GetChildCount(), 1);
  Frames(int(0.2 / DT));
  EXPECT_EQ(effects->GetChildCount(), 0);
}

TEST_F(GameViewDisplay, WrongClickPlacesItsEffectAtAScreenPointOrAtTheOrigin) {
  StartWith({"Tap_1"});
  engine::Transform* effects = view->tfTouchEffect.Get();
  view->OnWrongClick({120, 640, 0});
  // An all-zero point still gets an effect, placed at the origin. Each call adds its own child, in
  // call order, and comparing as Vector2 leaves z out.
  view->OnWrongClick({0, 0, 0});
  Frames(1);
  ASSERT_EQ(effects->GetChildCount(), 2);
  EXPECT_EQ(effects->GetChild(0)->GetGameObject()->GetName(), "WrongEffect(Clone)");
  EXPECT_EQ(engine::Vector2(effects->GetChild(0)->GetPosition()), engine::Vector2(120, 640));
  EXPECT_EQ(engine::Vector2(effects->GetChild(1)->GetPosition()), engine::Vector2(0, 0));
  Frames(int(1.1 / DT));
  EXPECT_EQ(effects->GetChildCount(), 0);
}

// The scene holds a tap game, yet the title, hint and dialog are those of BallDrop_1: the texts
// follow the level's name, not its game.
TEST_F(GameViewDisplay, TitleAndHintFollowTheLevelAndTheLanguage) {
  ASSERT_TRUE(LoadLanguage("EN"));
  StartWith({"BallDrop_1"}, TapGame::LevelScene("PROGRESS", 4));
  view->OnScore(2);
  EXPECT_EQ(view->levelTitle->text, "Level 1");
  EXPECT_EQ(view->lHint->text, Localization::GetTextWithID("HINT_BALLDROP_1"));
  EXPECT_EQ(view->dialogContent->text, "Fruit Fusion");
  ASSERT_TRUE(LoadLanguage("FR"));
  // The view sets its texts again on this dispatch. The bar must stay where 2 of 4 points put it:
  // -700 + 2 x 175 = -350.
  hub->DispatchLanguageChanged();
  EXPECT_EQ(view->levelTitle->text, "Niveau 1");
  EXPECT_EQ(view->dialogContent->text, Localization::GetTextWithID("BALLDROP_1"));
  EXPECT_NE(view->dialogContent->text, "Fruit Fusion");
  EXPECT_EQ(view->GetScore(), 2) << "a language change leaves the play alone";
  EXPECT_FLOAT_EQ(view->tfProgress->anchoredPosition.x, -350.0f);
}

}  // namespace
}  // namespace screenstest
