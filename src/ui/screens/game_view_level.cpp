// The road of a level: loading with held-back activation, the swap of the
// old and the new level, and what happens when a game ends.

#include "engine/physics/physics.h"
#include "platform/log/log.h"
#include "platform/sdk/sdk.h"
#include "src/core/progression/progression.h"
#include "src/localization/localization.h"
#include "src/ui/screens/screen_support.h"
#include "src/ui/screens/screens.h"

namespace {

bool IsLoadedScene(const engine::Scene* scene) {
  for (int i = 0; i < engine::SceneManager::SceneCount(); ++i)
    if (engine::SceneManager::GetSceneAt(i) == scene) return true;
  return false;
}

// The level-start and level-end reports go nowhere until the attribution SDK exists.
void ReportLevelStart(int index, const std::string& name) {
  if (platform::sdk::Attribution::HasInstance()) platform::sdk::Attribution::LevelStart(index, name);
}
void ReportLevelEnd(int index, const std::string& name) {
  if (platform::sdk::Attribution::HasInstance()) platform::sdk::Attribution::LevelEnd(index, name, true);
}

BaseGame::BaseGame* GameOfScene(const engine::Scene* scene) {
  return scene ? BaseGame::FindLevelGame(scene) : nullptr;
}

bool IsSceneOfTheBuild(const std::string& name) {
  for (int i = 0; i < engine::SceneManager::SceneCountInBuildSettings(); ++i) {
    std::string path = engine::SceneManager::GetScenePathByBuildIndex(i);
    size_t slash = path.find_last_of('/');
    std::string stem = slash == std::string::npos ? path : path.substr(slash + 1);
    if (size_t dot = stem.rfind('.'); dot != std::string::npos) stem.resize(dot);
    if (stem == name) return true;
  }
  return false;
}

void LogSkippedLevel(const std::string& name) {
  std::string cause = IsSceneOfTheBuild(name) ? "its scene file could not be loaded" : "the build has no scene of that name";
  platform::log::Error("GameView: level \"" + name + "\" is skipped for this run: " + cause);
}

// A level that did not load will not load on a retry either: it leaves the
// list for the rest of the run (the saved progress is untouched), so the
// same position now offers the next level. False when no level is left.
bool DropLevel(GameApplication& app, const std::string& name) {
  if (!app.levelList) return false;
  std::vector<std::string> rest;
  for (const std::string& level : *app.levelList)
    if (level != name) rest.push_back(level);
  app.GenerateLevelList(std::move(rest));
  return !app.levelList->empty();
}

}  // namespace

void GameView::Begin() {
  GameApplication* app = GameApplication::Instance();
  if (!app) {
    platform::log::Warning("GameView: no GameApplication; nothing to play");
    return;
  }
  app->BeginLevel();
  LoadLevel(app->GetLevelName());
}

void GameView::LoadLevel(const std::string& name) {
  _score = 0;
  if (IsLoadingLevel()) return;
  DelayLoadLevel(name);
  if (IsLoadingLevel()) StartRoutine(LoadCompletion(nullptr));
}

void GameView::RefreshLevel() {
  if (IsLoadingLevel()) return;
  HideDialog();
  if (GameApplication* app = GameApplication::Instance()) LoadLevel(app->GetLevelName());
  _score = 0;
}

void GameView::DelayLoadLevel(const std::string& name) {
  if (IsLoadingLevel()) return;
  if (name.empty()) {
    platform::log::Warning("GameView: no level to load (the level list is empty or not there yet)");
    return;
  }
  loadingLevelName = name;
  delayLevelLoadOperation = engine::SceneManager::LoadSceneAsync(name, engine::LoadSceneMode::Additive);
  delayLevelLoadOperation->SetAllowSceneActivation(false);
}

