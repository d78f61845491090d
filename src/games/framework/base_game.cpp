/*
 * Drives a mini-game's life cycle: the engine's steps reach the game only while it is RUNNING, and
 * SetWin or SetLose ends the run. It also finds the level's game in a scene and settles which
 * game's light is on.
 */
#include <algorithm>
#include <array>
#include <vector>

#include "src/core/comfort/comfort.h"
#include "src/games/framework/framework.h"

namespace BaseGame {

namespace {
// The size is written out, so a fourth entry needs it raised.
constexpr std::array<std::pair<GAMEMODE, const char*>, 3> GAMEMODE_NAMES = {{
    {GAMEMODE::NORMAL, "NORMAL"},
    {GAMEMODE::SCORE, "SCORE"},
    {GAMEMODE::PROGRESS, "PROGRESS"},
}};
}  // namespace

std::span<const std::pair<GAMEMODE, const char*>> EnumNames(GAMEMODE) { return GAMEMODE_NAMES; }

// Stores the frame time at once, ahead of the first Update. The run state is left alone, so this
// body by itself does not start the update calls.
void BaseGame::BeginGame(bool /*isRefresh*/) { deltaTime = engine::Time::DeltaTime(); }
void BaseGame::EndGame(bool /*isRefresh*/) {}
void BaseGame::UpdateGame(float /*dt*/) {}
void BaseGame::FixedUpdateGame(float /*dt*/) {}
void BaseGame::LateUpdateGame(float /*dt*/) {}
void BaseGame::Cleanup() {}

BaseGame* FindLevelGame(const engine::Scene* scene) {
  if (!scene) {
    for (BaseGame* game : engine::FindObjectsOfType<BaseGame>())
      if (!game->IsHelper()) return game;
    return nullptr;
  }
  for (engine::GameObject* root : scene->GetRootGameObjects())
    for (BaseGame* game : root->GetComponentsInChildren<BaseGame>())
      if (!game->IsHelper()) return game;
  return nullptr;
}

// WIN is both the initial value and a real result, and ended_ tells them apart: a fresh game
// becomes IDLE, a game already begun stays RUNNING, and one already won stays won.
void BaseGame::Start() {
  // WIN here is still the plain default unless SetWin already ran.
  if (runState == RunState::WIN && !ended_) runState = RunState::IDLE;
  if (IsHelper()) return;
  // A level still in play keeps its light until the swap hands it over.
  const std::vector<BaseGame*> games = engine::FindObjectsOfType<BaseGame>();
  // This game is left out of the test, so one begun before its Start still takes the light.
  if (std::none_of(games.begin(), games.end(), [this](const BaseGame* g) { return g != this && g->IsRunning(); })) TakeLight();
}

void BaseGame::TakeLight() {
  // The others first: a light shared by two games stays on.
  for (BaseGame* other : engine::FindObjectsOfType<BaseGame>())
    if (other != this)
      if (engine::GameObject* light = other->objLight.Get()) light->SetActive(false);
  if (engine::GameObject* light = objLight.Get()) light->SetActive(true);
}

void BaseGame::Update() {
  deltaTime = engine::Time::DeltaTime();
  // deltaTime is refreshed in every state; only the game's own step is held back.
  if (runState == RunState::RUNNING) UpdateGame(deltaTime);
}

void BaseGame::FixedUpdate() {
  if (runState == RunState::RUNNING) FixedUpdateGame(engine::Time::FixedDeltaTime());
}

void BaseGame::LateUpdate() {
  if (runState == RunState::RUNNING) LateUpdateGame(engine::Time::DeltaTime());
}

void BaseGame::SetWin() {
  if (runState != RunState::RUNNING) return;
  runState = RunState::WIN;
  ended_ = true;
  if (engine::GameObject* confetti = objConfesti.Get()) {
    // Calmed before it is activated, so the effect does not first appear at full strength.
    Comfort::CalmConfetti(confetti);
    confetti->SetActive(true);
  }
  if (engine::Animator* anim = _animWin.Get()) anim->SetEnabled(true);
  // Last, so an override of Cleanup finds the result set and the win effects already switched on.
  Cleanup();
}

void BaseGame::SetLose() {
  if (runState != RunState::RUNNING) return;
  runState = RunState::LOSE;
  ended_ = true;
  Cleanup();
}

}  // namespace BaseGame

// Only settings are registered; the run state, score and ended_ are left out.
DW_REGISTER_COMPONENT(BaseGame::BaseGame, "BaseGame.BaseGame") {
  t.Field("GameMode", &BaseGame::BaseGame::GameMode);
  t.Field("objConfesti", &BaseGame::BaseGame::objConfesti);
  t.Field("CompleteScore", &BaseGame::BaseGame::CompleteScore);
  t.Field("_animWin", &BaseGame::BaseGame::_animWin);
  t.Field("ScoreEvent", &BaseGame::BaseGame::ScoreEvent);
  t.Field("objLight", &BaseGame::BaseGame::objLight);
}

DW_REGISTER_COMPONENT(BaseGame::BaseGameItem, "BaseGame.BaseGameItem") {}
