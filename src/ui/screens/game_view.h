#pragma once
// GameView: the screen that stays up while the player plays ("UI/Views/Game"
// on FOREGROUND, pushed by the start-up, which then calls Begin).
//
// The road of a level: the level's scene is loaded next to the start-up
// scene with its activation held back; once it is ready it is activated with
// physics switched off, the previous level's game is ended and its scene
// unloaded, physics comes back on and the first BaseGame of the open scenes
// becomes GameApplication's current game and begins (isRefresh when the
// same level was loaded again). The incoming level takes the light in the
// frame it is activated, so exactly one level is lit throughout the swap. Every frame the view asks the game whether
// it has ended; then the result icon plays. A loss reloads the same level.
// A win marks the level played (GameApplication::NextLevel), starts loading
// the next level and pushes "UI/Views/Result"; the result screen's next
// button appears once that scene is ready, and its press lets the view swap
// the levels and pop the result screen. At the end of the list the result
// screen shows "UI_COMEBACKTOMOROW" and no next button. Only one scene load
// runs at a time: entry points are ignored while one is in progress.
//
// While a game is current the view listens to its score channel (the game's
// ScoreEvent) and passes each increment to OnScore. A game that is not
// running once begun (a BeginGame that forgot its base) logs a warning.
//
// The view also owns the level title and hint, the intro dialog (5 s, or
// until play ends), the score or progress display, the skip button (a
// rewarded ad that skips the level; always on in debug mode), touch and
// wrong-tap effects, the rating prompt at the configured level and the
// update screen when a newer build exists.
//
// The level routines are owned by this view: views pushed above it must not
// be full-screen (a full-screen view deactivates the views under it, which
// stops their routines). A level scene without a BaseGame counts as lost
// and is loaded again; the previous level's scene is unloaded whenever a new
// one is activated. Main thread only.
//
// Cost: the calls are constant time, apart from a level load (the scene file
// is parsed once per run, its objects are made in a later frame), a level
// begin (one walk of the open scenes for the mini-game) and an effect (one
// copy of its template). Per frame the view asks the game one question.

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animation.h"
#include "engine/core/core.h"
#include "engine/ui/ui.h"
#include "src/games/framework/framework.h"
#include "src/ui/screens/screen_parts.h"
#include "src/ui/viewstack/viewstack.h"

class ResultView;

class GameView : public UIView {
 public:
  enum class State : int { PREPARE = 0, RUN = 1, SHOW_ICON = 2, RESULT = 3 };
  enum class GameResult : int { UNKNOWN = 1, WIN = 2, LOSE = 3 };

  // Seconds the intro dialog stays before it closes by itself.
  static constexpr float dialogTimer = 5.0f;
  // Width of the progress bar's travel: the moving part sits at -700 when
  // empty and 0 when full.
  static constexpr float PROGRESS_WIDTH = 700.0f;
  static constexpr const char* END_OF_LIST_KEY = "UI_COMEBACKTOMOROW";

  // ---- Set in content ---------------------------------------------------------
  engine::Ref<engine::Text> levelTitle;
  engine::Ref<engine::Text> lHint;
  std::string spHint;  // skip-button pictures (resource paths; "" keeps the template's look)
  std::string spSkip;
  engine::Ref<engine::Image> imgHint;      // the skip button's picture
  engine::Ref<engine::Image> imgCoverTop;  // the intro dialog's cover, tinted per level
  engine::Ref<engine::GameObject> topPanel;
  engine::Ref<engine::GameObject> debugButton;
  std::vector<engine::Color> listColor;  // intro-dialog cover colours by the game's colour id
  engine::Ref<ResultIcon> resultIcon;
  engine::Ref<engine::Animator> dialogAnimator;  // triggers "show" and "hide"
  engine::Ref<engine::Text> dialogContent;
  engine::Ref<engine::Text> l_score;
  engine::Ref<engine::Animator> animScore;  // trigger "active"
  engine::Ref<engine::GameObject> objProgress;
  engine::Ref<engine::RectTransform> tfProgress;  // the bar's moving part
  engine::Ref<engine::Button> SkipButton;
  engine::Color activeColor = engine::Color::White();
  engine::Color inActiveColor{0.6f, 0.6f, 0.6f, 1.0f};
  engine::AssetRef<engine::Prefab> objTouchEffect;  // templates of the effects
  engine::AssetRef<engine::Prefab> objWrong;
  engine::Ref<engine::Transform> tfTouchEffect;  // their parent

