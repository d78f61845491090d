/*
 * Runs the round: BeginGame restores the waiting state, UpdateGame counts nextTime down and calls
 * Spawn, and the spawned items report back through OnScore. The countdown stands still until a
 * pointer handler sets hasStart. After each spawn attempt, successful or not, a new random gap is
 * drawn.
 */
#include <algorithm>

#include "platform/log/log.h"
#include "src/core/utils/utils.h"
#include "src/games/FruitForecastGame/FruitForecastGame.h"

namespace FruitForcecastGame {

void Game::BeginGame(bool isRefresh) {
  GameBase::BeginGame(isRefresh);
  nextTime = FIRST_DELAY;
  hasStart = false;
  isTouchInside = false;
  lastPos = {0, 0, 0};
  currentDirection = 0;
  if (engine::GameObject* basket = objBacket.Get()) {
    // currentDirection is already 0, so a later Lean(0) would do nothing; the running tween is
    // ended and the turn reset directly.
    engine::Tweens::Kill(basket->GetTransform());
    basket->GetTransform()->SetLocalEulerAngles({0, 0, 0});
  }
}

void Game::UpdateGame(float dt) {
  GameBase::UpdateGame(dt);
  if (!hasStart) return;
  // The item falls in the update after the one that used up the timer, and the overshoot is not
  // carried into the next gap.
  if (nextTime > 0) {
    nextTime -= dt;
    return;
  }
  Spawn();
  nextTime = engine::Random::Range(MinTime, MaxTime);
}

DropItem* Game::Spawn() {
  engine::Transform* line = tfDrops.Get();
  if (listDrop.empty() || !line) {
    if (!warnedNoSpawn)
      platform::log::Warning("FruitForecast: " + GetGameObject()->GetName() + " has no item templates or spawn line; nothing falls");
    // Spawn is called again after each gap, so this flag keeps the log to one line; BeginGame
    // leaves it set.
    warnedNoSpawn = true;
    return nullptr;
  }
  // Needs an integer Range that leaves out its upper bound, since size() is one past the last
  // index.
  const engine::AssetRef<engine::Prefab>& pick = listDrop[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(listDrop.size())))];
  engine::GameObject* object = pick ? engine::Instantiate(pick.Get(), line) : nullptr;
  DropItem* item = object ? object->GetComponent<DropItem>() : nullptr;
  if (!item) {
    platform::log::Warning("FruitForecast: a template of " + GetGameObject()->GetName() + " holds no DropItem");
    // The copy already hangs under the spawn line, so it has to be removed here.
    if (object) engine::Destroy(object);
    return nullptr;
  }
  engine::Transform* t = object->GetTransform();
  t->SetLocalPosition({engine::Random::Range(-SPAWN_HALF_WIDTH, SPAWN_HALF_WIDTH), 0.0f, 0.0f});
  t->SetLocalEulerAngles({static_cast<float>(engine::Random::Range(0, 360)), static_cast<float>(engine::Random::Range(0, 360)),
                          static_cast<float>(engine::Random::Range(0, 360))});
  AddObject(item);
  return item;
}

void Game::OnScore(int s) {
  // With CompleteScore at 10, a score of 9 and +1 wins and stays at 10, while 0 and -1 stays at 0.
  // Once the score is 10, a later -1 enters neither branch, so the full score is kept.
  if (_score + s >= CompleteScore) {
    SetWin();
    _score = CompleteScore;
  } else if (_score < CompleteScore) {
    _score = std::max(_score + s, 0);
  }
  if (s > 0)
    if (engine::Animator* anim = animScore.Get()) anim->SetTrigger("active");
  if (IntEvent* channel = ScoreEvent.Get()) channel->Raise(s);
  HapticFeedback::Generate(UIFeedbackType::ImpactMedium);
}

}  // namespace FruitForcecastGame

DW_REGISTER_COMPONENT(FruitForcecastGame::Game, "FruitForcecastGame.Game") {
  BaseGame::DescribeGame(t);
  t.Field("objBacket", &FruitForcecastGame::Game::objBacket);
  t.Field("listDrop", &FruitForcecastGame::Game::listDrop);
  t.Field("tfDrops", &FruitForcecastGame::Game::tfDrops);
  t.Field("DisX", &FruitForcecastGame::Game::DisX);
  t.Field("MinTime", &FruitForcecastGame::Game::MinTime);
  t.Field("MaxTime", &FruitForcecastGame::Game::MaxTime);
  t.Field("animScore", &FruitForcecastGame::Game::animScore);
  t.Method("OnPointerDown", &FruitForcecastGame::Game::OnPointerDown);
  t.Method("OnDrag", &FruitForcecastGame::Game::OnDrag);
  t.Method("OnPointerUpOrExit", &FruitForcecastGame::Game::OnPointerUpOrExit);
  t.Method("OnScore", &FruitForcecastGame::Game::OnScore);
}
