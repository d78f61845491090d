/*
 * Runs the level's cycle of spawning, fusion scoring and winning. A release in the input code
 * drops the held ball and calls AddTheBall, whose routine places the next one; a finished fusion
 * comes back through OnUpdateMe. Points travel over ScoreEvent and return through OnScore, which
 * is wired as a listener, so nothing here adds to _score directly. isReadyAdd keeps spawns from
 * overlapping, and MaxID lets the range of spawned levels grow with the player's best fusion.
 */
#include "src/games/BallDropGame/BallDropGame.h"

#include <algorithm>

#include "engine/physics/physics.h"
#include "platform/log/log.h"
#include "src/core/utils/utils.h"

namespace BallDropGame {

namespace {
constexpr int LAYER_COUNT = 32;
}

void Game::BeginGame(bool isRefresh) {
  GameBase::BeginGame(isRefresh);
  worldChanges.SetGravity(newPhysics);
  // Balls already in the scene need their waiting layers isolated too, because they enter those
  // layers when they fuse.
  for (BallItem* ball : engine::FindObjectsOfType<BallItem>()) IsolateLayer(ball->waitLayer, ball->dropLayer);
  AddTheBall();
}

void Game::EndGame(bool isRefresh) {
  GameBase::EndGame(isRefresh);
  // Forgetting the layers makes the next BeginGame isolate them afresh; otherwise the duplicate
  // test would skip them.
  isolatedLayers.clear();
}

// Held and fusing balls sit on their waiting layer without a body; were it
// to collide, a held ball would be a fixed obstacle at the top of the pile
// and could fuse with a ball that reaches it.
void Game::IsolateLayer(int layer, int dropLayer) {
  if (layer < 0 || layer >= LAYER_COUNT) return;
  if (std::find(isolatedLayers.begin(), isolatedLayers.end(), layer) != isolatedLayers.end()) return;
  isolatedLayers.push_back(layer);
  if (layer == dropLayer) {
    platform::log::Warning("BallDrop: waiting layer " + std::to_string(layer) +
                           " is also the drop layer; held balls will collide");
    return;
  }
  // The loop includes the layer itself, so two waiting balls don't collide with each other either.
  for (int other = 0; other < LAYER_COUNT; ++other) worldChanges.IgnoreLayerCollision(layer, other, true);
}

// ---- spawning ------------------------------------------------------------------

void Game::AddTheBall() {
  // The flag stays down for the whole of SpawnBall, 0.5 + 0.1 seconds, so further calls in that
  // time do nothing.
  if (!isReadyAdd) return;
  isReadyAdd = false;
  StartRoutine(SpawnBall());
}

engine::Routine Game::SpawnBall() {
  co_await engine::WaitForSeconds{SPAWN_DELAY};
  engine::GameObject* ball = ballTemplate ? engine::Instantiate(ballTemplate.Get(), tfBallPosition.Get()) : nullptr;
  if (!ball) {
    platform::log::Warning("BallDrop: " + GetGameObject()->GetName() + " has no ball template to spawn");
  } else {
    ball->GetTransform()->SetLocalPosition({engine::Random::Range(-DRAG_LIMIT, DRAG_LIMIT), 0.0f, 0.0f});
    objDrag = ball;
    currentBall = ball->GetComponent<BallItem>();
    if (BallItem* item = currentBall.Get()) {
      // The template's own layer is where the ball hangs until its drop, and it may differ from
      // waitLayer, so both are isolated.
      IsolateLayer(ball->GetLayer(), item->dropLayer);
      IsolateLayer(item->waitLayer, item->dropLayer);
      // The bound is exclusive: with MaxID 3 and five materials the level is 0, 1 or 2, while two
      // materials cut it to 0 or 1.
      const int bound = _listColor.empty() ? MaxID : std::min(MaxID, LevelCount());
      const int level = engine::Random::Range(0, bound);
      item->OnSetupBallID(level, level < LevelCount() ? _listColor[static_cast<size_t>(level)].Get() : nullptr);
      AddObject(item);
    }
  }
  co_await engine::WaitForSeconds{READY_DELAY};
  isReadyAdd = true;
}

// ---- fusion and score ------------------------------------------------------------

void Game::OnUpdateMe(BallItem* ball) {
  if (!ball) return;
  const int level = ball->GetBallID();
  const int next = level + 1;
  int points;
  // With five materials, two balls of level 3 make one of level 4: MaxID becomes 4, and ScoreEvent
  // carries 4 and then 7, 11 in all. Two of level 4 have no next level, so the ball is removed for
  // 25 points.
  if (next < LevelCount()) {
    MaxID = std::max(MaxID, next);
    ball->OnSetupBallID(next, _listColor[static_cast<size_t>(next)].Get());
    if (IntEvent* channel = ScoreEvent.Get()) channel->Raise(next);
    points = 2 * level + 1;
  } else {
    ball->OnExplode();
    points = TOP_FUSION_POINTS;
  }
  AddScore(ball->GetTransform()->GetLocalPosition(), points);
}

void Game::AddScore(engine::Vector3 pos, int points) {
  // Raised before the label is tried, so the points count even without a label template.
  if (IntEvent* channel = ScoreEvent.Get()) channel->Raise(points);
  if (!labelTemplate) return;
  engine::GameObject* label = engine::Instantiate(labelTemplate.Get(), tfBallPosition.Get());
  if (!label) return;
  label->GetTransform()->SetLocalPosition(pos);
  if (PlusItem* plus = label->GetComponent<PlusItem>()) plus->OnSetNumber(points);
  engine::Destroy(label, 1.0f);
}

void Game::ExplodeAt(engine::Vector3 pos) {
  if (exploder) {
    if (engine::GameObject* effect = engine::Instantiate(exploder.Get(), tfBallPosition.Get())) {
      effect->GetTransform()->SetLocalPosition(pos);
      engine::Destroy(effect, 2.0f);
    }
  }
  HapticFeedback::Generate(UIFeedbackType::ImpactHeavy);
}

void Game::OnScore(int score) {
  if (isWin) return;
  _score += score;
  if (_score >= CompleteScore) {
    // Set before the routine starts: later points can't start a second sequence, and pointer input
    // is refused from now on.
    isWin = true;
    StartRoutine(WinSequence());
  }
}

engine::Routine Game::WinSequence() {
  HideTutorial();
  engine::GameObject* camera = objCamera.Get();
  if (camera && objWall) {
    engine::Tweens::LocalMoveY(camera->GetTransform(), WIN_CAMERA_Y, 0.5f);
    co_await engine::WaitForSeconds{1.0f};
    // The wall is looked up again because it may have been destroyed during the wait.
    if (engine::GameObject* wall = objWall.Get()) wall->SetActive(false);
    co_await engine::WaitForSeconds{1.0f};
  } else {
    co_await engine::WaitForSeconds{1.0f};
  }
  SetWin();
}

}  // namespace BallDropGame

DW_REGISTER_COMPONENT(BallDropGame::Game, "BallDropGame.Game") {
  BaseGame::DescribeGame(t);
  t.Field("ballTemplate", &BallDropGame::Game::ballTemplate);
  t.Field("exploder", &BallDropGame::Game::exploder);
  t.Field("labelTemplate", &BallDropGame::Game::labelTemplate);
  t.Field("tfBallPosition", &BallDropGame::Game::tfBallPosition);
  t.Field("_listColor", &BallDropGame::Game::_listColor);
  t.Field("objWall", &BallDropGame::Game::objWall);
  t.Field("objCamera", &BallDropGame::Game::objCamera);
  t.Field("_animTutorial", &BallDropGame::Game::_animTutorial);
  t.Field("newPhysics", &BallDropGame::Game::newPhysics);
  t.Method("OnPointerDown", &BallDropGame::Game::OnPointerDown);
  t.Method("OnDrag", &BallDropGame::Game::OnDrag);
  t.Method("OnPointerUp", &BallDropGame::Game::OnPointerUp);
  t.Method("OnScore", &BallDropGame::Game::OnScore);
}
