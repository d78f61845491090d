// What the game view shows around the level: the intro dialog, the title
// and hint, score and progress, the skip and debug buttons, the effects, and
// the screens it opens (debug, update).

#include <algorithm>

#include "platform/log/log.h"
#include "platform/sdk/sdk.h"
#include "src/core/progression/progression.h"
#include "src/localization/localization.h"
#include "src/ui/screens/screen_support.h"
#include "src/ui/screens/screens.h"

namespace {
// False when there is no application, so the debug extras stay off by default.
bool IsDebugMode() {
  GameApplication* app = GameApplication::Instance();
  return app && app->IsDebugMode();
}
}  // namespace

// ---- Intro dialog ---------------------------------------------------------------

void GameView::TriggerDialog() {
  _score = 0;
  BaseGame::BaseGame* game = CurrentGame();
  int colorId = game ? game->GetColorID() : 0;
  // An id outside the list falls back to the first colour: with four colours, 3 is kept but 4 and
  // -1 become 0. An empty list is caught on the next line, before it is indexed.
  if (colorId <= 0 || colorId >= static_cast<int>(listColor.size())) colorId = 0;
  if (engine::Image* cover = imgCoverTop.Get(); cover && !listColor.empty()) cover->color = listColor[colorId];
  if (engine::Animator* anim = dialogAnimator.Get()) anim->SetTrigger("show");
  if (engine::Text* content = dialogContent.Get()) {
    GameApplication* app = GameApplication::Instance();
    content->text = Localization::GetTextWithID(screens::Upper(app ? app->GetLevelName() : levelName));
  }
  // The old timer has to stop first, or it would close this newly shown dialog before its own five
  // seconds are over.
  StopRoutine(closeDialogRoutine);
  closeDialogRoutine = StartRoutine(CloseDialogLater());
}

engine::Routine GameView::CloseDialogLater() {
  co_await engine::WaitForSeconds{dialogTimer};
  HideDialog();
}

void GameView::HideDialog() {
  // The running timer is what marks the dialog as open, as in IsDialogOpen. Without this check, a
  // call with no dialog up would still send "hide" to the animator.
  if (!closeDialogRoutine.IsRunning()) return;
  if (engine::Animator* anim = dialogAnimator.Get()) anim->SetTrigger("hide");
  StopRoutine(closeDialogRoutine);
  closeDialogRoutine = {};
}

// ---- Title, hint, score and progress ------------------------------------------------

void GameView::UpdateLevelTexts() {
  GameApplication* app = GameApplication::Instance();
  if (engine::Text* title = levelTitle.Get())
    title->text = FormatText(Localization::GetTextWithID("UI_LEVEL"), {std::to_string(app ? app->GetLevelNumber() : 0)});
  // The text id is built from the level's name: one that Upper returns as SLICE looks up
  // HINT_SLICE.
  if (engine::Text* hint = lHint.Get())
    hint->text = Localization::GetTextWithID(FormatText("HINT_{0}", {screens::Upper(levelName)}));
  // A closed dialog is skipped because TriggerDialog looks its text up afresh at the next opening.
  if (engine::Text* content = dialogContent.Get(); content && IsDialogOpen())
    content->text = Localization::GetTextWithID(screens::Upper(app ? app->GetLevelName() : levelName));
}

void GameView::UpdateLevelInfo() {
  UpdateLevelTexts();
  CheckDebug();
  // The texts and the debug button are brought up to date in any state, but the score and progress
  // displays change only while a level is running and the view is not in an animation.
  if (IsInAnimation() || state != State::RUN) return;
  BaseGame::BaseGame* game = CurrentGame();
  // Without a game the mode counts as NORMAL, which hides both displays.
  const BaseGame::GAMEMODE mode = game ? game->GameMode : BaseGame::GAMEMODE::NORMAL;
  if (engine::GameObject* progress = objProgress.Get()) progress->SetActive(mode == BaseGame::GAMEMODE::PROGRESS);
  if (mode == BaseGame::GAMEMODE::PROGRESS) {
    // The score is cleared before drawing, so the bar starts at its empty position.
    _score = 0;
    ShowProgress();
  }
  // The score display (the score animator's object, or the text's) shows in
  // SCORE mode only, and starts from this level's score: a line left from
  // the previous level would be wrong for this one.
  engine::GameObject* display = animScore ? animScore->GetGameObject() : (l_score ? l_score->GetGameObject() : nullptr);
  if (display) display->SetActive(mode == BaseGame::GAMEMODE::SCORE);
  // SCORE mode can only have come from a game, so game is not null inside this branch.
  if (engine::Text* score = l_score.Get(); score && mode == BaseGame::GAMEMODE::SCORE)
    score->text = std::to_string(_score) + "/" + std::to_string(game->CompleteScore);
}

