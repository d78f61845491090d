#pragma once
// A peg. Include DonutColorGame.h, not this file.

#include <vector>

#include "engine/animation/animation.h"
#include "engine/core/core.h"
#include "src/games/DonutColorGame/game.h"

namespace DonutColorGame {

class DonutItem;

// A peg with its stack of donuts, bottom first. In content: a collider whose
// click is wired to OnClickMe, a donut node whose children are the peg's
// starting donuts, and a success animator that plays while enabled.
class BobItem : public GameItem {
 public:
  static constexpr float START_POS_Y = 2.3f;  // world height of the bottom donut
  static constexpr float DETAL_POS_Y = 2.3f;  // height of one donut slot

  int BobID = 0;                               // its place in the game's _bobItem
  engine::Ref<engine::Animator> _animation;    // the success effect (optional)
  engine::Ref<engine::Transform> donutNode;    // parent of the starting donuts
  std::vector<engine::Ref<DonutItem>> _listDonuts;  // bottom first

  // Collects the donuts under the donut node when the stack is empty (the
  // last in the hierarchy at the bottom) and stands each at its slot above
  // the peg. Costs a walk over the node's subtree.
  void ReOrderDonut();

  // Wired to the click on the peg: the game's OnTapID(BobID), once the peg
  // belongs to a game.
  void OnClickMe();

  DonutItem* GetDonut() const;  // the top donut, or null
  int GetDonutCount() const { return static_cast<int>(_listDonuts.size()); }
  // World height of the next free slot.
  float GetTopPosition() const { return START_POS_Y + DETAL_POS_Y * static_cast<float>(GetDonutCount()); }
  // Pushes the donut and makes it a child of the donut node, where it stands.
  void AddDonut(DonutItem* donut);
  void RemoveDonut();  // pops the top donut, if any
  bool IsEmpty() const { return _listDonuts.empty(); }
  // All donuts share one ColorID; an empty peg is correct.
  bool IsCorrect() const;
  // The donuts' colours, bottom first.
  std::vector<int> GetColors() const;
  // Enables or disables the success animator, and shows or hides its object
  // when that is not the peg itself.
  void OnShowEffect(bool isOn);
};

}  // namespace DonutColorGame
