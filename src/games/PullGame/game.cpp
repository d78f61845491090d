/*
 * Runs a level's gravity, score and player feedback, and lists its live items. Beginning a game
 * replaces the world gravity through worldChanges, which also restores it on destruction. Candies
 * report points through OnScore, which ends the level once the total is reached. The feedback
 * methods check isSimulated first, so a rehearsal runs the same rules silently.
 */
#include <array>

#include "engine/physics/physics.h"
#include "src/core/utils/utils.h"
#include "src/games/PullGame/PullGame.h"

namespace PullGame {

namespace {
constexpr std::array<std::pair<GAMETYPE, const char*>, 2> GAMETYPE_NAMES = {{
    {GAMETYPE::NORMAL, "NORMAL"},
    {GAMETYPE::COLOR, "COLOR"},
}};
}  // namespace

// The argument only selects the overload. The span stays valid because the table has static
// storage.
std::span<const std::pair<GAMETYPE, const char*>> EnumNames(GAMETYPE) { return GAMETYPE_NAMES; }

void Game::BeginGame(bool isRefresh) {
  GameBase::BeginGame(isRefresh);
  // Read before SetGravity, or it would hold the new gravity instead of the world's former one.
  oldGravity = engine::Physics::GetGravity();
  worldChanges.SetGravity(newGravity);
}

void Game::EndGame(bool isRefresh) { GameBase::EndGame(isRefresh); }

void Game::OnDestroy() {
  // A level unloaded without EndGame must not leave the strong gravity behind.
  worldChanges.Restore();
  GameBase::OnDestroy();
}

void Game::OnScore(int score) {
  _score += score;
  // Listeners get the increment, not the total, and hear of the last point before the win is set.
  if (IntEvent* channel = ScoreEvent.Get()) channel->Raise(score);
  if (_score >= CompleteScore) SetWin();
}

void Game::Play(SoundIDs id) const {
  if (isSimulated) return;
  if (SoundSystem* sounds = SoundSystem::Instance()) sounds->PlaySFX(id);
}

// Only sets a flag, so many contacts before it is consumed merge into one request.
void Game::Pulse() {
  if (!isSimulated) IsWillHaptic = true;
}

void Game::Burst(const engine::Prefab* effect, engine::Vector3 at, float life) const {
  if (isSimulated || !effect) return;
  engine::GameObject* burst = engine::Instantiate(effect, GetTransform());
  if (!burst) return;
  burst->GetTransform()->SetPosition(at);
  engine::Destroy(burst, life);
}

void Game::Shake(float seconds) const {
  if (isSimulated) return;
  if (CameraShake* rig = cameraShake.Get()) rig->Shake(seconds);
}

// A reference whose object is gone yields null, which the cast passes on as null, so it is skipped
// like an item of another kind. Keep the joining order: rehearsals pair candies and number sticks
// by their position in these lists.
template <class T>
std::vector<T*> Game::ItemsOf() const {
  std::vector<T*> found;
  for (const engine::Ref<GameItem>& ref : gameItems)
    if (auto* item = dynamic_cast<T*>(ref.Get()); item && !item->IsDeleted()) found.push_back(item);
  return found;
}

std::vector<CandyItem*> Game::Candies() const { return ItemsOf<CandyItem>(); }
std::vector<StickItem*> Game::Sticks() const { return ItemsOf<StickItem>(); }
std::vector<BombItem*> Game::Bombs() const { return ItemsOf<BombItem>(); }

}  // namespace PullGame

DW_REGISTER_COMPONENT(PullGame::Game, "PullGame.Game") {
  using PullGame::Game;
  BaseGame::DescribeGame(t);
  t.Field("GameType", &Game::GameType);
  t.Field("colorCombine", &Game::colorCombine);
  t.Field("newGravity", &Game::newGravity);
  t.Field("scoreEffect", &Game::scoreEffect);
  t.Field("cameraShake", &Game::cameraShake);
  t.Method("OnScore", &Game::OnScore);
}
