#include "app/autoplay.h"

#include <cstdio>

#include "engine/input/input.h"
#include "platform/log/log.h"
#include "src/core/progression/progression.h"
#include "src/services/ads/ads.h"
#include "src/ui/screens/screens.h"
#include "src/ui/viewstack/viewstack.h"

namespace app {

namespace {

// The bot's finger: the primary touch, as a player's.
constexpr int POINTER = 0;

engine::Vector2 Centre(const engine::Rect& rect) { return {rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f}; }

// The level a game plays: the name of the scene it lives in.
std::string LevelOf(const BaseGame::BaseGame& game) {
  const engine::Scene* scene = game.GetGameObject()->GetScene();
  return scene ? scene->GetName() : std::string();
}

// The views come from the view manager's stacks (a handful of entries)
// rather than a search of every loaded object, which cost the bot more than
// the game it plays. A view counts only while it is on screen, as the
// search's did: a full-screen view above deactivates those below it.
template <class V>
V* FindShownView() {
  UIManager* ui = UIManager::Instance();
  if (!ui) return nullptr;
  for (int layer = 0; layer < static_cast<int>(UILayer::COUNT); ++layer)
    for (const engine::Ref<UIView>& ref : ui->GetStack(static_cast<UILayer>(layer)))
      if (V* view = engine::ComponentCast<V>(ref.Get()); view && view->IsActiveAndEnabled()) return view;
  return nullptr;
}

GameView* FindGameView() { return FindShownView<GameView>(); }

}  // namespace

AutoplayBot* AutoplayBot::Create(int levelsToWin, bool playWithKeys) {
  engine::GameObject* object = engine::GameObject::Create("Autoplay");
  engine::DontDestroyOnLoad(object);
  auto* bot = object->AddComponent<AutoplayBot>();
  bot->levelsToWin = levelsToWin;
  bot->playWithKeys = playWithKeys;
  return bot;
}

void AutoplayBot::Update() {
  if (done_) return;
  WatchGame();
  if (HandleAd()) return;
  if (skipPending_) PressSkipWhenShown();
  // The rating prompt covers the result: the bot declines it, as most players do.
  if (RateView* rate = FindShownView<RateView>()) {
    UIManager* ui = UIManager::Instance();
    if (ui && ui->IsReady() && !tap_.IsRunning()) tap_ = StartRoutine(Tap(Centre(rate->GetCloseButtonScreenRect())));
    return;
  }
  if (ResultView* result = FindShownView<ResultView>()) HandleResult(*result);
}

void AutoplayBot::WatchGame() {
  GameApplication* application = GameApplication::Instance();
  auto* game = application ? dynamic_cast<BaseGame::BaseGame*>(application->GetCurrentGame()) : nullptr;
  if (game && game != game_.Get()) {
    // A new level (or the same one again after a loss): play it.
    game_ = game;
    counted_ = false;
    skipPending_ = false;
    const std::string level = LevelOf(*game);
    if (BaseGame::HasSolver(level)) {
      // Hosted in the level's scene, so it ends with the level.
      engine::GameObject* host = engine::GameObject::Create("Autoplay Solver", game->GetTransform());
      if (BaseGame::Solver* solver = BaseGame::CreateSolver(level, *host)) {
        solver->playWithKeys = playWithKeys;
        solver->Begin(game);
      }
    } else {
      platform::log::Info("Autoplay: level \"" + level + "\" has no solver; it is skipped and counted as lost");
      skipPending_ = true;
    }
  }
  if (game_ && !counted_ && game_->HasEnd()) {
    counted_ = true;
    if (game_->HasWon()) {
      ++won_;
    } else {
      ++lost_;
      // Named, so a long unattended run says which level its solver lost.
      platform::log::Info("Autoplay: level \"" + LevelOf(*game_) + "\" was lost");
    }
  }
}

void AutoplayBot::PressSkipWhenShown() {
  GameView* view = FindGameView();
  // As a player would: after reading the level's intro dialog.
  if (!view || tap_.IsRunning() || !view->IsSkipButtonShown() || view->IsLoadingLevel() || view->IsDialogOpen()) return;
  if (!skipPending_ && game_) {
    platform::log::Info("Autoplay: level \"" + LevelOf(*game_) +
                        "\" is skipped: its solver had not ended it when the skip button showed");
  }
  skipPending_ = false;
  counted_ = true;
  ++lost_;
  tap_ = StartRoutine(Tap(Centre(view->GetSkipButtonScreenRect())));
}

bool AutoplayBot::HandleAd() {
  std::optional<platform::sdk::FullScreenAdState> ad = platform::sdk::AdMediation::Showing();
  if (!ad) return false;
  if (ad->creativeIdentifier != seenAd_) {
    // One line per ad, saying what it covers: the whole-game tests read them.
    seenAd_ = ad->creativeIdentifier;
    bool rewarded = ad->format == platform::sdk::AdFormat::REWARDED;
    bool levelRunning = game_ && !game_->HasEnd();
    const char* over = FindShownView<ResultView>() ? "the result screen" : levelRunning ? "a running level" : "the game";
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f", engine::Time::RealtimeSinceStartup());
    platform::log::Info(std::string("Autoplay: ") + (rewarded ? "a rewarded ad" : "an interstitial") + " at " +
                        seconds + " s over " + over);
  }
  AdScreens* screens = AdScreens::Find();
  bool watched = ad->format != platform::sdk::AdFormat::REWARDED || ad->rewardEarned;
  if (screens && watched && screens->IsCloseButtonShown() && !tap_.IsRunning())
    tap_ = StartRoutine(Tap(Centre(screens->CloseButtonScreenRect())));
  return true;
}

void AutoplayBot::HandleResult(ResultView& result) {
  UIManager* ui = UIManager::Instance();
  if (!ui || !ui->IsReady() || tap_.IsRunning() || pressedResult_.Get() == &result) return;
  // No next button while no level loads: the end of the list.
  GameView* view = FindGameView();
  bool endOfList = !result.IsNextButtonShown() && view && !view->IsLoadingLevel() &&
                   result.GetEndContentID() == GameView::END_OF_LIST_KEY;
  // Stops on a settled screen: its next button up, or the end of the list.
  if (endOfList || (levelsToWin > 0 && won_ >= levelsToWin && result.IsNextButtonShown())) return Finish();
  if (result.IsNextButtonShown()) {
    pressedResult_ = &result;
    tap_ = StartRoutine(Tap(Centre(result.GetNextButtonScreenRect())));
  }
}

void AutoplayBot::Finish() {
  done_ = true;
  engine::Application::Quit();
}

engine::Routine AutoplayBot::Tap(engine::Vector2 screen) {
  engine::InputSystem::Current().InjectPointerDown(POINTER, screen);
  co_await engine::NextFrame{};
  engine::InputSystem::Current().InjectPointerUp(POINTER, screen);
  co_await engine::NextFrame{};
}

}  // namespace app

DW_REGISTER_COMPONENT(app::AutoplayBot, "Autoplay") {
  t.Field("levelsToWin", &app::AutoplayBot::levelsToWin);
  t.Field("playWithKeys", &app::AutoplayBot::playWithKeys);
}
