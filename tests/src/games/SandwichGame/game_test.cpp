// Creation of the grid and its stacks, the opening drop, and reading swipes.

#include "sandwich_fixture.h"

namespace sandwichtest {
namespace {

using engine::Vector3;

// Compares by component with a tolerance, since cell positions come from float arithmetic; the
// text names the checked position when one is off.
void ExpectNear(Vector3 got, Vector3 want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-5) << what;
  EXPECT_NEAR(got.y, want.y, 1e-5) << what;
  EXPECT_NEAR(got.z, want.z, 1e-5) << what;
}

TEST_F(SandwichTest, BuildsACentredGridFromTheStartingCells) {
  // Cells may start anywhere: rows 3..4 and columns -1..1 make a 2 x 3 grid.
  for (float g : {1.0f, 1.5f}) {
    SCOPED_TRACE(g);
    // In the entries x is the row and y the column, the reverse of world space, where columns run
    // along x and rows along z. The smallest row and column become 0, so entry (4, 1) lands in
    // cell (4 - 3, 1 + 1) = (1, 2).
    ASSERT_TRUE(MakeFromEntries(R"({"x": 3, "y": -1, "slice": "Test/Bread"}, {"x": 4, "y": 1, "slice": "Test/Fill"},
                                  {"x": 3, "y": 0, "slice": "Test/Tall"})",
                                "\"gridSize\": " + std::to_string(g) + ", \"fallHeight\": 10, \"sliceGap\": 0.05"));
    EXPECT_EQ(game->Rows(), 2);
    EXPECT_EQ(game->Columns(), 3);
    EXPECT_EQ(game->GetState(), State::FALL);
    // A cell inside the grid without an entry and a cell outside it both answer null.
    EXPECT_EQ(game->GetStack(1, 0), nullptr);
    EXPECT_EQ(game->GetStack(2, 0), nullptr) << "outside the grid";

    struct Cell {
      int row, column, index;
      Vector3 position;
      const char* slice;
      float height;
    };
    // The index follows the order of the entries, not of the cells: (1, 2) comes second and has
    // index 1. The grid is centred on the origin, so with g = 1.5 that cell lies at x = (2 - 1) *
    // 1.5 = 1.5 and z = (1 - 0.5) * 1.5 = 0.75.
    for (const Cell& c : {Cell{0, 0, 0, {-g, 10, -g / 2}, "Bread", 0.5f}, Cell{1, 2, 1, {g, 10, g / 2}, "Fill", 0.25f},
                          Cell{0, 1, 2, {0, 10, -g / 2}, "Tall", 2.0f}}) {
      SCOPED_TRACE(c.slice);
      Stack* stack = game->GetStack(c.row, c.column);
      ASSERT_NE(stack, nullptr);
      EXPECT_EQ(stack->index, c.index);
      EXPECT_FLOAT_EQ(stack->sliceGap, 0.05f);
      EXPECT_EQ(stack->GetTransform()->GetParent()->GetGameObject()->GetName(), "Grid");
      ExpectNear(stack->GetPosition(), c.position, "drop height above the cell");
      ExpectNear(game->GetCellPosition(c.row, c.column), {c.position.x, 0, c.position.z}, "cell centre");
      ASSERT_EQ(stack->SliceCount(), 1);
      EXPECT_EQ(Names(stack), c.slice);
      Slice* slice = stack->slices[0].Get();
      EXPECT_EQ(slice->stack.Get(), stack);
      EXPECT_EQ(slice->GetTransform()->GetParent(), stack->GetTransform());
      ExpectNear(slice->GetTransform()->GetLocalPosition(), {0, c.height / 2, 0}, "slice centred on the stack");
      EXPECT_FLOAT_EQ(stack->height, c.height);
    }
    EXPECT_EQ(game->GetGameItems().size(), 3u) << "the game registered its stacks itself";
  }
}

