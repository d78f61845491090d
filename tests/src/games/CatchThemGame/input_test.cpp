// The catch-them drag: the stack follows the finger one to one in world x
// while an item falls, never past offsetRange, and nothing moves before the
// first touch, outside the drag surface or between touches; coming back in
// re-anchors the finger without a jump.

#include <string>
#include <vector>

#include "tests/src/games/CatchThemGame/catchthem_fixture.h"

namespace catchthemtest {
namespace {

enum class Op { Press, Drag, DragOffSurface, Leave, Enter };
struct Step {
  Op op;
  float x;
};
struct DragCase {
  const char* name;
  std::vector<Step> steps;
  float offset;  // the stack's offsetX after the steps
};

TEST_F(CatchThemTest, TheStackFollowsTheFingerWithinItsRange) {
  // CatchThem_1: offsetRange 1.8. The first press drops the first item.
  const DragCase cases[] = {
      {"one to one in world x", {{Op::Press, 0.5f}, {Op::Drag, 1.2f}}, 0.7f},
      {"moves add up, both ways", {{Op::Press, 0.0f}, {Op::Drag, 1.0f}, {Op::Drag, 0.4f}, {Op::Drag, -0.1f}}, -0.1f},
      {"held at the range however far the finger goes", {{Op::Press, 0.0f}, {Op::Drag, 9.0f}}, 1.8f},
      {"and at the other end", {{Op::Press, 3.0f}, {Op::Drag, -6.0f}}, -1.8f},
      {"back from the end at once", {{Op::Press, 0.0f}, {Op::Drag, 9.0f}, {Op::Drag, 8.5f}}, 1.3f},
      {"a drag after leaving the surface does nothing", {{Op::Press, 0.0f}, {Op::Leave, 0.0f}, {Op::Drag, 1.0f}}, 0.0f},
      {"a drag off the surface is ignored", {{Op::Press, 0.0f}, {Op::DragOffSurface, 0.0f}, {Op::Drag, 0.5f}}, 0.5f},
      {"re-entering re-anchors without a jump",
       {{Op::Press, 0.0f}, {Op::Drag, 0.5f}, {Op::Leave, 0.5f}, {Op::Enter, 3.0f}, {Op::Drag, 3.25f}}, 0.75f},
  };
  for (const DragCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(Load("CatchThem_1"), nullptr);
    ASSERT_FLOAT_EQ(TheStack().offsetRange, 1.8f);
    for (const Step& s : c.steps) {
      switch (s.op) {
        case Op::Press: Press(s.x); break;
        case Op::Drag: DragTo(s.x); break;
        case Op::DragOffSurface: DragTo(s.x, false); break;
        case Op::Leave: Leave(s.x); break;
        case Op::Enter: Enter(s.x); break;
      }
    }
    ASSERT_EQ(game_->state, State::DROP_ITEM);
    EXPECT_NEAR(TheStack().offsetX, c.offset, 1e-5f);
    EXPECT_NEAR(TheStack().GetTransform()->GetLocalPosition().x, c.offset, 1e-5f);
  }
}

TEST_F(CatchThemTest, NothingMovesWhileNothingFalls) {
  ASSERT_NE(Load("CatchThem_1"), nullptr);
  // Before the first touch: a drag alone is not a touch.
  DragTo(1.0f);
  EXPECT_EQ(game_->state, State::IDLE);
  EXPECT_FLOAT_EQ(TheStack().offsetX, 0.0f);
  // A touch inside while the game is between items (here: still IDLE by hand).
  game_->isTouchInside = true;
  game_->lastPos = {0, 0, 0};
  DragTo(1.0f);
  EXPECT_FLOAT_EQ(TheStack().offsetX, 0.0f);
  EXPECT_FLOAT_EQ(game_->lastPos.x, 1.0f) << "the finger is still followed, so the next move does not jump";
  game_->SetState(State::DROP_ITEM);
  DragTo(1.5f);
  EXPECT_NEAR(TheStack().offsetX, 0.5f, 1e-5f);
}

TEST_F(CatchThemTest, ADragThatSweepsTheStackUnderAFallingItemCatchesIt) {
  ASSERT_NE(Load("CatchThem_1"), nullptr);
  UseDrops({"Pancake", "Pancake"});
  Press(0.0f);
  StackItem* f = game_->stackItem.Get();
  ASSERT_NE(f, nullptr);
  // Far to the right, just into the height of the plate.
  Place(*f, 1.7f, Plate().max.y - 0.01f);
  DragTo(0.0f);
  EXPECT_EQ(TheStack().items.size(), 1u) << "not under it yet";
  DragTo(1.5f);
  ASSERT_EQ(TheStack().items.size(), 2u);
  EXPECT_EQ(TheStack().items.back().Get(), f);
  // In the stack's frame, shifted back by the offset it was caught at.
  EXPECT_NEAR(f->position.x, 1.7f - 1.5f, 1e-5f);
  EXPECT_NEAR(f->GetTransform()->GetPosition().x, 1.7f, 1e-4f);
}

}  // namespace
}  // namespace catchthemtest