engine::Routine GameView::LoadCompletion(engine::Ref<ResultView> resultView) {
  std::shared_ptr<engine::AsyncOperation> operation = delayLevelLoadOperation;
  if (!operation) co_return;
  while (!operation->IsDone() && operation->Progress() < 0.9f) co_await engine::NextFrame{};

  const bool withResult = resultView.Get() != nullptr;
  if (withResult) {
    resultView->EnableNextButton();
    // A result screen closed by someone else no longer holds the level back.
    while (resultView.Get() && !resultView->ShouldShowNextLevel()) co_await engine::NextFrame{};
  }

  // The outgoing and the incoming level must not simulate together.
  engine::Physics::SetSimulation(false);
  operation->SetAllowSceneActivation(true);
  while (!operation->IsDone()) co_await engine::NextFrame{};
  const bool isRefresh = levelName == loadingLevelName;
  engine::Scene* newScene = nullptr;
  if (operation->Failed()) {
    co_await SkipFailedLevel(resultView);
    co_return;
  } else if (engine::SceneManager::SceneCount() > 0) {
    newScene = engine::SceneManager::GetSceneAt(engine::SceneManager::SceneCount() - 1);
  }
  // The incoming level is drawn from this frame on: it takes the light now,
  // not at its BeginGame a few frames later, so it is never drawn unlit and
  // the outgoing one never lit beside it.
  if (BaseGame::BaseGame* incoming = GameOfScene(newScene)) incoming->TakeLight();

  if (withResult) {
    if (UIManager* manager = UIManager::Instance()) {
      if (ResultView* result = resultView.Get()) manager->PopView(result);
      co_await manager->WaitForReady();
    }
  }

  GameApplication* app = GameApplication::Instance();
  // The old level's scene: the one its game lives in, or (a level without a
  // game) the first level scene after the start-up scene. It is unloaded
  // even without a game, so a level that keeps failing does not pile up scenes.
  engine::Scene* oldScene = nullptr;
  if (BaseGame::BaseGame* game = CurrentGame()) {
    if (engine::GameObject* object = game->GetGameObject()) oldScene = object->GetScene();
    game->EndGame(isRefresh);
    ListenToScore(nullptr);
    if (app) app->SetCurrentGame(nullptr);
  } else if (engine::SceneManager::SceneCount() > 1) {
    oldScene = engine::SceneManager::GetSceneAt(1);
  }
  if (oldScene && oldScene != newScene && oldScene != engine::SceneManager::GetSceneAt(0) && IsLoadedScene(oldScene))
    co_await UnloadScene(oldScene);

  engine::Physics::SetSimulation(true);
  levelName = loadingLevelName;
  loadingLevelName.clear();
  delayLevelLoadOperation.reset();

  BaseGame::BaseGame* game = BaseGame::FindLevelGame();
  if (app) app->SetCurrentGame(game);
  if (game) {
    game->BeginGame(isRefresh);
    ListenToScore(game);
    if (!game->IsRunning())
      platform::log::Warning("GameView: level \"" + levelName + "\": its game is not running after BeginGame" +
                             " (does the game's BeginGame call its base?)");
  } else {
    platform::log::Warning("GameView: level \"" + levelName + "\" has no mini-game; it counts as lost");
  }
  // RUN even without a game, so the missing game is seen as a loss next frame.
  SetState(State::RUN);
  if (game) {
    TriggerDialog();
    if (!isRefresh) CheckNewVersion();
  }

  ReportLevelStart(app ? app->GetLevelIndex() : -1, levelName);
  Logger::Important("START: " + levelName, "GAMELOG");
  UpdateLevelInfo();
}

engine::Routine GameView::SkipFailedLevel(engine::Ref<ResultView> resultView) {
  const std::string failed = loadingLevelName;
  LogSkippedLevel(failed);
  engine::Physics::SetSimulation(true);
  loadingLevelName.clear();
  delayLevelLoadOperation.reset();
  if (resultView.Get()) {
    if (UIManager* manager = UIManager::Instance()) {
      if (ResultView* result = resultView.Get()) manager->PopView(result);
      co_await manager->WaitForReady();
    }
  }
  GameApplication* app = GameApplication::Instance();
  if (!app) co_return;
  if (!DropLevel(*app, failed)) {
    platform::log::Error("GameView: no level of the list can be loaded; nothing left to play");
    co_return;
  }
  // The level in play (if any) ends as a level change does; the next one
  // starts in its place.
  std::string next = app->GetLevelName();
  if (next == levelName && CurrentGame()) {
    SetState(State::RUN);
    co_return;
  }
  LoadLevel(next);
}

