// The flip: lift height and clearance, the turn about the pivot edge, the
// merge, and the refused-flip wobble.

#include <algorithm>
#include <cmath>

#include "sandwich_fixture.h"

namespace sandwichtest {
namespace {

using engine::Vector3;

TEST_F(SandwichTest, LiftHeightClearsTheTargetAndTheStacksBehind) {
  // Bread 0.5, F 0.25, M 1.0, T 2.0 high; cells are 1 unit; the gap is 0.02.
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    int row, column, dRow, dColumn;
    float flipHeight, flipUp, flipDown;
  };
  const Case cases[] = {
      {"taller onto lower: no lift", {"TF"}, 0, 0, 0, 1, 2.0f, 0.0f, 0.27f},
      {"lower onto taller: up to the target's top", {"FT"}, 0, 0, 0, 1, 2.02f, 1.77f, 2.02f},
      // Swing radius of T: sqrt(2^2 + 1) = 2.236; two cells behind, the circle
      // reaches sqrt(5 - 4) = 1 below the pivot, so the pivot goes to 1 + 2.
      {"a tall stack two cells behind", {"T.TF"}, 0, 2, 0, 1, 3.0f, 1.0f, 0.27f},
      {"the same the other way", {"FT.T"}, 0, 1, 0, -1, 3.0f, 1.0f, 0.27f},
      {"the same along the rows", {"T", ".", "T", "F"}, 2, 0, 1, 0, 3.0f, 1.0f, 0.27f},
      {"three cells behind is out of reach", {"T..TF"}, 0, 3, 0, 1, 2.0f, 0.0f, 0.27f},
      // F's radius sqrt(0.25^2 + 1) reaches 0.25 below the pivot one cell behind.
      {"a short stack right in front of a tall one", {"TFF"}, 0, 1, 0, 1, 2.25f, 2.0f, 0.27f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Make(c.rows));
    BeginAndLand();
    Swipe(c.row, c.column, c.dRow, c.dColumn);
    ASSERT_EQ(game->GetState(), State::FLIP_UP);
    EXPECT_NEAR(game->GetFlipHeightValue(), c.flipHeight, 1e-5);
    EXPECT_NEAR(game->GetFlipUp(), c.flipUp, 1e-5);
    EXPECT_NEAR(game->GetFlipDown(), c.flipDown, 1e-5);
  }
}

// The eight corners of a stack's box, in world space.
std::vector<Vector3> Corners(const Stack& stack) {
  std::vector<Vector3> corners;
  for (float x : {-0.5f, 0.5f})
    for (float y : {0.0f, stack.height})
      for (float z : {-0.5f, 0.5f}) corners.push_back(stack.GetTransform()->TransformPoint({x, y, z}));
  return corners;
}

TEST_F(SandwichTest, TheStackTurnsOverItsFrontTopEdgeAndClearsTheStacksBehind) {
  struct Case {
    std::vector<std::string> rows;
    int column;       // the moving stack, flipping towards +x
    int behind;       // the column of the stack its swing must clear
  };
  for (const Case& c : {Case{{"T.TF"}, 2, 0}, Case{{"TFF"}, 1, 0}, Case{{"MTF"}, 1, 0}}) {
    SCOPED_TRACE(c.rows[0]);
    ASSERT_TRUE(Make(c.rows));
    BeginAndLand();
    const engine::Ref<Stack> moving = game->GetStack(0, c.column);
    const Stack* behind = game->GetStack(0, c.behind);
    const float startX = moving->GetPosition().x;
    const float h = moving->height;
    const float behindX = game->GetCellPosition(0, c.behind).x;
    Swipe(0, c.column, 0, 1);
    float lowestOverBehind = 1e9f, farthestBack = startX;
    bool sawTurn = false;
    while (game->GetState() != State::IDLE && !game->HasEnd()) {
      world.Step(DT);
      if (!moving || moving->IsDeleted()) break;
      sawTurn = sawTurn || game->GetState() == State::FLIP_ROTATE;
      farthestBack = std::min(farthestBack, moving->GetTransform()->GetPosition().x);
      for (const Vector3& p : Corners(*moving))
        if (std::fabs(p.x - behindX) < 0.5f) lowestOverBehind = std::min(lowestOverBehind, p.y);
    }
    EXPECT_TRUE(sawTurn);
    EXPECT_GE(lowestOverBehind, behind->height - 1e-3f) << "the swing went through the stack behind";
    // The base centre swings about the front top edge: back as far as the
    // distance between the two, behind the cell it started on.
    EXPECT_NEAR(farthestBack, startX + 0.5f - std::sqrt(0.25f + h * h), 0.01f) << "the base swings back";
  }
}

TEST_F(SandwichTest, AFlipLandsUpsideDownOnTheTargetAndTheStacksBecomeOne) {
  // M flips onto F, then the pair onto the bread: the former top M ends
  // directly on the bread. The F below keeps the bread from being cut off.
  ASSERT_TRUE(Make({"BFM", "F.."}, R"("sliceGap": 0.02)"));
  BeginAndLand();
  Stack* bread = game->GetStack(0, 0);
  Stack* pair = game->GetStack(0, 1);
  const engine::Ref<Stack> medium = game->GetStack(0, 2);
  Flip(0, 2, 0, -1);
  EXPECT_EQ(game->GetStack(0, 2), nullptr);
  EXPECT_EQ(Names(pair), "Fill Medium");
  EXPECT_FLOAT_EQ(pair->height, 0.25f + 0.02f + 1.0f);
  EXPECT_EQ(game->GetStackCount(), 3);
  world.Step(DT);
  EXPECT_FALSE(medium) << "the emptied stack is destroyed at the next update";

  Flip(0, 1, 0, -1);
  ASSERT_FALSE(game->HasEnd());
  EXPECT_EQ(Names(bread), "Bread Medium Fill");
  const float centres[] = {0.25f, 0.5f + 0.02f + 0.5f, 0.5f + 0.02f + 1.0f + 0.02f + 0.125f};
  for (int i = 0; i < 3; ++i) {
    const Slice* slice = bread->slices[static_cast<size_t>(i)].Get();
    SCOPED_TRACE(slice->GetGameObject()->GetName());
    EXPECT_EQ(slice->stack.Get(), bread);
    EXPECT_EQ(slice->GetTransform()->GetParent(), bread->GetTransform());
    EXPECT_NEAR(slice->GetTransform()->GetLocalPosition().y, centres[i], 1e-4);
    EXPECT_NEAR(slice->GetTransform()->GetLocalPosition().x, 0, 1e-4);
    // Turned over once per flip it took part in: the medium twice, the fill once.
    const float up = slice->GetTransform()->Up().y;
    EXPECT_NEAR(up, i == 2 ? -1.0f : 1.0f, 1e-4);
  }
  EXPECT_EQ(bread->GetPosition(), Vector3(-1, 0, -0.5f)) << "the target never moves";
  EXPECT_EQ(std::count(pulses.begin(), pulses.end(), UIFeedbackType::ImpactLight), 4 + 2) << "landings and merges";
}

TEST_F(SandwichTest, ARefusedFlipTipsTowardsTheTargetAndSettlesBack) {
  // The wobble peaks at a quarter turn of 180 degrees (45) halfway through.
  const std::string fields = R"("flipFailTime": 0.5, "flipFailCurve": [[0, 0], [0.5, 0.25], [1, 0]])";
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    int dRow, dColumn;
    int stacks;
  };
  for (const Case& c : {Case{"off the grid", {"FF"}, 0, -1, 2}, Case{"onto an empty cell", {"FF", ".F"}, 1, 0, 3}}) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Make(c.rows, fields));
    BeginAndLand();
    Stack* stack = game->GetStack(0, 0);
    const Vector3 start = stack->GetPosition();
    Swipe(0, 0, c.dRow, c.dColumn);
    ASSERT_EQ(game->GetState(), State::FLIP_FAIL);
    world.Run(16, DT);  // 0.25 s
    const Vector3 up = stack->GetTransform()->Up();
    EXPECT_NEAR(std::acos(up.y) * engine::math::RAD2DEG, 45.0f, 0.1f);
    EXPECT_GT(up.x * static_cast<float>(c.dColumn) + up.z * static_cast<float>(c.dRow), 0.7f) << "tips towards the target";
    // The far bottom edge lifts; the one facing the target stays on the grid.
    const Vector3 edge = stack->GetTransform()->TransformPoint({0.5f * static_cast<float>(c.dColumn), 0, 0.5f * static_cast<float>(c.dRow)});
    EXPECT_NEAR(edge.y, 0, 1e-4);

    RunUntil([this] { return game->GetState() == State::IDLE; });
    EXPECT_EQ(stack->GetPosition(), start);
    EXPECT_EQ(stack->GetTransform()->GetLocalRotation(), engine::Quaternion(1, 0, 0, 0));
    EXPECT_EQ(game->GetStackCount(), c.stacks);
    EXPECT_EQ(stack->SliceCount(), 1);
    EXPECT_FALSE(game->HasEnd());
  }
}

TEST_F(SandwichTest, AFlipLiftsTurnsAndDescendsAtItsSpeeds) {
  // F (0.25) onto T (2.0): lift 1.77 at 5 units/s, turn 180 degrees at
  // 360/s, and the turned stack already sits on the target's top.
  ASSERT_TRUE(Make({"FT"}));
  BeginAndLand();
  Stack* moving = game->GetStack(0, 0);
  Swipe(0, 0, 0, 1);
  std::vector<State> seen{State::FLIP_UP};
  int frames = 0;
  while (game->GetState() != State::IDLE && frames < 500) {
    world.Step(DT);
    ++frames;
    if (seen.back() != game->GetState()) seen.push_back(game->GetState());
    if (game->GetState() == State::FLIP_UP) {
      EXPECT_LE(moving->GetPosition().y, 1.77f + 1e-5f);
    }
  }
  EXPECT_EQ(seen, (std::vector<State>{State::FLIP_UP, State::FLIP_ROTATE, State::FLIP_DOWN, State::IDLE}));
  // 1.77 / 5 = 0.354 s (23 frames), then 0.5 s (32 frames), then one frame down.
  EXPECT_EQ(frames, 23 + 32 + 1);
}

}  // namespace
}  // namespace sandwichtest