void GameView::OnScore(int score) {
  if (IsInAnimation() || state != State::RUN) return;
  BaseGame::BaseGame* game = CurrentGame();
  if (!game) return;
  // The total stays between 0 and CompleteScore, and increments may be negative. With a goal of
  // 10, 8 plus 5 gives 10, and 3 minus 5 gives 0.
  _score = std::min(std::max(0, _score + score), game->CompleteScore);
  switch (game->GameMode) {
    case BaseGame::GAMEMODE::PROGRESS:
      ShowProgress();
      break;
    case BaseGame::GAMEMODE::SCORE:
      if (engine::Text* text = l_score.Get()) text->text = std::to_string(_score) + "/" + std::to_string(game->CompleteScore);
      if (engine::Animator* anim = animScore.Get()) anim->SetTrigger("active");
      break;
    case BaseGame::GAMEMODE::NORMAL:
      break;
  }
}

void GameView::ShowProgress() {
  if (IsInAnimation() || state != State::RUN) return;
  // The empty position, which also stands when there is no game or its goal is 0, where the
  // division below would fail.
  float x = -PROGRESS_WIDTH;
  BaseGame::BaseGame* game = CurrentGame();
  if (game && game->CompleteScore != 0) {
    _score = std::min(_score, game->CompleteScore);
    // A score of 3 out of 10 gives 0.3 x 700 - 700 = -490. The casts matter: as integers, 3 / 10
    // would be 0 and the bar would stay empty until the goal is reached.
    x = static_cast<float>(_score) / static_cast<float>(game->CompleteScore) * PROGRESS_WIDTH - PROGRESS_WIDTH;
  }
  if (engine::RectTransform* bar = tfProgress.Get()) bar->SetAnchoredPosition({x, bar->anchoredPosition.y});
}

// ---- Skip and debug buttons --------------------------------------------------------

void GameView::NextLevel() {
  if (IsLoadingLevel()) return;
  HideDialog();
  _score = 0;
  // Has an effect only while a level is running; in other states ShowProgress returns without
  // moving the bar.
  ShowProgress();
  // Debug mode goes straight to the reward step, with no ad.
  if (IsDebugMode()) {
    OnEndRewardedVideo(true);
    return;
  }
  engine::Ref<GameView> self(this);
  // The level is skipped only from this callback, so nothing advances when the call is made. The
  // view is checked again because it may be gone by the time the ad ends.
  ScreenHooks::ShowRewardedAd([self] {
    if (GameView* view = self.Get()) view->OnEndRewardedVideo(true);
  });
}

void GameView::OnEndRewardedVideo(bool success) {
  if (!success) return;
  GameApplication* app = GameApplication::Instance();
  if (!app) return;
  // The application has to advance first: GetLevelName on the next line then names the level to
  // load, where the other order would load the current one again.
  app->NextLevel();
  LoadLevel(app->GetLevelName());
  UpdateSkipPicture();
  SetSkipActive(false);
  // Asked again after the skip, so the button stays off until another ad is ready, except in debug
  // mode.
  SetSkipActive(ScreenHooks::IsRewardedVideoReady());
  CheckDebug();
}

void GameView::SetSkipActive(bool isActive) {
  engine::Button* button = SkipButton.Get();
  if (!button) return;
  // Debug mode overrides a request to switch off. The button is never hidden here, only made
  // unpressable and tinted.
  const bool enabled = IsDebugMode() || isActive;
  button->interactable = enabled;
  if (engine::Image* picture = imgHint.Get()) picture->color = enabled ? activeColor : inActiveColor;
}

void GameView::UpdateSkipPicture() {
  engine::Image* picture = imgHint.Get();
  if (!picture) return;
  const std::string& sprite = isShowHint ? spSkip : spHint;
  if (sprite.empty()) return;
  picture->sprite = sprite;
  // Comes after the sprite is assigned, because the size is taken from the picture now set.
  picture->SetNativeSize();
}

void GameView::CheckDebug() {
  const bool debug = IsDebugMode();
  // Only switches the skip button on. Outside debug mode its state is left as it was, since it
  // then depends on the ads.
  if (debug) SetSkipActive(true);
  if (engine::GameObject* button = debugButton.Get()) button->SetActive(debug);
}

