// The catch-them state machine and its screen: changes to the same state do
// nothing, the tutorial goes on the first change out of IDLE and only then,
// the HUD is pushed once at begin and popped at end, and a refresh takes the
// view on top instead of pushing another.

#include <string>
#include <vector>

#include "tests/src/games/CatchThemGame/catchthem_fixture.h"

namespace catchthemtest {
namespace {

// Drives the game through SetState, Press, BeginGame and EndGame and compares its state, falling
// item and HUD with what UIManager has on its foreground layer. Screens arrive and leave over
// several frames, so the view tests wait for the manager to be ready before judging the layer
// after a push or a pop. The last two tests use the plain fixture and have no view stack.
class CatchThemViews : public CatchThemTest {
 protected:
  // A level begun with the view stack, run until its HUD is shown.
  HUD* LoadWithHud(const std::string& level = "CatchThem_1") {
    if (!Load(level, true)) return nullptr;
    // Waits for both the game's own reference and the manager, because the HUD is to be fully
    // shown before a test acts on it. If no HUD has arrived after the wait, the result is null and
    // the caller's assertion stops the test.
    RunUntil([this] { return game_->hud && UIManager::Instance()->IsReady(); }, 3);
    return game_->hud.Get();
  }
  static const std::vector<engine::Ref<UIView>>& Foreground() { return UIManager::Instance()->GetStack(UILayer::FOREGROUND); }
};

// One call of SetState and what must hold when it returns. The states differ when a change leads
// straight on to others: SWITCH_ITEM spawns and ends in DROP_ITEM, or in WIN when no entry is
// left.
struct Change {
  State to;
  State after;     // the state once the change has run (a spawn ends in DROP_ITEM)
  int itemIndex;
  bool newItem;    // a new item falls
};
struct StateCase {
  const char* name;
  std::vector<Change> changes;
  bool tutorial;   // still shown at the end
};

TEST_F(CatchThemViews, StateChangesActOnceAndTheTutorialGoesOnTheFirstChangeOutOfIdle) {
  const StateCase cases[] = {
      {"IDLE to IDLE does nothing", {{State::IDLE, State::IDLE, -1, false}}, true},
      {"the first switch drops entry 0 and hides the tutorial", {{State::SWITCH_ITEM, State::DROP_ITEM, 0, true}}, false},
      {"DROP_ITEM again spawns nothing",
       {{State::SWITCH_ITEM, State::DROP_ITEM, 0, true}, {State::DROP_ITEM, State::DROP_ITEM, 0, false}}, false},
      {"a reset drops the same entry again",
       {{State::SWITCH_ITEM, State::DROP_ITEM, 0, true}, {State::ITEM_RESET, State::DROP_ITEM, 0, true}}, false},
      {"a switch moves on to the next entry",
       {{State::SWITCH_ITEM, State::DROP_ITEM, 0, true}, {State::SWITCH_ITEM, State::DROP_ITEM, 1, true}}, false},
      {"a switch past the last entry wins",
       {{State::SWITCH_ITEM, State::DROP_ITEM, 0, true}, {State::SWITCH_ITEM, State::DROP_ITEM, 1, true},
        {State::SWITCH_ITEM, State::WIN, 2, false}}, false},
      {"LOSE straight from IDLE loses and hides the tutorial", {{State::LOSE, State::LOSE, -1, false}}, false},
      {"DROP_ITEM from IDLE spawns nothing but leaves IDLE", {{State::DROP_ITEM, State::DROP_ITEM, -1, false}}, false},
  };
  for (const StateCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Loading again for each case puts the game back in IDLE with index -1 and the tutorial
    // showing.
    HUD* hud = LoadWithHud();
    ASSERT_NE(hud, nullptr);
    // Two entries make the third switch the winning one: the index goes 0, 1, 2, and 2 is past the
    // end.
    UseDrops({"Pancake", "RottenApple"});
    ASSERT_TRUE(hud->IsTutorialShown());
    for (const Change& change : c.changes) {
      const StackItem* before = game_->stackItem.Get();
      game_->SetState(change.to);
      EXPECT_EQ(game_->state, change.after);
      EXPECT_EQ(game_->itemIndex, change.itemIndex);
      // Winning clears the falling item, so the pointer changes although nothing was spawned;
      // comparing it would wrongly report a new item.
      if (change.after != State::WIN) {
        EXPECT_EQ(game_->stackItem.Get() != before, change.newItem);
      }
    }
    EXPECT_EQ(hud->IsTutorialShown(), c.tutorial);
    EXPECT_EQ(game_->HasWon(), game_->state == State::WIN);
    EXPECT_EQ(game_->HasLost(), game_->state == State::LOSE);
  }
}

TEST_F(CatchThemViews, TheTutorialIsHiddenOnceAndNotAgain) {
  HUD* hud = LoadWithHud();
  ASSERT_NE(hud, nullptr);
  // The first touch takes the game out of IDLE, which is what hides the tutorial.
  Press(0.0f);
  ASSERT_FALSE(hud->IsTutorialShown());
  // Shown again by someone else: later changes leave it alone.
  hud->Tuto->SetActive(true);
  // Both are real changes of state, so the tutorial would vanish again if hiding it were tied to
  // any change and not to leaving IDLE.
  game_->SetState(State::ITEM_RESET);
  game_->SetState(State::SWITCH_ITEM);
  EXPECT_TRUE(hud->IsTutorialShown());
}

TEST_F(CatchThemViews, AHudThatArrivesAfterTheFirstTouchShowsNoTutorial) {
  ASSERT_NE(Load("CatchThem_1", true), nullptr);
  ASSERT_EQ(game_->hud.Get(), nullptr) << "the screen is still fading in";
  // The game leaves IDLE while there is no HUD to hide anything on, so the tutorial has to be
  // settled when the screen arrives.
  Press(0.0f);
  ASSERT_TRUE(RunUntil([this] { return game_->hud.Get() != nullptr; }, 3));
  EXPECT_FALSE(game_->hud->IsTutorialShown());
}

TEST_F(CatchThemViews, TheHudIsPushedOnceAtBeginAndPoppedAtEnd) {
  HUD* hud = LoadWithHud();
  ASSERT_NE(hud, nullptr);
  ASSERT_EQ(Foreground().size(), 1u);
  EXPECT_EQ(Foreground().back().Get(), hud);
  EXPECT_EQ(hud->GetGameObject()->GetName(), "CatchThem(Clone)");
  Run(1);
  EXPECT_EQ(Foreground().size(), 1u) << "nothing pushes it again while the level runs";
  // A Ref can be tested after the screen is destroyed, whereas the raw pointer must not be used by
  // then.
  engine::Ref<HUD> shown(hud);
  game_->EndGame(false);
  // The game lets go of its HUD at once, while the screen itself takes some frames to leave; hence
  // the wait and the two extra steps before the layer is checked.
  EXPECT_EQ(game_->hud.Get(), nullptr);
  ASSERT_TRUE(RunUntil([] { return UIManager::Instance()->IsReady(); }, 3));
  Run(2 * DT);
  EXPECT_TRUE(Foreground().empty());
  EXPECT_FALSE(shown) << "the popped screen is gone";
}

TEST_F(CatchThemViews, ARefreshTakesTheHudOnTopInsteadOfPushingAnother) {
  HUD* first = LoadWithHud();
  ASSERT_NE(first, nullptr);
  // Passing true marks the end as a refresh, so the HUD stays on the layer for the next game to
  // find.
  game_->EndGame(true);
  Run(2 * DT);
  ASSERT_EQ(Foreground().size(), 1u) << "a refresh leaves the screen up";
  // The level again, as a retry does: a new game in a fresh scene over the same screen.
  engine::Scene* old = game_->GetGameObject()->GetScene();
  std::shared_ptr<engine::AsyncOperation> unload = engine::SceneManager::UnloadSceneAsync(old);
  // A null operation counts as finished, since there is then nothing to wait for.
  ASSERT_TRUE(RunUntil([&] { return !unload || unload->IsDone(); }, 2));
  // The old game must be gone before the scene is loaded again, or the search below could return
  // it instead of the new one.
  ASSERT_EQ(engine::FindObjectOfType<Game>(), nullptr);
  ASSERT_NE(engine::SceneManager::LoadScene("CatchThem_1", engine::LoadSceneMode::Additive), nullptr);
  world_->Step(DT);
  // The fixture's pointer still refers to the game that was unloaded, so it has to be replaced
  // before anything else uses it.
  game_ = engine::FindObjectOfType<Game>();
  ASSERT_NE(game_, nullptr);
  game_->BeginGame(true);
  Run(2 * DT);
  // The same object as before the reload shows that the screen was taken over, and the layer's
  // size that no second one was pushed.
  EXPECT_EQ(game_->hud.Get(), first);
  EXPECT_EQ(Foreground().size(), 1u);
  // An ordinary end after the refresh still pops the screen, so the new game has really taken
  // charge of it.
  game_->EndGame(false);
  ASSERT_TRUE(RunUntil([] { return UIManager::Instance()->IsReady(); }, 3));
  Run(2 * DT);
  EXPECT_TRUE(Foreground().empty());
}

TEST_F(CatchThemTest, WithoutAViewStackTheLevelPlaysAndEndsQuietly) {
  // Capturing starts before the load so that warnings logged while loading count too.
  platform::log::Capture log;
  ASSERT_NE(Load("CatchThem_1"), nullptr);
  EXPECT_EQ(game_->hud.Get(), nullptr);
  Start();
  EXPECT_EQ(game_->state, State::DROP_ITEM);
  game_->EndGame(false);
  EXPECT_TRUE(log.AtLeast(platform::log::Level::Warning).empty())
      << ::testing::PrintToString(log.AtLeast(platform::log::Level::Warning));
}

TEST_F(CatchThemTest, AnEntryWithoutATemplateIsSkippedWithOneLine) {
  platform::log::Capture log;
  ASSERT_NE(Load("CatchThem_1"), nullptr);
  UseDrops({"Pancake"});
  // A default entry has no template. It goes in front after UseDrops has set the list, so
  // CompleteScore is raised by hand to match the two entries.
  game_->dropItems.insert(game_->dropItems.begin(), Game::DropItem{});
  game_->CompleteScore = 2;
  Start();
  // Entry 0 cannot spawn, so the same Start moves on to the pancake at index 1. The skipped entry
  // still counts as dealt with, which keeps the count in step with the index.
  EXPECT_EQ(game_->itemIndex, 1);
  EXPECT_EQ(game_->DealtItems(), 1);
  ASSERT_NE(game_->stackItem.Get(), nullptr);
  EXPECT_EQ(log.AtLeast(platform::log::Level::Warning).size(), 1u);
}

}  // namespace
}  // namespace catchthemtest
