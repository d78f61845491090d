// The pieces rules on the packaged levels: swipes turn the tray one slot
// each way, a turn onto a free slot drops the hanging piece, a full tray wins,
// and the clash on landing that only content can cause.

#include <cmath>
#include <string>
#include <vector>

#include "tests/src/games/PiecesGame/pieces_fixture.h"

namespace piecestest {
namespace {

// One input step: press, drag (hit or not), drag by a second finger, release.
enum class Op { Press, Drag, DragMiss, SecondFinger, Release };
// One pointer action and the x it happens at. The rows give positions and not distances, so a drag
// from 0.5 to 1.5 is a move of 1.0.
struct Step {
  Op op;
  float x;
};
// One row of the turning test: from is the slot set before the steps, pos the slot expected after
// them, and turns the number of light pulses expected.
struct TurnCase {
  const char* name;
  int from;
  std::vector<Step> steps;
  int pos;
  int turns;
};

// The drag is a signed sum that starts again after a turn. 0.4 three times makes 1.2 and turns
// once, while +0.9, -0.9, +0.9 leaves 0.9 and does not. A single move of 4.0 also turns once; the
// rest is thrown away, so the 0.4 that follows is not enough for another.
TEST_F(PiecesTest, ASwipeTurnsOneSlotEachWayOnlyPastTheThreshold) {
  // Pieces_1: every slot but 7 is filled, so none of these turns drops.
  const TurnCase cases[] = {
      {"exactly the threshold does not turn", 0, {{Op::Press, 0.5f}, {Op::Drag, 1.5f}}, 0, 0},
      {"just past it turns right, up one slot", 0, {{Op::Press, 0.5f}, {Op::Drag, 1.51f}}, 1, 1},
      {"left turns down and wraps past 0 to 11", 0, {{Op::Press, 0.5f}, {Op::Drag, -0.6f}}, 11, 1},
      {"right wraps past 11 to 0", 11, {{Op::Press, 0.5f}, {Op::Drag, 2.0f}}, 0, 1},
      {"a fast swipe turns one slot and drops the excess", 0, {{Op::Press, 0.5f}, {Op::Drag, 4.5f}, {Op::Drag, 4.9f}}, 1, 1},
      {"small moves add up", 0, {{Op::Press, 0.5f}, {Op::Drag, 0.9f}, {Op::Drag, 1.3f}, {Op::Drag, 1.7f}}, 1, 1},
      {"back and forth cancels out", 0, {{Op::Press, 0.5f}, {Op::Drag, 1.4f}, {Op::Drag, 0.5f}, {Op::Drag, 1.4f}}, 0, 0},
      {"two long moves turn twice", 0, {{Op::Press, 0.5f}, {Op::Drag, 2.0f}, {Op::Drag, 3.6f}}, 2, 2},
      {"a drag that hits nothing does not turn", 0, {{Op::Press, 0.5f}, {Op::DragMiss, 3.0f}}, 0, 0},
      {"a second finger is ignored", 0, {{Op::Press, 0.5f}, {Op::SecondFinger, 3.0f}}, 0, 0},
      {"a drag without a press does not turn", 0, {{Op::Drag, 3.0f}}, 0, 0},
      {"a release forgets the drag so far", 0, {{Op::Press, 0.5f}, {Op::Drag, 1.3f}, {Op::Release, 1.3f}, {Op::Press, 5.0f}, {Op::Drag, 5.7f}}, 0, 0},
  };
  for (const TurnCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(LoadReady("Pieces_1"), nullptr);
    // The rows are written for a threshold of exactly 1, so a level with another value has to fail
    // here and not in a puzzling row.
    ASSERT_FLOAT_EQ(game_->DETALMOVING, 1.0f);
    game_->currentPos = c.from;
    // Remembered so that the end of the case can show that the same piece still hangs.
    PieItem* hanging = game_->activeItem.Get();
    pulses.clear();
    for (const Step& s : c.steps) {
      switch (s.op) {
        case Op::Press: Press(s.x); break;
        case Op::Drag: DragTo(s.x); break;
        // The second argument of DragTo says whether the drag hits anything, and the third which
        // finger it belongs to.
        case Op::DragMiss: DragTo(s.x, false); break;
        case Op::SecondFinger: DragTo(s.x, true, 1); break;
        case Op::Release: Release(s.x); break;
      }
    }
    EXPECT_EQ(game_->currentPos, c.pos);
    EXPECT_EQ(pulses, std::vector<UIFeedbackType>(static_cast<size_t>(c.turns), UIFeedbackType::ImpactLight));
    // A drag that misses also ends the dragging, so it is more than a move that is skipped.
    if (c.steps.back().op == Op::DragMiss) {
      EXPECT_FALSE(game_->isDragging);
    }
    EXPECT_FALSE(game_->isDrop) << "an occupied slot only turns the tray";
    EXPECT_EQ(game_->activeItem.Get(), hanging);
    // The slot number changes at once but the tray takes TURN_TIME to follow, so its angle is read
    // only after that and two spare steps.
    Run(Game::TURN_TIME + 2 * DT);
    // Writing currentPos by hand does not turn the tray, so the angle is compared only where a
    // real turn has set it.
    if (c.turns > 0) {
      EXPECT_NEAR(TrayOffSlot(c.pos), 0.0f, 0.05f);
    }
  }
}

TEST_F(PiecesTest, TheFirstFreeSlotReachedTakesThePieceAndAFullTrayWins) {
  ASSERT_NE(LoadReady("Pieces_1"), nullptr);
  ASSERT_EQ(game_->listPies.size(), 11u);
  ASSERT_EQ(game_->FreeSlots(), std::vector<int>{7});
  // Two slots before the only free one, so the same drag first passes a filled slot and then
  // reaches the free slot.
  game_->currentPos = 5;
  engine::Ref<PieItem> piece = game_->activeItem;
  // The press and each drag lie 1.1 apart, just over the threshold, so each drag gives one turn.
  Press(0.5f);
  DragTo(1.6f);  // onto 6, occupied
  EXPECT_FALSE(game_->isDrop);
  DragTo(2.7f);  // onto 7, free
  EXPECT_EQ(game_->currentPos, 7);
  EXPECT_TRUE(game_->isDrop);
  EXPECT_FALSE(game_->canRotate);
  DragTo(3.8f);
  EXPECT_EQ(game_->currentPos, 7) << "input is locked from the drop on";

  pulses.clear();
  // Covers the pause before the drop and the fall itself, with two spare steps for the landing to
  // be handled.
  Run(Game::DROP_DELAY + Game::FALL_TIME + 2 * DT);
  ASSERT_TRUE(piece);
  EXPECT_EQ(piece->currentPos, 7);
  // The landed piece must hang under the tray's transform, or it would stay behind when the tray
  // turns.
  EXPECT_EQ(piece->GetTransform()->GetParent(), game_->tfRotate.Get());
  EXPECT_EQ(game_->PieAt(7), piece.Get());
  EXPECT_NEAR(piece->GetTransform()->GetPosition().y, game_->tfPieDrop->GetPosition().y, 1e-3f);
  EXPECT_FALSE(piece->objFakeLight->IsActiveInHierarchy());
  EXPECT_EQ(pulses, std::vector<UIFeedbackType>{UIFeedbackType::ImpactHeavy});
  EXPECT_TRUE(game_->FreeSlots().empty());
  EXPECT_TRUE(game_->_winAnim->IsEnabled());

  // Ends a little before the hold runs out, so a win declared too early is caught; the wait below
  // then allows one more second for it.
  Run(Game::WIN_HOLD - 0.1);
  EXPECT_FALSE(game_->HasEnd()) << "the full pie is shown first";
  ASSERT_TRUE(RunUntil([&] { return game_->HasEnd(); }, 1.0));
  EXPECT_TRUE(game_->HasWon());
  EXPECT_TRUE(game_->objConfesti->IsActiveInHierarchy());
  const engine::Vector3 rig = game_->cameraShake->GetTransform()->GetPosition();
  EXPECT_NEAR(rig.y, 4.0f, 1e-3f);
  EXPECT_NEAR(rig.z, -9.0f, 1e-3f);
}

TEST_F(PiecesTest, AfterALandingTheNextPieceHangsAndInputWaitsForIt) {
  ASSERT_NE(LoadReady("Pieces_3"), nullptr);
  // Taken from the level's own threshold plus 0.1, so each drag is exactly one turn whatever value
  // this level uses.
  const float step = game_->DETALMOVING + 0.1f;
  engine::Ref<PieItem> first = game_->activeItem;
  Press(0.5f);
  DragTo(0.5f + step);  // 0 -> 1, free
  ASSERT_TRUE(game_->isDrop);
  Release(0.5f + step);
  Run(Game::DROP_DELAY + Game::FALL_TIME + 2 * DT);
  EXPECT_EQ(game_->PieAt(1), first.Get());
  // A whole swipe is made while no piece is ready. It must have no effect, neither now nor saved
  // up for when the next piece hangs.
  Press(0.5f);
  DragTo(0.5f - step);
  EXPECT_EQ(game_->currentPos, 1) << "no turns before the next piece is ready";
  Release(0.5f - step);
  // The new piece may take NEXT_DELAY and then READY_TIME before turns count again; 0.1 is slack
  // for the frame steps.
  ASSERT_TRUE(RunUntil([&] { return game_->AcceptsTurns(); }, Game::NEXT_DELAY + Game::READY_TIME + 0.1));
  EXPECT_NE(game_->activeItem.Get(), first.Get());
  EXPECT_TRUE(game_->activeItem->objFakeLight->IsActiveInHierarchy());
  EXPECT_NEAR(game_->activeItem->GetTransform()->GetLocalPosition().y, Game::HANG_HEIGHT, 1e-4f);
  // Four pieces are in the tray at the start and the landed one makes five. Free slots remain, so
  // the game must still be running.
  EXPECT_EQ(game_->listPies.size(), 5u);
  EXPECT_TRUE(game_->IsRunning());
}

TEST_F(PiecesTest, APieceLandingOnAFilledSlotIsRemovedAndLosesUnlessItMayOverlap) {
  for (bool canOver : {true, false}) {
    SCOPED_TRACE(canOver ? "canOver" : "no canOver");
    ASSERT_NE(LoadReady("Pieces_3"), nullptr);
    ASSERT_NE(game_->PieAt(0), nullptr);
    engine::Ref<PieItem> piece = game_->activeItem;
    piece->canOver = canOver;
    // Called directly because turning only drops onto free slots. The tray still stands at slot 0,
    // which is filled, so the piece is sure to clash.
    game_->DropActive();  // over slot 0, which the rules never drop onto
    pulses.clear();
    Run(Game::DROP_DELAY + Game::FALL_TIME + 2 * DT);
    // The clashing piece is not listed in either case, so the count stays at the four placed ones.
    // canOver decides only whether the level is lost.
    EXPECT_EQ(game_->listPies.size(), 4u);
    EXPECT_EQ(pulses, std::vector<UIFeedbackType>{UIFeedbackType::ImpactHeavy});
    EXPECT_EQ(game_->HasLost(), !canOver);
    // Long enough for the next piece to become ready, which happens only where the clash was
    // forgiven.
    Run(Game::NEXT_DELAY + Game::READY_TIME + 2 * DT);
    EXPECT_FALSE(piece) << "the clashing piece goes away";
    if (canOver) {
      EXPECT_TRUE(game_->AcceptsTurns()) << "the next piece follows";
    }
  }
}

TEST_F(PiecesTest, PlacedPiecesAreListedInTheirSlotsWithTheirHighlightOff) {
  ASSERT_NE(Load("Pieces_2"), nullptr);
  ASSERT_EQ(game_->listPies.size(), 8u);
  for (const engine::Ref<PieItem>& pie : game_->listPies) {
    ASSERT_TRUE(pie);
    // Slots are 30 degrees apart, so slot 7 stands at 210. The remainder makes 210 and -150 count
    // as the same angle.
    EXPECT_NEAR(std::remainder(pie->GetTransform()->GetLocalEulerAngles().y - 30.0f * static_cast<float>(pie->currentPos), 360.0f), 0.0f, 0.05f);
    EXPECT_FALSE(pie->objFakeLight->IsActiveInHierarchy());
  }
  EXPECT_NEAR(TrayOffSlot(0), 0.0f, 0.05f);
  EXPECT_EQ(game_->GetColorID(), 2);
}

// The result is 1 for up, -1 for down and 0 for no turn. From 0, slot 7 is 7 turns up but 5 down,
// so it goes down; slot 6 is 6 either way, and a tie goes up. With no free slot, or already over
// one, the answer is 0.
TEST(PiecesSolver, TurnsTowardTheNearestFreeSlot) {
  struct Case {
    int from;
    std::vector<int> free;
    int dir;
  };
  const Case cases[] = {
      {0, {7}, -1}, {0, {5}, 1}, {0, {6}, 1}, {0, {1, 11}, 1}, {0, {2, 11}, -1},
      {11, {0}, 1}, {3, {}, 0}, {3, {3, 4}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("from " + std::to_string(c.from));
    EXPECT_EQ(PiecesGame::Solver::Direction(c.from, c.free), c.dir);
  }
}

// turns counts each slot step, and passes those that end on a filled slot, so turns is drops plus
// passes. choices counts the drops for which the two ways round led to different free slots, and
// longestReach is the most turns made for one drop. For {2, 3, 10} the turns are 2 + 1 + 5 = 8, of
// which 5 are passes; only the last drop has no choice left.
TEST(PiecesSolver, PlansEveryTurnAndDropItsPolicyMakes) {
  struct Case {
    int from;
    std::vector<int> free;
    int drops, turns, passes, choices, longestReach;
  };
  const Case cases[] = {
      {0, {}, 0, 0, 0, 0, 0},
      {0, {1}, 1, 1, 0, 0, 1},
      {0, {7}, 1, 5, 4, 0, 5},
      // Over a free slot already: it turns +1 past the filled slot 1 to 2,
      // then back past 1 to 0; either way round reaches the same slot.
      {0, {0, 2}, 2, 4, 2, 0, 2},
      // Nearest first, then from there: 2 (2 turns), 3 (1), 10 (5 turns down).
      {0, {2, 3, 10}, 3, 8, 5, 2, 5},
      // Eleven free slots from the filled slot 0: one turn each, always up.
      {0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 11, 11, 0, 10, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("from " + std::to_string(c.from) + ", " + std::to_string(c.free.size()) + " free");
    const PiecesGame::Solver::Plan plan = PiecesGame::Solver::PlanFrom(c.from, c.free);
    EXPECT_EQ(plan.drops, c.drops);
    EXPECT_EQ(plan.turns, c.turns);
    EXPECT_EQ(plan.passes, c.passes);
    EXPECT_EQ(plan.choices, c.choices);
    EXPECT_EQ(plan.longestReach, c.longestReach);
  }
}

}  // namespace
}  // namespace piecestest
