#pragma once
// The foods on the belt and the end of the belt. Include SliceGame.h, not
// this file.

#include <vector>

#include "engine/core/core.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "src/games/SliceGame/game_item.h"

namespace SliceGame {

// Tags the pieces of a food carry: a piece the knife cuts, and a thing the
// knife must not touch.
inline constexpr const char* SLICE_TAG = "Slice";
inline constexpr const char* OBSTACLE_TAG = "Obstacle";

// The food's length along the belt, world units. Every food template carries one.
class FoodLength : public GameItem {
 public:
  float lenght = 1;
};

// A food riding the belt: its direct children are its pieces (each a "Slice"
// with a kinematic body, or an "Obstacle"), laid out along its local z
// within +-lenght / 2. It leaves play once none of its pieces is left on it
// (cut off, or cleared at the end of the belt).
class FoodItem : public GameItem {
 public:
  std::vector<engine::Ref<engine::GameObject>> objItems;  // the direct children, collected at creation
  // Colours of the juice a cut piece sprays (optional; the game's burst keeps its own without).
  std::vector<engine::Color> juiceColors;

  void Awake() override;
  // Deletes the food once no piece tagged "Slice" or "Obstacle" is left under it.
  void UpdateGame(float dt) override;
  // Pieces still riding on the food. Costs a walk over objItems.
  int PiecesLeft() const;
};

// A trigger volume at the far end of the belt. While it belongs to the game,
// a "Slice" piece that enters it is destroyed (it passed the knife uncut),
// and so is an "Obstacle", so nothing piles up past the end of the belt.
class DestroyItem : public GameItem {
 public:
  void OnTriggerEnter(engine::Collider* other) override;
};

}  // namespace SliceGame
