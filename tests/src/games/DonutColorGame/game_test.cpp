// The tap logic, the lift and drop routines and the win sequence, on small
// levels built from pictures of their pegs.

#include <gtest/gtest.h>

#include "donut_fixture.h"

namespace donuttest {
namespace {

// The fixture writes each peg's donuts top first, so the expected colours come back bottom first
// only if creation fills the slots from the end of the child list.
TEST_F(DonutTest, CreationStandsTheLastDonutOfTheHierarchyAtTheBottom) {
  ASSERT_NE(Make({{2, 0, 1}, {}}, 3), nullptr);
  const BobItem* peg = game->GetBob(0);
  ASSERT_EQ(peg->GetDonutCount(), 3);
  EXPECT_EQ(peg->GetColors(), (std::vector<int>{2, 0, 1}));
  for (int i = 0; i < 3; ++i) {
    const engine::Vector3 p = peg->_listDonuts[static_cast<size_t>(i)]->GetTransform()->GetPosition();
    // The heights are in world space: slots 0, 1 and 2 rest at 2.3, 4.6 and 6.9, although the
    // donut node itself stands at 23.
    EXPECT_FLOAT_EQ(p.y, 2.3f + 2.3f * static_cast<float>(i)) << i;
    EXPECT_FLOAT_EQ(p.x, 0.0f);
    EXPECT_FLOAT_EQ(p.z, 1.0f);
  }
  // The top position is where the next donut would rest, not where the highest one is: 9.2 with
  // three donuts, and the first slot's 2.3 on an empty peg.
  EXPECT_FLOAT_EQ(peg->GetTopPosition(), 2.3f + 2.3f * 3);
  EXPECT_FLOAT_EQ(game->GetBob(1)->GetTopPosition(), 2.3f);
}

struct TapCase {
  std::string name;
  Pegs start;
  std::vector<int> taps;
  Pegs after;
  // Whether a donut is still held after the last tap. A held donut belongs to no peg, so it is
  // absent from the expected board as well.
  bool lifted;
};

TEST_F(DonutTest, TapsMoveDonutsByTheRules) {
  const std::vector<TapCase> cases = {
      {"an empty peg with nothing lifted", {{0, 1}, {}}, {1}, {{0, 1}, {}}, false},
      {"a lift: the top donut leaves its peg", {{0, 1}, {}}, {0}, {{0}, {}}, true},
      {"onto an empty peg", {{0, 1}, {}}, {0, 1}, {{0}, {1}}, false},
      {"onto a full peg: back on its own", {{0, 1}, {0, 0, 0, 0}}, {0, 1}, {{0, 1}, {0, 0, 0, 0}}, false},
      {"onto its own peg", {{0, 1}, {}}, {0, 0}, {{0, 1}, {}}, false},
      {"a lift and a re-drop, then the move", {{0, 1}, {}}, {0, 0, 0, 1}, {{0}, {1}}, false},
      {"a peg that does not exist", {{0, 1}, {}}, {0, 5, -1}, {{0}, {}}, true},
  };
  for (const TapCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(Make(c.start, 3), nullptr);  // three colours: none of these boards wins
    Begin();
    // Each tap settles before the next one. A tap that is ignored, such as one on peg 5 or -1,
    // leaves taps open, so the helper returns without stepping a frame.
    for (int peg : c.taps) Tap(peg);
    EXPECT_EQ(Colors(), c.after);
    EXPECT_EQ(game->activeDonut.Get() != nullptr, c.lifted);
    EXPECT_TRUE(game->canTap);
    EXPECT_FALSE(game->HasEnd());
    // All cases run in the same world, so this level has to go before the next one is built.
    engine::DestroyImmediate(game->GetGameObject());
  }
}

TEST_F(DonutTest, ALiftedDonutFloatsAboveAFullPegAndLandsOnTheNextFreeSlot) {
  ASSERT_NE(Make({{0, 1}, {1, 1, 1}}, 2), nullptr);
  Begin();
  // Kept so the checks below can follow this one donut from its old peg to the new one.
  DonutItem* top = game->GetBob(0)->GetDonut();
  game->OnTapID(0);
  EXPECT_FALSE(game->canTap) << "taps wait while the donut rises";
  game->OnTapID(1);
  EXPECT_EQ(Colors(), (Pegs{{0}, {1, 1, 1}})) << "a tap during the lift is ignored";
  RunUntil([this] { return game->canTap; });
  EXPECT_FLOAT_EQ(top->GetTransform()->GetLocalPosition().y, Game::LIFT_Y);
  EXPECT_NEAR(top->GetTransform()->GetPosition().y, Game::LIFT_NODE_Y + Game::LIFT_Y, 1e-4);
  EXPECT_EQ(pulses.size(), 1u) << "a light pulse once the lift settles";

  game->OnTapID(1);
  // The origin is cleared when the drop is accepted, before the donut has landed.
  EXPECT_EQ(game->oldPos, -1);
  RunUntil([this] { return game->canTap; });
  const engine::Vector3 p = top->GetTransform()->GetPosition();
  EXPECT_FLOAT_EQ(p.x, 4.0f);
  EXPECT_FLOAT_EQ(p.z, 1.0f);
  // Three donuts already stand on the peg, so the newcomer takes the fourth slot at 9.2.
  EXPECT_FLOAT_EQ(p.y, 2.3f + 2.3f * 3);
  EXPECT_EQ(game->GetBob(1)->GetDonut(), top);
  EXPECT_EQ(top->GetTransform()->GetParent(), game->GetBob(1)->donutNode.Get()) << "it belongs to its new peg";
  EXPECT_EQ(pulses.size(), 2u);
}

// A click on a peg and a direct call to the game are both tried early, as each must be harmless.
// The same click then lifts a donut once the game has begun.
TEST_F(DonutTest, TapsBeforeTheGameBeginsAreIgnored) {
  ASSERT_NE(Make({{0, 1}, {}}, 2), nullptr);
  world.Step(DT);
  game->GetBob(0)->OnClickMe();  // the peg joins the game at BeginGame
  game->OnTapID(0);
  EXPECT_EQ(game->activeDonut.Get(), nullptr);
  game->BeginGame(false);
  game->GetBob(0)->OnClickMe();
  EXPECT_NE(game->activeDonut.Get(), nullptr);
}

TEST_F(DonutTest, AWinWithExtraEmptyPegsLightsEachFilledPegAndEnds) {
  // Three colours on five pegs: one move from a win with two pegs empty.
  ASSERT_NE(Make({{0, 0, 0}, {}, {1, 1, 1, 1}, {2, 2, 0}, {2}}, 3), nullptr);
  // Scores are raised by drops, not by the start, so the two points counted below come from the
  // first drop: colour 0 was split until then, and colour 1 is counted along with it.
  Begin();
  Play(3, 0);
  EXPECT_EQ(Colors(), (Pegs{{0, 0, 0, 0}, {}, {1, 1, 1, 1}, {2, 2}, {2}}));
  EXPECT_FALSE(game->IsWinning()) << "the third colour is split over two pegs";
  EXPECT_TRUE(game->canTap);
  EXPECT_EQ(tally->total, 2) << "two colours gathered";

  // OnTapID is called directly because the Tap helper would wait for the lift to finish, and the
  // second tap has to arrive while it is running. Were it accepted, the donut would go back to peg
  // 4 and the later tap on peg 3 would lift instead of drop.
  game->OnTapID(4);
  game->OnTapID(4);  // ignored: the lift is still rising
  RunUntil([this] { return game->canTap; });
  game->OnTapID(3);
  // Stops at the frame the win is detected, which comes before the end, so that the taps below
  // fall inside the win sequence.
  RunUntil([this] { return game->IsWinning(); });
  ASSERT_TRUE(game->IsWinning());
  EXPECT_EQ(tally->total, 3) << "the bar reaches totalColor";
  EXPECT_FALSE(game->HasEnd()) << "the win sequence runs first";
  game->OnTapID(1);
  game->OnTapID(2);
  EXPECT_EQ(game->activeDonut.Get(), nullptr) << "taps after the win is detected do nothing";
  RunUntil([this] { return game->HasEnd(); });
  EXPECT_TRUE(game->HasWon());
  EXPECT_EQ(Colors(), (Pegs{{0, 0, 0, 0}, {}, {1, 1, 1, 1}, {2, 2, 2}, {}}));
}

TEST_F(DonutTest, AMixedPegOrASplitColourIsNoWin) {
  ASSERT_NE(Make({{0, 0}, {1, 1}, {2}, {0, 2, 2}}, 3), nullptr);
  Begin();
  // Colour 2 now stands on pegs 2 and 3 and colour 0 on pegs 0 and 3, which leaves colour 1 as the
  // one gathered colour.
  Play(3, 2);
  EXPECT_EQ(Colors(), (Pegs{{0, 0}, {1, 1}, {2, 2}, {0, 2}}));
  EXPECT_FALSE(game->IsWinning()) << "three single-coloured pegs and a mixed one";
  EXPECT_EQ(tally->total, 1) << "only the 1s are gathered";
  Play(3, 2);
  EXPECT_FALSE(game->IsWinning()) << "four single-coloured pegs for three colours";
  EXPECT_EQ(tally->total, 2);
  Play(3, 0);
  EXPECT_TRUE(game->IsWinning());
  EXPECT_EQ(tally->total, 3);
  RunUntil([this] { return game->HasEnd(); });
  EXPECT_TRUE(game->HasWon());
}

TEST_F(DonutTest, SplittingAGatheredColourTakesItsPointBack) {
  ASSERT_NE(Make({{0, 0}, {1, 2}, {1}, {}}, 3), nullptr);
  Begin();
  Play(1, 3);
  EXPECT_EQ(tally->total, 2) << "the 0s and the lone 2 are gathered";
  // The board becomes {0, 0, 2}, {1}, {1}, {}: peg 0 is mixed and the 1s are still split, so no
  // colour is gathered.
  Play(3, 0);
  EXPECT_EQ(tally->total, 0) << "the 2 on the 0s splits both";
  // A raise carries the change in the gathered count, +2 and then -2, and not one event for each
  // colour.
  EXPECT_EQ(tally->raises, 2) << "one raise per drop";
}

}  // namespace
}  // namespace donuttest