engine::Routine GameView::UnloadScene(engine::Scene* scene) {
  for (engine::GameObject* root : scene->GetRootGameObjects()) root->SetActive(false);
  co_await engine::NextFrame{};
  if (!IsLoadedScene(scene)) co_return;  // someone else unloaded it meanwhile
  auto unload = engine::SceneManager::UnloadSceneAsync(scene);
  while (!unload->IsDone()) co_await engine::NextFrame{};
}

void GameView::Update() {
  if (IsInAnimation() || state != State::RUN) return;
  BaseGame::BaseGame* game = CurrentGame();
  if (!game) {
    gameResult = GameResult::LOSE;
    SetState(State::SHOW_ICON);
  } else if (game->HasEnd()) {
    HideDialog();
    const bool won = game->HasWon();
    gameResult = won ? GameResult::WIN : GameResult::LOSE;
    HapticFeedback::Generate(won ? UIFeedbackType::Success : UIFeedbackType::Error);
    screens::PlaySound(won ? SoundIDs::SFX_WIN : SoundIDs::SFX_LOSE);
    SetState(State::SHOW_ICON);
    if (won) UpdateSkipPicture();
  }
  if (engine::Input::GetMouseButtonDown(0)) OnAddTouch(engine::Input::MousePosition());
}

void GameView::SetState(State newState) {
  if (newState == state) return;
  if (state == State::SHOW_ICON) {
    if (ResultIcon* icon = resultIcon.Get()) icon->SetActive(false);
  }
  state = newState;
  if (state == State::SHOW_ICON) {
    if (ResultIcon* icon = resultIcon.Get()) {
      icon->SetActive(true);
      icon->PlayAnimation(gameResult == GameResult::WIN);
    } else {
      // Without an icon there is no animation to wait for.
      OnFinishPlayingResultIcon();
    }
  } else if (state == State::RESULT) {
    EnterResult();
  }
}

void GameView::OnFinishPlayingResultIcon() {
  if (state != State::SHOW_ICON) return;
  if (gameResult == GameResult::WIN) {
    SetState(State::RESULT);
  } else {
    RefreshLevel();
  }
}

void GameView::EnterResult() {
  GameApplication* app = GameApplication::Instance();
  const std::string name = app ? app->GetLevelName() : levelName;
  const int index = app ? app->GetLevelIndex() : -1;
  ReportLevelEnd(index, name);
  Logger::Important("END: " + levelName, "GAMELOG");

  const bool atEnd = !app || app->IsAtEndLevel();
  endContent = atEnd ? END_OF_LIST_KEY : FormatText("END_{0}", {screens::Upper(name)});

  const int reviewLevel = app ? app->reviewLevel : 10;
  if (screens::Lower(name).find("review") != std::string::npos || index == reviewLevel)
    screens::PushIfPresent("UI/Views/Rate", UILayer::OVERLAY);

  if (app && (!atEnd || app->IsDebugMode())) {
    app->NextLevel();
    DelayLoadLevel(app->GetLevelName());
  }

  if (UIManager* manager = UIManager::Instance()) {
    engine::Ref<GameView> self(this);
    manager->PushView("UI/Views/Result", UILayer::FOREGROUND, [self](UIView* view) {
      if (GameView* gameView = self.Get()) gameView->OnResultViewLoaded(view);
    });
  } else {
    platform::log::Warning("GameView: no UIManager; the result screen cannot be shown");
  }
}

void GameView::OnResultViewLoaded(UIView* view) {
  auto* result = dynamic_cast<ResultView*>(view);
  if (!result) {
    // Without a result screen nobody can press next: go on to the next level at once.
    platform::log::Warning("GameView: \"UI/Views/Result\" did not give a ResultView; going on without it");
    if (IsLoadingLevel()) StartRoutine(LoadCompletion(nullptr));
    return;
  }
  if (IsLoadingLevel()) StartRoutine(LoadCompletion(engine::Ref<ResultView>(result)));
  result->ShowEndText(endContent);
  GameApplication* app = GameApplication::Instance();
  result->ShowPercent(app ? ComputePercent(app->GetLevelIndex(), app->GetTotalLevel()) : ComputePercent(-1, 0));
}

int GameView::ComputePercent(int levelIndex, int totalLevels) {
  if (totalLevels <= 0 || levelIndex == -1) return 5;
  const int percent = static_cast<int>(static_cast<double>(levelIndex) / totalLevels * 96.0) + 4;
  return std::clamp(percent, 5, 95);
}
