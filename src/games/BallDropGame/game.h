#pragma once
// The ball-drop game. Include BallDropGame.h, not this file.

#include <optional>
#include <vector>

#include "engine/animation/animation.h"
#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/render/render.h"
#include "src/core/events/events.h"
#include "src/games/BallDropGame/game_item.h"
#include "src/games/framework/framework.h"

namespace BallDropGame {

class BallItem;

// One per level scene. BeginGame sets the level's gravity, keeps the
// waiting layer of its balls out of every collision and spawns the first
// ball; EndGame puts both back. Positions of balls, bursts and labels are
// local to tfBallPosition.
class Game : public BaseGame::Game<Game, GameItem> {
 public:
  // Held ball range along tfBallPosition's x, and how far the ball moves per
  // world unit of pointer travel.
  static constexpr float DRAG_LIMIT = 3.0f;
  static constexpr float DRAG_GAIN = 2.5f;
  // Seconds from a drop to the next ball, and from its spawn to when it can drop.
  static constexpr float SPAWN_DELAY = 0.5f;
  static constexpr float READY_DELAY = 0.1f;
  // Seconds after a release before the hand hint shows again.
  static constexpr float TUTORIAL_DELAY = 3.0f;
  static constexpr int TOP_FUSION_POINTS = 25;
  // Local y the camera rig is lowered to when the level is won.
  static constexpr float WIN_CAMERA_Y = -8.0f;

  // ---- content ----
  engine::AssetRef<engine::Prefab> ballTemplate;   // holds a BallItem; no rigid body
  engine::AssetRef<engine::Prefab> exploder;       // burst shown where two balls fuse
  engine::AssetRef<engine::Prefab> labelTemplate;  // holds a PlusItem
  engine::Ref<engine::Transform> tfBallPosition;   // parent of balls, bursts and labels
  // One material per ball level; its length is the number of levels.
  std::vector<engine::AssetRef<engine::Material>> _listColor;
  engine::Ref<engine::GameObject> objWall;    // switched off in the win sequence (optional)
  engine::Ref<engine::GameObject> objCamera;  // lowered in the win sequence (optional)
  engine::Ref<engine::Animator> _animTutorial;  // hand hint, triggers "show" and "hide" (optional)
  engine::Vector3 newPhysics{0.0f, -10.0f, 0.0f};  // world gravity while the game runs

  int GetColorID() override { return 2; }

  // The framework's begin (pre-placed balls join), then the level's gravity
  // and the first ball.
  void BeginGame(bool isRefresh) override;
  // The framework's end: restores the gravity and collision settings.
  void EndGame(bool isRefresh) override;

  // Wired to the drag surface. Only the first touch and mouse buttons count
  // (pointer id <= 0); everything is ignored once the level is won.
  void OnPointerDown(engine::BaseEventData* data);
  void OnDrag(engine::BaseEventData* data);
  void OnPointerUp(engine::BaseEventData* data);

  // Wired as a listener of ScoreEvent: adds to the score and starts the win
  // sequence once it reaches CompleteScore.
  void OnScore(int score);

  // Called by a ball at the end of a fusion: raises it a level (scoring
  // 2 x old level + 1, plus the new level on ScoreEvent), or removes it when
  // it was of the top level (scoring TOP_FUSION_POINTS).
  void OnUpdateMe(BallItem* ball);
  // The fusion burst at a local position for two seconds, with a heavy
  // haptic pulse. Costs one copy of the burst template.
  void ExplodeAt(engine::Vector3 pos);

  // Spawns the next ball SPAWN_DELAY seconds from now, unless a spawn is
  // already under way.
  void AddTheBall();
  // Moves the held ball by DRAG_GAIN x distance along x, within +-DRAG_LIMIT.
  void Move(float distance);
  // Raises ScoreEvent with the points and shows a "+points" label at pos for
  // a second. Costs one copy of the label template.
  void AddScore(engine::Vector3 pos, int points);

  // ---- state, for the solver and tests ----
  engine::GameObject* GetDragObject() const { return objDrag.Get(); }
  BallItem* GetCurrentBall() const { return currentBall.Get(); }
  bool IsReadyAdd() const { return isReadyAdd; }
  bool IsWin() const { return isWin; }
  bool IsDragging() const { return isDragging; }
  int GetMaxID() const { return MaxID; }
  int GetScore() const { return _score; }
  int LevelCount() const { return static_cast<int>(_listColor.size()); }
  bool HasPendingTutorial() const { return StartTutorial.has_value(); }

 private:
  // The event as a pointer event that counts, or null.
  engine::PointerEventData* Accept(engine::BaseEventData* data) const;
  engine::Routine SpawnBall();
  engine::Routine ShowTutorial();
  engine::Routine WinSequence();
  void HideTutorial();
  // Takes `layer` out of every collision until EndGame (once per layer).
  void IsolateLayer(int layer, int dropLayer);

  engine::Ref<engine::GameObject> objDrag;
  engine::Ref<BallItem> currentBall;
  bool isReadyAdd = true;
  bool isWin = false;
  int MaxID = 3;  // exclusive bound of a spawned ball's level; only grows
  bool isDragging = false;
  float lastDragX = 0;
  // Set from a release until the next press, even after the routine ended,
  // so the hint shows at most once between two presses.
  std::optional<engine::RoutineHandle> StartTutorial;

  std::vector<int> isolatedLayers;
};

}  // namespace BallDropGame
