#pragma once
// A candy box of the pull game. Include PullGame.h, not this file.

#include "engine/core/core.h"
#include "src/games/PullGame/game_item.h"

namespace PullGame {

// Spawns its candies on a grid of deltaBall cells, bottom row first, once
// the game has registered it: one candy per frame, each with the same small
// random offset on both axes, coloured when the box isColor. The first box
// to finish makes the game ready. Positions are local to the box.
class CandyBoxItem : public GameItem {
 public:
  static constexpr float deltaBall = 0.8f;   // grid spacing
  static constexpr float JITTER = 0.1f;      // largest random offset of a candy

  engine::AssetRef<engine::Prefab> candy;  // carries a CandyItem, a body and a renderer
  bool isColor = false;
  engine::Color fixedColor = engine::Color::White();  // the candies' colour in the colour variant
  int ColorID = -1;  // the candies' colour class in the colour variant
  int numCandy = 5;
  float MinX = -1;
  float MaxX = 1;
  float MinY = 0;

  // Candies per row: floor((MaxX - MinX) / deltaBall) + 1, at least 1.
  int Columns() const;
  // Where candy `index` goes before its random offset.
  engine::Vector3 Cell(int index) const;
  bool IsSpawned() const { return spawned; }

  void Start() override;

 private:
  engine::Routine Spawn();
  bool spawned = false;
};

}  // namespace PullGame
