// The end test after each merge, the win sequence, and what decides a
// stack's end state.

#include <algorithm>

#include "sandwich_fixture.h"

namespace sandwichtest {
namespace {

// The cell of the stack to flip and the step to its target: dRow runs along world z, dColumn along
// world x.
struct Move {
  int row, column, dRow, dColumn;
};

TEST_F(SandwichTest, LosesAtTheMergeThatSpoilsTheLevel) {
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    std::vector<Move> moves;  // the last one loses
  };
  // The first row isolates the bread rule: B onto B gives [B B] with F still beside it, so nothing
  // is cut off and only the two breads can lose. In the last row F onto B gives [B F], which plays
  // on; the second F makes [B F F], a last stack with one bread.
  const Case cases[] = {
      {"two breads in one stack while others remain", {"BBF"}, {{0, 0, 0, 1}}},
      {"two breads at both ends while others remain", {"FBB", "..F"}, {{0, 0, 0, 1}, {0, 2, 0, -1}}},
      {"the merged stack left without neighbours", {"FF.FF"}, {{0, 1, 0, -1}}},
      {"another stack cut off by the flip", {"FFF", "F.."}, {{0, 1, 0, -1}}},
      {"a last stack with a filling on top", {"BF"}, {{0, 1, 0, -1}}},
      {"a last stack with a filling at the bottom", {"BF"}, {{0, 0, 0, 1}}},
      {"a last stack without bread", {"FF"}, {{0, 0, 0, 1}}},
      {"a last stack with one bread", {"FBF"}, {{0, 0, 0, 1}, {0, 2, 0, -1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Make(c.rows));
    BeginAndLand();
    for (size_t i = 0; i < c.moves.size(); ++i) {
      const Move& m = c.moves[i];
      // Checked before each move, so a level that ends too early fails here and the loss is pinned
      // to the last move.
      EXPECT_FALSE(game->HasEnd()) << "before move " << i;
      Flip(m.row, m.column, m.dRow, m.dColumn);
    }
    EXPECT_TRUE(game->HasLost());
    EXPECT_FALSE(game->IsWin());
    // Lost at the merge itself: nothing moves any more.
    world.Run(120, DT);
    EXPECT_TRUE(game->HasLost());
  }
}

TEST_F(SandwichTest, TheLastStackClosedByBreadWinsAfterTheWinSequence) {
  ASSERT_TRUE(Make({"FBB", "..F"}));
  BeginAndLand();
  Flip(0, 0, 0, 1);    // [B F]
  Flip(1, 2, -1, 0);   // [B F]
  EXPECT_FALSE(game->HasEnd());
  // Swipe only starts the flip, so the loop below can stop on the frame of the merge, while the
  // win is known but not yet reported. The moving pair [B F] lands reversed as [F B], hence Bread
  // Fill Fill Bread. HasEnd is in the condition so that a loss stops the loop as well.
  Swipe(0, 2, 0, -1);  // the second pair over onto the first
  RunUntil([this] { return game->IsWin() || game->HasEnd(); });
  EXPECT_TRUE(game->IsWin());
  EXPECT_EQ(game->GetStackCount(), 1);
  EXPECT_FALSE(game->HasEnd()) << "the win is reported at the end of the sequence";
  Stack* sandwich = game->GetStack(0, 1);
  ASSERT_NE(sandwich, nullptr);
  EXPECT_EQ(Names(sandwich), "Bread Fill Fill Bread");

  // Without camera and duck the sequence is only its first pause; a swipe
  // meanwhile has no neighbour to flip onto and only wobbles.
  Swipe(0, 1, 0, 1);
  EXPECT_EQ(game->GetState(), State::FLIP_FAIL);
  // 0.1 s is 6.4 frames of 1/64 s, so the tolerance of one frame accepts 6 or 7. The wobble
  // started above must not hold the sequence up.
  const int frames = RunUntil([this] { return game->HasEnd(); });
  EXPECT_TRUE(game->HasWon());
  EXPECT_NEAR(frames * DT, 0.1, DT);
  EXPECT_EQ(sandwich->GetTransform()->GetParent()->GetGameObject()->GetName(), "Grid");
}

TEST_F(SandwichTest, TheWinSequenceBringsCameraAndDuckToTheSandwich) {
  engine::GameObject* camera = engine::GameObject::Create("Camera");
  camera->GetTransform()->SetPosition({0, 6, -4});
  engine::GameObject* duck = engine::GameObject::Create("Duck");
  duck->GetTransform()->SetPosition({0, 0, 3});
  duck->GetTransform()->SetLocalEulerAngles({0, 30, 0});
  engine::Transform* mouth = engine::GameObject::Create("Mouth", duck->GetTransform())->GetTransform();
  mouth->SetLocalPosition({0, 3, 0});
  engine::GameObject* confetti = engine::GameObject::Create("Confetti");
  confetti->SetActive(false);
  // Two breads close a sandwich too; it ends on the cell (0, 1), world (0.5, 0, 0).
  ASSERT_TRUE(Make({"BB"}));
  // The sequence plays its camera and duck parts with these objects, so they are wired up before
  // the level begins. The mouth is a child of the duck and therefore moves along when the duck
  // bows.
  game->cameraObject = camera;
  game->objDuck = duck;
  game->tfMouth = mouth;
  game->objConfesti = confetti;
  BeginAndLand();
  Flip(0, 0, 0, 1);
  ASSERT_TRUE(game->IsWin());
  Stack* sandwich = game->GetStack(0, 1);
  ASSERT_NE(sandwich, nullptr);
  const engine::Vector3 onTheGrid = sandwich->GetTransform()->GetPosition();

  float deepestBow = 0;
  int frames = 0;
  // The sequence should take about 1.6 s, some 102 frames; the limit of 200 keeps a sequence that
  // never ends from hanging the test.
  while (!game->HasEnd() && frames < 200) {
    world.Step(DT);
    ++frames;
    const engine::Vector3 euler = duck->GetTransform()->GetLocalEulerAngles();
    // Euler angles may be read back as 282 rather than -78. DeltaAngle gives the signed shortest
    // turn from 0, so the minimum really is the deepest bow.
    deepestBow = std::min(deepestBow, engine::math::DeltaAngle(0, euler.x));
    EXPECT_NEAR(engine::math::DeltaAngle(euler.y, 30.0f), 0, 0.5f) << "only the x angle turns";
    // The confetti may only appear once the end is reported, not while the sequence still runs.
    EXPECT_FALSE(confetti->IsActiveSelf() && !game->HasEnd());
  }
  ASSERT_TRUE(game->HasWon());
  EXPECT_NEAR(frames * DT, 0.1 + 3 * 0.5, 2 * DT) << "a pause, the camera, the bow and the lift";
  EXPECT_NEAR(deepestBow, -78.0f, 0.5f);
  EXPECT_NEAR(engine::math::DeltaAngle(duck->GetTransform()->GetLocalEulerAngles().x, 0.0f), 0, 0.5f);
  // Camera and duck both started at x = 0 and the sandwich stands at x = 0.5, so only x changes;
  // height and depth keep their starting values.
  const engine::Vector3 view = camera->GetTransform()->GetPosition();
  EXPECT_NEAR(view.x, 0.5f, 1e-4) << "the camera moved over the sandwich";
  EXPECT_NEAR(view.y, 6.0f, 1e-4);
  EXPECT_NEAR(view.z, -4.0f, 1e-4);
  EXPECT_NEAR(duck->GetTransform()->GetPosition().x, 0.5f, 1e-4) << "the duck stepped behind the sandwich";
  EXPECT_NEAR(duck->GetTransform()->GetPosition().z, 3.0f, 1e-4);
  EXPECT_EQ(sandwich->GetTransform()->GetParent(), mouth) << "the duck holds the sandwich";
  EXPECT_GT(sandwich->GetTransform()->GetPosition().y, onTheGrid.y + 1.0f) << "and lifted it";
  EXPECT_TRUE(confetti->IsActiveSelf());
}

TEST(SandwichStack, ItsEndsDecideItsFate) {
  engine::World world;
  struct Case {
    const char* slices;  // bottom first; 'B' is bread
    bool finished, twoCaps;
  };
  // IsFinished looks at the two ends and needs at least two slices: a lone B is bottom and top at
  // once, yet not finished. HasTwoCaps counts bread anywhere in the stack, so FBFB has two caps
  // although a filling lies at its bottom.
  for (const Case& c : {Case{"B", false, false}, Case{"BB", true, true}, Case{"BFB", true, true},
                        Case{"BBB", true, true},  // bread inside does not spoil a finished stack
                        Case{"BF", false, false}, Case{"FB", false, false}, Case{"FBFB", false, true},
                        Case{"BFBF", false, true}, Case{"FF", false, false}}) {
    SCOPED_TRACE(c.slices);
    auto* stack = engine::GameObject::Create("Stack")->AddComponent<Stack>();
    for (const char* p = c.slices; *p; ++p) {
      auto* slice = engine::GameObject::Create(std::string(1, *p))->AddComponent<Slice>();
      slice->isCap = *p == 'B';
      stack->AddSlice(slice);
    }
    EXPECT_EQ(stack->IsFinished(), c.finished);
    EXPECT_EQ(stack->HasTwoCaps(), c.twoCaps);
  }
}

TEST(SandwichStack, LaysOutItsSlicesWithAGapBetweenEachTwo) {
  engine::World world;
  auto* stack = engine::GameObject::Create("Stack")->AddComponent<Stack>();
  stack->sliceGap = 0.125f;
  Slice* made[3];
  // The heights and the gap are binary fractions, so their sums are exact and can be compared with
  // EXPECT_EQ.
  const float heights[] = {0.5f, 0.25f, 1.0f};
  for (int i = 0; i < 3; ++i) {
    made[i] = engine::GameObject::Create("s" + std::to_string(i))->AddComponent<Slice>();
    made[i]->height = heights[i];
    stack->AddSlice(made[i]);
  }
  EXPECT_EQ(stack->height, 0.5f + 0.125f + 0.25f + 0.125f + 1.0f);
  // A slice's position is its centre: 0.5 for the slice below, 0.125 for the gap and half of its
  // own 0.25 make 0.75.
  EXPECT_EQ(made[1]->GetTransform()->GetLocalPosition().y, 0.5f + 0.125f + 0.125f);

  // The half turn reverses the order and lays the slices out again from the bottom. The 1.0 slice
  // is now lowest with its centre at 0.5, the middle one moves from 0.75 to 1.25, and the former
  // bottom ends at 1.75. The total height stays 2.0.
  stack->FlipContent(engine::math::AngleAxis(180, {1, 0, 0}));
  EXPECT_EQ(stack->slices[0].Get(), made[2]);
  EXPECT_EQ(stack->slices[2].Get(), made[0]);
  EXPECT_EQ(made[2]->GetTransform()->GetLocalPosition().y, 0.5f);
  EXPECT_EQ(made[1]->GetTransform()->GetLocalPosition().y, 1.0f + 0.125f + 0.125f);
  EXPECT_EQ(made[0]->GetTransform()->GetLocalPosition().y, 1.0f + 0.125f + 0.25f + 0.125f + 0.25f);
  EXPECT_EQ(stack->height, 2.0f);
  EXPECT_NEAR(made[0]->GetTransform()->Up().y, -1.0f, 1e-5);
}

}  // namespace
}  // namespace sandwichtest