TEST_F(SandwichTest, BadStartingDataIsSkippedWithALogLine) {
  struct Case {
    const char* what;
    const char* entries;
    const char* fields;
    const char* line;
    int stacks;
  };
  // Entry numbers in the log count from 0, so the repeated cell, second in its list, is reported
  // as entry 1. Only the faulty entry is dropped: three entries with one repeat leave two stacks.
  const Case cases[] = {
      {"no entries", "", "", "has no starting stacks", 0},
      {"a repeated cell", R"({"x": 0, "y": 0, "slice": "Test/Bread"}, {"x": 0, "y": 0, "slice": "Test/Fill"},
                             {"x": 0, "y": 1, "slice": "Test/Fill"})",
       "", "startingData entry 1 (0, 0) repeats a cell", 2},
      {"no template", R"({"x": 0, "y": 0}, {"x": 0, "y": 1, "slice": "Test/Fill"})", "", "entry 0 (0, 0) has no slice template", 1},
      {"a template without a slice", R"({"x": 0, "y": 0, "slice": "Test/Plain"}, {"x": 0, "y": 1, "slice": "Test/Fill"})", "",
       "the template Test/Plain has no SandwichGame.Slice", 1},
      {"a speed of zero", R"({"x": 0, "y": 0, "slice": "Test/Fill"}, {"x": 0, "y": 1, "slice": "Test/Fill"})",
       "\"fallSpeed\": 0", "fallSpeed must be above 0", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The capture has to exist before the level is made, because the warnings come from its
    // creation.
    platform::log::Capture log;
    ASSERT_TRUE(MakeFromEntries(c.entries, c.fields));
    // Exactly one line of level Warning or above: a fault must neither pass silently nor be
    // reported twice.
    ASSERT_EQ(log.AtLeast(platform::log::Level::Warning).size(), 1u) << ::testing::PrintToString(log.AtLeast(platform::log::Level::Warning));
    EXPECT_TRUE(log.Contains(std::string("SandwichGame: Level(Clone)")));
    EXPECT_TRUE(log.Contains(c.line));
    // The level still runs: whatever stacks there are land and wait for swipes.
    BeginAndLand();
    EXPECT_EQ(game->GetStackCount(), c.stacks);
    EXPECT_FALSE(game->HasEnd());
  }
  // After the loop the game is still that of the last case, the one with a fallSpeed of 0.
  EXPECT_EQ(game->GetStack(0, 0)->GetPosition().y, 0.0f) << "the default speed brought it down";
}

TEST_F(SandwichTest, StacksDropInOrderAndSwipesWaitForTheLastToLand) {
  // 10 units at 16 units/s take 40 frames of 1/64 s; each stack leaves 16 frames after the one before.
  ASSERT_TRUE(MakeFromEntries(R"({"x": 0, "y": 2, "slice": "Test/Fill"}, {"x": 0, "y": 0, "slice": "Test/Fill"},
                                {"x": 0, "y": 1, "slice": "Test/Fill"})",
                              R"("fallHeight": 10, "fallSpeed": 16, "fallDelayGap": 0.25)"));
  Begin();
  EXPECT_EQ(game->GetFallCount(), 3);
  // Listed in the order of the entries, columns 2, 0, 1, so the landings below show that the drop
  // follows the entries and not the columns.
  const Stack* order[] = {game->GetStack(0, 2), game->GetStack(0, 0), game->GetStack(0, 1)};
  std::vector<int> landed;
  for (int frame = 1; frame <= 80; ++frame) {
    world.Step(DT);
    // The size test records a stack once, and only after those before it. One that landed too
    // early would get a later frame than its own, and the comparison below would fail.
    for (int i = 0; i < 3; ++i)
      if (!order[i]->isFalling && order[i]->GetPosition().y == 0.0f && landed.size() == static_cast<size_t>(i)) landed.push_back(frame);
    // Frame 72 is the last one before the third stack lands, so two stacks are already down and
    // the swipe must still be ignored.
    if (frame == 72) {
      EXPECT_EQ(game->GetState(), State::FALL);
      Swipe(0, 0, 0, 1);
      EXPECT_EQ(game->GetState(), State::FALL) << "a swipe during the drop is ignored";
    }
  }
  // Falling 0.25 per frame covers the 10 units in 40 frames, and the landing shows one frame
  // later, at 41. The other two follow 16 frames apart.
  EXPECT_EQ(landed, (std::vector<int>{41, 57, 73}));
  EXPECT_EQ(game->GetState(), State::IDLE);
  EXPECT_EQ(pulses, std::vector<UIFeedbackType>(3, UIFeedbackType::ImpactLight)) << "one pulse per landing";
  Swipe(0, 0, 0, 1);
  EXPECT_EQ(game->GetState(), State::FLIP_UP);
}

