/*
 * Runs a level from the first touch to its win or loss. StartPlaying opens the gate that
 * UpdateGame checks before it counts waitingTime down and calls DropNext, which spawns the
 * template at pos. Outcomes come back through OnScore and OnLoseAnim, which share isWin and
 * isLoseAnim so that the ending reached first shuts out the other. A loss clears hasStarted but
 * leaves _isStart set, so another press cannot restart the drops.
 */
#include <array>
#include <cmath>

#include "engine/physics/physics.h"
#include "platform/log/log.h"
#include "src/audio/audio.h"
#include "src/core/utils/utils.h"
#include "src/games/SnackGame/SnackGame.h"

namespace SnackGame {

namespace {
constexpr std::array<std::pair<GAMETYPE, const char*>, 2> GAMETYPE_NAMES = {{
    {GAMETYPE::TOILET, "TOILET"},
    {GAMETYPE::BOB, "BOB"},
}};

void Play(SoundIDs id) {
  if (SoundSystem* sounds = SoundSystem::Instance()) sounds->PlaySFX(id);
}
}  // namespace

std::span<const std::pair<GAMETYPE, const char*>> EnumNames(GAMETYPE) { return GAMETYPE_NAMES; }

void Game::BeginGame(bool isRefresh) {
  GameBase::BeginGame(isRefresh);
  hasStarted = false;
  worldChanges.SetGravity(newPhysics);
  if (!GetPlayer()) platform::log::Warning("Snack: " + GetGameObject()->GetName() + " has no character to steer");
}

void Game::EndGame(bool isRefresh) { GameBase::EndGame(isRefresh); }

MovingPlayer* Game::GetPlayer() const {
  engine::GameObject* player = objPlayer.Get();
  return player ? player->GetComponent<MovingPlayer>() : nullptr;
}

void Game::StartPlaying() {
  if (_isStart) return;
  _isStart = true;
  hasStarted = true;
}

void Game::UpdateGame(float dt) {
  GameBase::UpdateGame(dt);
  if (!hasStarted || isWin) return;
  // The drop comes one update after the wait runs out: 0.01 s left minus a 0.016 s frame goes
  // negative, and the next call drops and draws a new wait. waitingTime begins at 0, so the first
  // item does not wait.
  if (waitingTime > 0) {
    waitingTime -= dt;
    return;
  }
  waitingTime = engine::Random::Range(MIN_WAIT, MAX_WAIT);
  DropNext();
}

void Game::DropNext() {
  if (pos >= static_cast<int>(listFoods.size())) return;
  const engine::Prefab* prefab = listFoods[static_cast<size_t>(pos)].Get();
  // Advanced before the template is checked, so a missing one is logged and passed over instead of
  // being retried at each timeout.
  ++pos;
  engine::GameObject* drop = prefab ? engine::Instantiate(prefab, tfFoods.Get()) : nullptr;
  if (!drop) {
    platform::log::Warning("Snack: " + GetGameObject()->GetName() + " has no item template at " +
                           std::to_string(pos - 1));
    return;
  }
  const float r = std::abs(fieldRadius - 10.0f);
  float x = engine::Random::Range(-r, r);
  float z = engine::Random::Range(-r, r);
  const float distance = std::sqrt(x * x + z * z);
  // The random points fill a square, so its corners are pulled back to the rim: with radius 5, (5,
  // 5) lies 7.07 out and becomes about (3.54, 3.54).
  if (distance >= fieldRadius && distance > 0) {
    x *= fieldRadius / distance;
    z *= fieldRadius / distance;
  }
  drop->GetTransform()->SetLocalPosition({x, 0.0f, z});
  if (DropItem* item = drop->GetComponent<DropItem>()) {
    // Read after the move, because the world height includes the parent's.
    item->startY = drop->GetTransform()->GetPosition().y;
    item->AddBody();
    AddObject(item);
  }
  Play(SoundIDs::SFX_WHOOP_SMALL_1);
}

void Game::OnScore(int score) {
  _score += score;
  if (IntEvent* channel = ScoreEvent.Get()) channel->Raise(score);
  // isLoseAnim keeps points that arrive during the burst from turning a loss into a win.
  if (_score >= CompleteScore && !isWin && !isLoseAnim) {
    isWin = true;
    SetWin();
  }
  if (MovingPlayer* player = GetPlayer()) player->OnScore();
}

void Game::OnLoseAnim() {
  // Cleared ahead of the guard, so a wrong outcome after a win still stops drops and movement.
  hasStarted = false;
  if (isLoseAnim || isWin) return;
  isLoseAnim = true;
  if (GameType == GAMETYPE::BOB) {
    Play(SoundIDs::SFX_IMPACT_HARD_1);
    SetLose();
    return;
  }
  StartRoutine(LoseSequence());
}

engine::Routine Game::LoseSequence() {
  MovingPlayer* player = GetPlayer();
  if (engine::GameObject* burst = objExplode.Get()) {
    if (player) burst->GetTransform()->SetPosition(player->GetPosition());
    burst->SetActive(false);
    burst->SetActive(true);
  }
  if (player) player->OnDeath();
  HapticFeedback::Generate(UIFeedbackType::ImpactHeavy);
  Play(SoundIDs::SFX_IMPACT_PUNCH_1);
  co_await engine::WaitForSeconds{LOSE_DELAY};
  SetLose();
}

}  // namespace SnackGame

DW_REGISTER_COMPONENT(SnackGame::Game, "SnackGame.Game") {
  BaseGame::DescribeGame(t);
  t.Field("TimeWait", &SnackGame::Game::TimeWait);
  t.Field("fieldRadius", &SnackGame::Game::fieldRadius);
  t.Field("GameType", &SnackGame::Game::GameType);
  t.Field("newPhysics", &SnackGame::Game::newPhysics);
  t.Field("listFoods", &SnackGame::Game::listFoods);
  t.Field("tfFoods", &SnackGame::Game::tfFoods);
  t.Field("objPlayer", &SnackGame::Game::objPlayer);
  t.Field("objExplode", &SnackGame::Game::objExplode);
  t.Method("StartPlaying", &SnackGame::Game::StartPlaying);
  t.Method("OnScore", &SnackGame::Game::OnScore);
  t.Method("OnLoseAnim", &SnackGame::Game::OnLoseAnim);
}
