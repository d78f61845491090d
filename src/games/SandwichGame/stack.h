#pragma once
// A stack of slices on one cell of the grid. Include SandwichGame.h, not this file.

#include <vector>

#include "engine/core/core.h"
#include "src/games/SandwichGame/game.h"

namespace SandwichGame {

class Slice;

// Made by the game, one per starting entry. Its node sits on its cell; the
// slices are its children, laid bottom up with sliceGap between two of them.
class Stack : public GameItem {
 public:
  std::vector<engine::Ref<Slice>> slices;  // bottom first
  float height = 0;     // slice heights plus the gaps between them
  float fallSpeed = 0;  // of the opening drop, units per second
  float fallDelay = 0;  // seconds before the drop starts
  bool isFalling = false;
  int index = 0;        // place in the game's startingData
  float sliceGap = 0;

  // Begun by the game when it is added: the numbers go back to zero, the
  // slices stay.
  void BeginGame() override;
  // The opening drop: waits out fallDelay, then falls to y = 0 and tells the
  // game it landed.
  void UpdateGame(float dt) override;

  // Puts a slice on top (a gap first unless the stack is empty) and makes it
  // a child of this stack, centred on its axis.
  void AddSlice(Slice* slice);
  // Turns the content over: the slice order is reversed and laid out again
  // from the bottom, each slice's rotation multiplied on the right by
  // `rotation`.
  void FlipContent(engine::Quaternion rotation);
  // Puts every slice of `other`, in its order, on top of this stack, and
  // marks `other` deleted (the game removes it at its next update).
  void MergeStack(Stack* other);

  // More than one slice, and bread at the bottom and on top.
  bool IsFinished() const;
  // At least two of the slices are bread.
  bool HasTwoCaps() const;
  int SliceCount() const { return static_cast<int>(slices.size()); }

  // The stack node's local pose under the grid root.
  void SetPosition(engine::Vector3 position);
  engine::Vector3 GetPosition() const;
  void SetY(float y);
  void SetRotation(engine::Quaternion rotation);
};

}  // namespace SandwichGame