TEST_F(SandwichTest, ADropDelayThatRunsOutMidFrameFallsForTheRestOfThatFrame) {
  // The second stack waits 16.5 frames: in frame 17 it falls for half a frame.
  ASSERT_TRUE(Make({"FF"}, R"("fallHeight": 10, "fallSpeed": 16, "fallDelayGap": 0.2578125)"));
  // The delay of 0.2578125 s is 16.5 frames of 1/64 s. At 0.25 units per frame, the half frame
  // left over in frame 17 brings the stack to 10 - 0.125 = 9.875, and the next full frame to
  // 9.625. Dropping the remainder would leave it at 10 in frame 17.
  Begin();
  world.Run(16, DT);
  EXPECT_EQ(game->GetStack(0, 1)->GetPosition().y, 10.0f);
  world.Step(DT);
  EXPECT_EQ(game->GetStack(0, 1)->GetPosition().y, 9.875f);
  world.Step(DT);
  EXPECT_EQ(game->GetStack(0, 1)->GetPosition().y, 9.625f);
}

TEST_F(SandwichTest, ReadsTheCellAndTheDirectionOfASwipe) {
  struct Case {
    Vector3 press;  // from the centre of the middle cell (1, 1)
    Vector3 move;
    bool taken;
    int row, column, dRow, dColumn;
  };
  // The larger of the x and z movements picks the axis and its sign the direction: (0.3, 0, 0.1)
  // is one column up. The two presses on a cell border show that halves round to the even number;
  // rounding halves away from zero would turn 0.5 into column 1.
  const Case cases[] = {
      {{0, 0, 0}, {0.3f, 0, 0.1f}, true, 1, 1, 0, 1},
      {{0, 0, 0}, {-0.3f, 0, 0.1f}, true, 1, 1, 0, -1},
      {{0, 0, 0}, {0.1f, 0, 0.3f}, true, 1, 1, 1, 0},
      {{0, 0, 0}, {-0.1f, 0, -0.3f}, true, 1, 1, -1, 0},
      {{0, 0, 0}, {0.2f, 0, 0.2f}, true, 1, 1, 1, 0},      // a tie changes the row
      {{0, 0, 0}, {-0.2f, 0, -0.2f}, true, 1, 1, -1, 0},
      {{0.4f, 0, -0.4f}, {0.3f, 0, 0}, true, 1, 1, 0, 1},  // anywhere inside the cell
      {{-0.5f, 0, 0}, {0, 0, 0.3f}, true, 1, 0, 1, 0},     // column 0.5 rounds to 0
      {{0.5f, 0, 0}, {0, 0, 0.3f}, true, 1, 2, 1, 0},      // column 1.5 rounds to 2
      {{0, 0, 0}, {0, 0.5f, 0}, false, 0, 0, 0, 0},        // no movement on the grid plane
      {{2.0f, 0, 0}, {0.3f, 0, 0}, false, 0, 0, 0, 0},     // off the grid
      {{0, 0, 1.0f}, {0.3f, 0, 0}, false, 0, 0, 0, 0},     // the empty cell (2, 1)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "press " << c.press.x << "," << c.press.z << " move " << c.move.x << "," << c.move.z);
    // A new level for each case, since a swipe that was taken leaves a flip or a wobble running.
    ASSERT_TRUE(Make({"FFF", "FFF", "F.F"}));
    BeginAndLand();
    // SwipeAt takes the movement before the press offset, the other way round from the order in
    // Case.
    SwipeAt(1, 1, c.move, c.press);
    if (!c.taken) {
      EXPECT_EQ(game->GetState(), State::IDLE);
      continue;
    }
    // Not a check for FLIP_UP: a swipe from (1, 1) to the empty cell (2, 1) is read correctly too,
    // but ends in the wobble of a refused flip.
    EXPECT_NE(game->GetState(), State::IDLE);
    EXPECT_EQ(game->GetFlipX(), c.row);
    EXPECT_EQ(game->GetFlipY(), c.column);
    EXPECT_EQ(game->GetFlipDX(), c.dRow);
    EXPECT_EQ(game->GetFlipDY(), c.dColumn);
  }
}

TEST_F(SandwichTest, IgnoresSwipesItCannotRead) {
  ASSERT_TRUE(Make({"FF"}));
  BeginAndLand();
  // Three inputs without a usable position: an event of another type, no event at all, and a
  // pointer event whose press and current position hit nothing.
  engine::BaseEventData notAPointer;
  game->OnBeginDrag(&notAPointer);
  game->OnBeginDrag(nullptr);
  engine::PointerEventData offTheSurface;  // neither hit found anything
  game->OnBeginDrag(&offTheSurface);
  EXPECT_EQ(game->GetState(), State::IDLE);

  // The game was idle with two stacks side by side, so this swipe would be a legal flip; only the
  // lost state can turn it away.
  game->SetLose();
  Swipe(0, 0, 0, 1);
  EXPECT_EQ(game->GetState(), State::IDLE) << "an ended game takes no swipes";
}

}  // namespace
}  // namespace sandwichtest
