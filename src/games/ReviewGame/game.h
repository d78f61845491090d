#pragma once
// The review game. Include ReviewGame.h, not this file.

#include <vector>

#include "engine/animation/animation.h"
#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "src/games/ReviewGame/game_item.h"
#include "src/games/framework/framework.h"

namespace ReviewGame {

class FoodItem;

// One per level scene. The launcher tfFoodPos carries the food anchor tfFood
// and the arrow tfRotate; neither it nor its parents are turned, so a local
// turn of the arrow or of the loaded item about y is the same turn in the
// world.
class Game : public BaseGame::Game<Game, GameItem> {
 public:
  // Seconds of the loading timeline: the launcher is hidden for both.
  static constexpr float LOAD_HIDDEN_TIME = 0.5f;  // before the new item appears
  static constexpr float LOAD_READY_TIME = 0.1f;   // from its appearance to ready
  static constexpr float WIN_DELAY = 1.0f;         // from the winning score to SetWin
  static constexpr float BASKET_MOVE_TIME = 0.2f;
  // World units a swipe must leave the press point by to aim.
  static constexpr float MIN_SWIPE = 0.6f;
  // Degrees either side of straight ahead the aim is clamped to.
  static constexpr float MAX_ANGLE = 60.0f;
  // Applied once as a force (newtons over one physics step) in the item's
  // own frame: up and forward, so the throw's speed falls with its mass.
  static constexpr engine::Vector3 THROW_FORCE{0.0f, 2000.0f, 1600.0f};
  static constexpr float BURST_LIFE = 1.5f;

  // ---- content ----
  engine::Ref<engine::Transform> tfRotate;          // the aiming arrow
  engine::Ref<engine::GameObject> objBacket;        // the basket, when it moves (optional)
  engine::Ref<engine::Transform> tfFood;            // parent of a new item
  engine::Ref<engine::Transform> tfFoodPos;         // the launcher
  std::vector<engine::Ref<engine::Animator>> _stars;  // the star row; "active"
  std::vector<engine::AssetRef<engine::Prefab>> listFood;  // each a FoodItem with a kinematic body
  engine::Ref<engine::Animator> _animLight;         // "active" on every score (optional)
  engine::Ref<engine::Animator> _animBob;           // the character; "win" on every score (optional)
  engine::AssetRef<engine::Prefab> scoreEffect;     // burst where an item lands in the basket (optional)
  int percenMove = 0;                               // > 0: the basket jumps after every score

  // ---- fixed and run-time state (public for the solver and tests) ----
  engine::Vector3 lastPos{0, 0, 0};
  bool isTouchInside = false;
  engine::Ref<engine::Rigidbody> objShoot;
  int currentStar = 0;
  bool isWin = false;
  bool canShoot = false;
  bool isShoot = true;
  bool isAddFood = false;
  float detalX = 0.7f;
  float detalBaketMove = 1.5f;

  int GetColorID() override { return 2; }

  // The framework's creation step, then the arrow is hidden.
  void Awake() override;
  // The framework's begin, then the first item (AddFood).
  void BeginGame(bool isRefresh) override;

  // Wired to the throwing surface; only the primary pointer (id 0 or a mouse
  // button) counts.
  void OnPointerDown(engine::BaseEventData* data);
  void OnDrag(engine::BaseEventData* data);
  void OnPointerUpOrExit(engine::BaseEventData* data);

  // Loads the next item (0.6 s, launcher hidden); ignored while loading.
  void AddFood();
  // Throws the loaded item along its current turn; nothing without one.
  void Throw();
  // A FoodItem's landing in the basket: +1 for food, -1 for anything else.
  // Ignored once the level is won.
  void OnScore(int s);

  int GetScore() const { return _score; }
  // The aim in degrees (right positive) from a press at `from` and the
  // pointer at `to`, before the clamp; false when the swipe is too short or
  // does not rise. Costs a few float operations.
  static bool AimAngle(engine::Vector3 from, engine::Vector3 to, float& degrees);
  // An item is on the launcher and a release would throw it.
  bool IsReady() const { return objShoot && !isShoot && !isAddFood; }
  // Thrown items whose first contact has not come yet.
  std::vector<FoodItem*> InFlight() const;
  // A burst of scoreEffect at a world point (nothing without one).
  void Burst(engine::Vector3 at) const;

 private:
  static engine::PointerEventData* Primary(engine::BaseEventData* data);
  engine::Routine AddFoodRoutine();
  engine::Routine WinRoutine();
  void SetArrowShown(bool shown);
  bool winStarted_ = false;
};

}  // namespace ReviewGame
