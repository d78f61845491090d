#pragma once
// The fruit-forecast game. Include FruitForecastGame.h, not this file.

#include <vector>

#include "engine/animation/animation.h"
#include "engine/core/core.h"
#include "engine/input/input.h"
#include "src/games/FruitForecastGame/game_item.h"
#include "src/games/framework/framework.h"

namespace FruitForcecastGame {

class DropItem;

// One per level scene. Nothing falls until the first touch; then an item
// from listDrop falls every MinTime..MaxTime seconds, the first one a second
// after that touch. The basket moves along its parent's x within
// [-DisX, DisX] by exactly the pointer's travel on the drag surface.
class Game : public BaseGame::Game<Game, GameItem> {
 public:
  // Degrees the basket turns about its local y while moving, and the
  // smallest horizontal step of one drag event (world units) that sets it.
  static constexpr float RotateDuck = 20.0f;
  static constexpr float dtalMoving = 0.02f;
  // Seconds the basket takes to turn to a new lean.
  static constexpr float LEAN_TIME = 0.1f;
  // Half the width of the spawn line, in tfDrops units.
  static constexpr float SPAWN_HALF_WIDTH = 1.1f;
  // Seconds from the first touch to the first item.
  static constexpr float FIRST_DELAY = 1.0f;

  // ---- content ----
  engine::Ref<engine::GameObject> objBacket;             // the basket, on its track
  std::vector<engine::AssetRef<engine::Prefab>> listDrop;  // templates holding a DropItem
  engine::Ref<engine::Transform> tfDrops;                // the spawn line
  float DisX = 1.0f;                                     // the basket's local x stays in [-DisX, DisX]
  float MinTime = 0.5f;                                  // bounds of the time between two items
  float MaxTime = 1.5f;
  engine::Ref<engine::Animator> animScore;               // triggered "active" on each gain (optional)

  int GetColorID() override { return 2; }

  // The framework's begin, then the waiting state: nothing falls, the
  // basket upright.
  void BeginGame(bool isRefresh) override;
  // The framework's update (the items), then the spawner.
  void UpdateGame(float dt) override;

  // Wired to the drag surface. Each one starts the spawner; only pointer
  // events of the primary pointer (touch 0 or a mouse button) move the basket.
  void OnPointerDown(engine::BaseEventData* data);
  void OnDrag(engine::BaseEventData* data);
  void OnPointerUpOrExit(engine::BaseEventData* data);

  // Called by the items: s is +1 or -1. At CompleteScore or above the level
  // is won and the score stays at CompleteScore; below it the score moves by
  // s but never under 0. Every call raises s on ScoreEvent (also when the
  // score was held at 0) with a medium haptic pulse; gains trigger animScore.
  void OnScore(int s);

  // Moves the basket by d (x only): leans it to +1 or -1 when |d.x| exceeds
  // dtalMoving, then sets its local x to x + d.x within [-DisX, DisX] and
  // its local z to 0.
  void MoveBasket(engine::Vector3 d);
  // Turns the basket to lean v (-1, 0 or +1) over LEAN_TIME: -RotateDuck
  // degrees about y for +1, +RotateDuck for -1, 0 for 0. Nothing when v is
  // already the lean.
  void Lean(int v);
  // Puts one item from listDrop under tfDrops at a random place and turn and
  // in play; null (with one log line) without templates or spawn line.
  // Costs one copy of the template.
  DropItem* Spawn();

  // ---- state, for the solver and tests ----
  int GetScore() const { return _score; }
  bool HasStart() const { return hasStart; }
  bool IsTouchInside() const { return isTouchInside; }
  int GetDirection() const { return currentDirection; }
  float GetNextTime() const { return nextTime; }

 private:
  // The event as a pointer event of the primary pointer, or null.
  static engine::PointerEventData* Primary(engine::BaseEventData* data);

  float nextTime = FIRST_DELAY;
  bool hasStart = false;
  bool isTouchInside = false;
  engine::Vector3 lastPos{0, 0, 0};
  int currentDirection = 0;
  bool warnedNoSpawn = false;
};

}  // namespace FruitForcecastGame