  // ---- Play ------------------------------------------------------------------------
  // Starts play at the first unplayed level.
  void Begin();
  void SetReady() { isReady = true; }
  bool IsReady() const { return isReady; }
  // Loads a level (score 0); ignored while a load is in progress.
  void LoadLevel(const std::string& name);
  // Loads the current level again; ignored while a load is in progress.
  void RefreshLevel();
  // The skip button: a rewarded ad, then the next level. Ignored while a load is in progress.
  void NextLevel();
  bool IsLoadingLevel() const { return !loadingLevelName.empty(); }

  // Score increment from the mini-game's score channel.
  void OnScore(int score);
  // Wrong-tap feedback at a screen position; the zero vector means "here, at the origin".
  void OnWrongClick(engine::Vector3 pos);

  // ---- Buttons --------------------------------------------------------------------
  void SetSkipActive(bool isActive);
  void SetVisible(bool value);  // the top bar
  void ToggleVisible() { SetVisible(!isVisible); }
  void ShowDebugView();
  void OnShowHint();
  void OnHideHint() {}

  // ---- What tests and the autoplay bot read ----------------------------------------
  State GetState() const { return state; }
  GameResult GetGameResult() const { return gameResult; }
  const std::string& GetLevelNameInPlay() const { return levelName; }
  const std::string& GetLoadingLevelName() const { return loadingLevelName; }
  int GetScore() const { return _score; }
  bool IsVisible() const { return isVisible; }
  bool IsDialogOpen() const { return closeDialogRoutine.IsRunning(); }
  // The end-text key the result screen gets.
  const std::string& GetEndContent() const { return endContent; }
  // The skip button is shown and takes presses.
  bool IsSkipButtonShown() const;
  // Where the skip button is (view pixels, origin bottom left).
  engine::Rect GetSkipButtonScreenRect() const;

  // The result screen's percentage line for a level index (1-based, -1
  // none) of a list of totalLevels: index / total x 96, integer part, + 4,
  // kept within 5..95; 5 without a list or an index.
  static int ComputePercent(int levelIndex, int totalLevels);

  // ---- Engine and view hooks --------------------------------------------------------
  void OnLoaded() override;
  void OnUnloaded() override;
  void OnDestroy() override;
  void Update() override;

 private:
  void DelayLoadLevel(const std::string& name);
  // A level whose scene did not load: one error line naming it and why, it
  // leaves the list for this run, and the next level loads instead.
  engine::Routine SkipFailedLevel(engine::Ref<ResultView> resultView);
  engine::Routine LoadCompletion(engine::Ref<ResultView> resultView);
  engine::Routine UnloadScene(engine::Scene* scene);
  void SetState(State newState);
  void EnterResult();
  void OnFinishPlayingResultIcon();
  void OnResultViewLoaded(UIView* view);
  void OnEndRewardedVideo(bool success);
  void OnRewardedVideoLoaded() { SetSkipActive(true); }
  void UpdateSkipPicture();
  void CheckDebug();
  void CheckNewVersion();
  engine::Routine WaitForVersionCheck();
  void PushUpdateView();
  void TriggerDialog();
  void HideDialog();
  engine::Routine CloseDialogLater();
  void UpdateLevelInfo();
  // The title, hint and dialog texts in the current language.
  void UpdateLevelTexts();
  void ShowProgress();
  void OnAddTouch(engine::Vector3 screenPosition);
  void PlaceEffect(const engine::Prefab* effect, engine::Vector3 position, bool usePosition);
  void Unsubscribe();
  // Follows this game's score channel from now on (none: stops following).
  void ListenToScore(BaseGame::BaseGame* game);
  BaseGame::BaseGame* CurrentGame() const;

  State state = State::PREPARE;
  int _score = 0;
  GameResult gameResult = GameResult::UNKNOWN;
  std::string levelName;
  std::string loadingLevelName;
  std::shared_ptr<engine::AsyncOperation> delayLevelLoadOperation;
  std::string endContent;
  bool isReady = false;
  bool isVisible = true;
  bool isShowHint = true;
  engine::RoutineHandle closeDialogRoutine;
  int resultIconSubscription_ = 0;
  int rewardedLoadedSubscription_ = 0;
  int languageSubscription_ = 0;
  IntEvent* scoreChannel_ = nullptr;  // a shared asset: lives for the run
  engine::Ref<EventReceiver<int>> scoreRelay_;
};
