/*
 * Runs a level from begin to win: it swaps the world gravity, adds up the score and looks after
 * the sounds. The jar and the candies are not cached; GetJar and CandiesLeft scan gameItems on
 * each call and tell the items apart by dynamic_cast. Score comes in through OnScore, which wins
 * the level at CompleteScore and has the jar set itself upright.
 */
#include "engine/physics/physics.h"
#include "platform/log/log.h"
#include "src/games/ShakeDownGame/ShakeDownGame.h"

namespace ShakeDownGame {

void Game::BeginGame(bool isRefresh) {
  GameBase::BeginGame(isRefresh);
  _started = false;
  // The gravity must be read before SetGravity, or newPhysics would be saved as the gravity to
  // restore.
  oldPhysics = engine::Physics::GetGravity();
  worldChanges.SetGravity(newPhysics);
  const std::string& name = GetGameObject()->GetName();
  // This check and the next need the items registered by GameBase::BeginGame. They only log; the
  // level runs on either way.
  if (!GetJar()) platform::log::Warning("ShakeDown: " + name + " has no jar in play; nothing can be tilted");
  if (CandiesLeft() < CompleteScore)
    platform::log::Warning("ShakeDown: " + name + " needs " + std::to_string(CompleteScore) + " candies but has " +
                           std::to_string(CandiesLeft()) + "; the level cannot be won");
}

// The framework's end restores what BeginGame saved in oldPhysics; a run that
// never began has nothing to put back.
void Game::EndGame(bool isRefresh) { GameBase::EndGame(isRefresh); }

void Game::OnScore(int s) {
  if (!IsRunning()) return;
  _score += s;
  // Listeners get the increment s, not the total.
  if (IntEvent* channel = ScoreEvent.Get()) channel->Raise(s);
  PlayRandomSound(sfxScore, sfxScoreLast);
  if (_score < CompleteScore) return;
  SetWin();
  PlaySound(sfxWin);
  if (JarItem* jar = GetJar()) jar->SettleUpright(0.8f);
}

// With several jars the first one registered wins; null when none is in play.
JarItem* Game::GetJar() const {
  for (const engine::Ref<GameItem>& item : gameItems)
    if (auto* jar = dynamic_cast<JarItem*>(item.Get()); jar && !jar->IsDeleted()) return jar;
  return nullptr;
}

int Game::CandiesLeft() const {
  int left = 0;
  for (const engine::Ref<GameItem>& item : gameItems)
    if (auto* candy = dynamic_cast<CandyItem*>(item.Get()); candy && !candy->IsDeleted() && !candy->isDone) ++left;
  return left;
}

void Game::PlaySound(SoundIDs id) {
  if (id == SoundIDs::EMPTY) return;
  if (SoundSystem* sounds = SoundSystem::Instance()) sounds->PlaySFX(id);
}

void Game::PlayRandomSound(SoundIDs first, SoundIDs last) {
  if (first == SoundIDs::EMPTY) return;
  SoundSystem* sounds = SoundSystem::Instance();
  if (!sounds) return;
  // A last id equal to or below first means there is no range, so first plays alone.
  if (last > first) sounds->PlayRandomSFX(first, last);
  else sounds->PlaySFX(first);
}

}  // namespace ShakeDownGame

DW_REGISTER_COMPONENT(ShakeDownGame::Game, "ShakeDownGame.Game") {
  BaseGame::DescribeGame(t);
  t.Field("oldPhysics", &ShakeDownGame::Game::oldPhysics);
  t.Field("newPhysics", &ShakeDownGame::Game::newPhysics);
  t.Field("sfxScore", &ShakeDownGame::Game::sfxScore);
  t.Field("sfxScoreLast", &ShakeDownGame::Game::sfxScoreLast);
  t.Field("sfxWin", &ShakeDownGame::Game::sfxWin);
  t.Method("OnScore", &ShakeDownGame::Game::OnScore);
  t.Method("StartPlaying", &ShakeDownGame::Game::StartPlaying);
}

DW_REGISTER_COMPONENT(ShakeDownGame::GameItem, "ShakeDownGame.GameItem") { BaseGame::DescribeGameItem(t); }