bool GameView::IsSkipButtonShown() const {
  const engine::Button* button = SkipButton.Get();
  return button && button->GetGameObject()->IsActiveInHierarchy() && button->IsInteractable();
}

engine::Rect GameView::GetSkipButtonScreenRect() const {
  const engine::Button* button = SkipButton.Get();
  return screens::ScreenRectOf(button ? button->GetGameObject() : nullptr);
}

void GameView::SetVisible(bool value) {
  // isVisible starts as true, so a first call with true changes nothing and relies on the panel
  // being active already.
  if (value == isVisible) return;
  isVisible = value;
  if (engine::GameObject* panel = topPanel.Get()) panel->SetActive(value);
}

void GameView::ShowDebugView() {
  UIManager* manager = UIManager::Instance();
  if (!manager) return;
  engine::Ref<GameView> self(this);
  manager->PushView("UI/Views/Debug", UILayer::FOREGROUND, [self](UIView* view) {
    // Gives the debug screen the view whose top bar its HUD switch toggles. Init gets null if this
    // view has gone before the push finishes.
    if (auto* debug = dynamic_cast<DebugView*>(view)) debug->Init(self.Get());
  });
}

// Displays nothing itself; it only logs an event with the level's name. Index 4 is logged as
// SHOWHINT_4, and a missing application as SHOWHINT_-1.
void GameView::OnShowHint() {
  GameApplication* app = GameApplication::Instance();
  const int index = app ? app->GetLevelIndex() : -1;
  if (platform::sdk::Attribution::HasInstance())
    platform::sdk::Attribution::LogEvent(FormatText("SHOWHINT_{0}", {std::to_string(index)}), levelName);
}

// ---- New build --------------------------------------------------------------------------

void GameView::CheckNewVersion() {
  // While the check is still running its answer is not used; a routine looks again each frame and
  // decides once it is over.
  if (ScreenHooks::IsVersionChecking()) {
    StartRoutine(WaitForVersionCheck());
    return;
  }
  if (ScreenHooks::HasNewVersionOnStore()) PushUpdateView();
}

engine::Routine GameView::WaitForVersionCheck() {
  while (ScreenHooks::IsVersionChecking()) co_await engine::NextFrame{};
  if (ScreenHooks::HasNewVersionOnStore()) PushUpdateView();
}

void GameView::PushUpdateView() {
  ScreenHooks::ResetVersionChecker();
  screens::PushIfPresent("UI/Views/Update", UILayer::FOREGROUND);
}

// ---- Effects ------------------------------------------------------------------------------

void GameView::OnAddTouch(engine::Vector3 screenPosition) {
  PlaceEffect(objTouchEffect.Get(), screenPosition, true);
}

void GameView::OnWrongClick(engine::Vector3 pos) {
  const float lengthSquared = pos.x * pos.x + pos.y * pos.y + pos.z * pos.z;
  // The squared length is compared with 1e-10, meaning a length of 0.00001, so a vector that is
  // zero apart from rounding also counts as the origin.
  PlaceEffect(objWrong.Get(), pos, lengthSquared >= 1e-10f);
  screens::PlayRandomSound(SoundIDs::SFX_WHOOP_SMALL_1, SoundIDs::SFX_WHOOP_SMALL_4);
}

void GameView::PlaceEffect(const engine::Prefab* effect, engine::Vector3 position, bool isScreenPosition) {
  // An effect without a template is simply not shown; OnWrongClick still plays its sound.
  if (!effect) return;
  engine::GameObject* copy = engine::Instantiate(effect, tfTouchEffect.Get());
  if (!copy) return;
  engine::Transform* transform = copy->GetTransform();
  // A new rectangle takes its place from its fields at its first layout;
  // laid out now, it keeps the position given below instead.
  if (auto* rect = copy->GetComponent<engine::RectTransform>()) rect->GetRect();
  // Under a canvas a screen point is already the world point (view pixels);
  // the template keeps its own depth.
  const engine::Vector3 at = isScreenPosition ? engine::Vector3(position.x, position.y, transform->GetPosition().z)
                                              : engine::Vector3(0.0f, 0.0f, transform->GetPosition().z);
  transform->SetPosition(at);
  // Each copy is removed after one second, so repeated taps do not pile up objects; a longer
  // effect would be cut off.
  engine::Destroy(copy, 1.0f);
}
