#pragma once
// The slice game. Include SliceGame.h, not this file.

#include <vector>

#include "engine/core/core.h"
#include "src/games/SliceGame/game_item.h"
#include "src/games/framework/framework.h"

namespace SliceGame {

class KnifeItem;
class FoodItem;

// One per level scene. Foods ride the belt (tfFoods, moved along its local
// z) toward the knife; every piece the knife cuts raises ScoreEvent by one,
// and the level is won when the score reaches CompleteScore. The first
// obstacle the blade touches loses it. World gravity is newPhysics from
// BeginGame to EndGame.
class Game : public BaseGame::Game<Game, GameItem> {
 public:
  // Seconds from the end of the level to the framework's win or loss.
  static constexpr float WIN_WAIT = 3.0f;
  static constexpr float LOSE_WAIT = 1.5f;
  // Local z of the first row of foods, placed when the belt first spawns.
  static constexpr float FIRST_ROW[4] = {0.0f, 12.0f, 24.0f, 36.0f};
  // Gap between consecutive foods, world units (plus up to a frame of travel).
  static constexpr float GAP_MIN = 1.0f;
  static constexpr float GAP_MAX = 3.0f;

  // ---- content ----
  std::vector<engine::AssetRef<engine::Prefab>> foodTemplates;  // each with a FoodItem and a FoodLength
  engine::Ref<engine::Transform> tfFoods;  // the belt: parent of the spawned foods
  float nextPos = 5;    // belt travel left before the next spawn, units
  float speed = 10;     // belt speed, units per second
  float startPos = 60;  // spawn distance ahead of the belt's origin, units
  engine::Ref<KnifeItem> knifeItem;
  engine::Vector3 newPhysics{0.0f, -5.0f, 0.0f};  // world gravity while the game runs

  // ---- run time ----
  bool isWin = false;  // the level ended (won or lost); the belt stops
  engine::Vector3 oldPhysics{0.0f, 0.0f, 0.0f};
  float movingDistance = 0;  // the belt's travel: negative, its local z
  bool isFirstTime = true;   // the first row is still to be placed

  int GetColorID() override { return 1; }

  // The framework's begin (the knife and the end of the belt join), then the
  // level's gravity and the physics layers the pieces need.
  void BeginGame(bool isRefresh) override;
  // The framework's end: gravity and layers back as they were.
  void EndGame(bool isRefresh) override;
  // The items, then the belt: it moves speed x dt and spawns when nextPos
  // has run out; it stands still once the level has ended.
  void UpdateGame(float dt) override;

  // Wired as a listener of ScoreEvent: adds to the score; the first time it
  // reaches CompleteScore the level ends as a win.
  void OnScore(int score);
  // Raises ScoreEvent with 1.
  void OnSlice();
  // Ends the level as a loss, unless it has ended already.
  void OnLose();

  // The first time, four random foods at FIRST_ROW; then one random food
  // startPos ahead of the belt's origin, and nextPos = a gap + its length.
  // Costs one copy of a template per food.
  void AddMoreFood();

  // ---- state, for the solver and tests ----
  int GetScore() const { return _score; }
  // The foods on the belt, in spawn order.
  std::vector<FoodItem*> GetFoods() const;

 private:
  FoodItem* SpawnFood(float localZ, bool centred);
  engine::Routine EndLevel(bool win);
};

}  // namespace SliceGame
