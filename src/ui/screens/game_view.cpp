/*
 * Puts the play screen into its starting state when it loads and ties it to the events it follows:
 * the result icon's end, a rewarded ad becoming available and a language change. Each tie leaves a
 * number in a member, where zero means none, and Unsubscribe uses and clears these on unload and
 * on destroy. Before any view exists, a static initializer fills in the application's win hook.
 * The registration at the end publishes the fields and methods by name.
 */
#include "src/core/events/events.h"
#include "src/core/progression/progression.h"
#include "src/ui/screens/screens.h"

namespace {

// The debug commands and the reset make the loaded mini-game win at once.
// GameApplication keeps the game as a plain component and wins it through
// this hook, which only the screens (knowing both) can fill in.
[[maybe_unused]] const bool winHookInstalled = [] {
  GameApplicationHooks& hooks = GameApplication::Hooks();
  // A hook that is already set is kept, so this one is only a default.
  if (!hooks.winGame)
    hooks.winGame = [](engine::Component& game) {
      // The hook gets a plain component; one that is not a BaseGame is left alone.
      if (auto* baseGame = dynamic_cast<BaseGame::BaseGame*>(&game)) baseGame->SetWin();
    };
  return true;
}();

}  // namespace

void GameView::OnLoaded() {
  UIView::OnLoaded();
  engine::Application::SetTargetFrameRate(60);
  // The callbacks below capture this Ref instead of the raw pointer and check it, so one that
  // fires after the view is gone does nothing.
  engine::Ref<GameView> self(this);
  if (ResultIcon* icon = resultIcon.Get()) {
    resultIconSubscription_ = icon->OnFinishPlaying.Subscribe([self] {
      if (GameView* view = self.Get()) view->OnFinishPlayingResultIcon();
    });
    // The icon shows only while a game's end is being told.
    icon->SetActive(false);
  }
  isReady = false;
  state = State::PREPARE;
  gameResult = GameResult::UNKNOWN;
  levelName.clear();
  loadingLevelName.clear();
  SetSkipActive(false);
  // The button follows the ad's readiness now; the subscription below turns it on if an ad becomes
  // ready later. In debug mode both calls leave it on.
  SetSkipActive(ScreenHooks::IsRewardedAdReady());
  rewardedLoadedSubscription_ = ScreenHooks::RegisterRewardedLoaded([self] {
    if (GameView* view = self.Get()) view->OnRewardedVideoLoaded();
  });
  // Texts of the level in play follow a language change.
  if (EventListener* hub = EventListener::Instance()) {
    languageSubscription_ = hub->SubscribeLanguageChanged([self] {
      // An empty levelName means no level is in play yet, so there are no level texts to refresh.
      if (GameView* view = self.Get(); view && !view->levelName.empty()) view->UpdateLevelTexts();
    });
  }
  UpdateSkipPicture();
  CheckDebug();
}

void GameView::OnUnloaded() {
  UIView::OnUnloaded();
  Unsubscribe();
}

void GameView::OnDestroy() { Unsubscribe(); }

// Can run twice, on unload and then on destroy: each number is zeroed after use, so the second
// pass skips it. The numbers are zeroed even if the icon or the event hub has already gone.
void GameView::Unsubscribe() {
  ListenToScore(nullptr);
  if (resultIconSubscription_) {
    if (ResultIcon* icon = resultIcon.Get()) icon->OnFinishPlaying.Unsubscribe(resultIconSubscription_);
    resultIconSubscription_ = 0;
  }
  if (rewardedLoadedSubscription_) {
    ScreenHooks::UnregisterRewardedLoaded(rewardedLoadedSubscription_);
    rewardedLoadedSubscription_ = 0;
  }
  if (languageSubscription_) {
    if (EventListener* hub = EventListener::Instance()) hub->UnsubscribeLanguageChanged(languageSubscription_);
    languageSubscription_ = 0;
  }
}

// Null without an application, without a current game, or when the current component is not a
// BaseGame; callers have to check.
BaseGame::BaseGame* GameView::CurrentGame() const {
  GameApplication* app = GameApplication::Instance();
  return app ? dynamic_cast<BaseGame::BaseGame*>(app->GetCurrentGame()) : nullptr;
}

DW_REGISTER_COMPONENT(GameView, "GameView") {
  t.Base<UIView>();
  t.Field("levelTitle", &GameView::levelTitle);
  t.Field("lHint", &GameView::lHint);
  t.Field("spHint", &GameView::spHint);
  t.Field("spSkip", &GameView::spSkip);
  t.Field("imgHint", &GameView::imgHint);
  t.Field("imgCoverTop", &GameView::imgCoverTop);
  t.Field("topPanel", &GameView::topPanel);
  t.Field("debugButton", &GameView::debugButton);
  t.Field("listColor", &GameView::listColor);
  t.Field("resultIcon", &GameView::resultIcon);
  t.Field("dialogAnimator", &GameView::dialogAnimator);
  t.Field("dialogContent", &GameView::dialogContent);
  t.Field("l_score", &GameView::l_score);
  t.Field("animScore", &GameView::animScore);
  t.Field("objProgress", &GameView::objProgress);
  t.Field("tfProgress", &GameView::tfProgress);
  t.Field("SkipButton", &GameView::SkipButton);
  t.Field("activeColor", &GameView::activeColor);
  t.Field("inActiveColor", &GameView::inActiveColor);
  t.Field("objTouchEffect", &GameView::objTouchEffect);
  t.Field("objWrong", &GameView::objWrong);
  t.Field("tfTouchEffect", &GameView::tfTouchEffect);
  t.Method("Begin", &GameView::Begin);
  t.Method("SetReady", &GameView::SetReady);
  t.Method("RefreshLevel", &GameView::RefreshLevel);
  t.Method("NextLevel", &GameView::NextLevel);
  t.Method("OnScore", &GameView::OnScore);
  // Level content passes a screen position as a 2D or 3D vector.
  t.Call(
      "OnWrongClick",
      [](GameView& view, const engine::Value& value) {
        // A 2D value (300, 200) becomes (300, 200, 0). A value of any other type leaves the zero
        // vector, which OnWrongClick treats as the origin.
        engine::Vector3 pos{0.0f};
        if (const auto* v2 = std::get_if<engine::Vector2>(&value)) pos = {v2->x, v2->y, 0.0f};
        if (const auto* v3 = std::get_if<engine::Vector3>(&value)) pos = *v3;
        view.OnWrongClick(pos);
      },
      true);
  t.Method("SetSkipActive", &GameView::SetSkipActive);
  t.Method("SetVisible", &GameView::SetVisible);
  t.Method("ToggleVisible", &GameView::ToggleVisible);
  t.Method("ShowDebugView", &GameView::ShowDebugView);
  t.Method("OnShowHint", &GameView::OnShowHint);
  t.Method("OnHideHint", &GameView::OnHideHint);
}
