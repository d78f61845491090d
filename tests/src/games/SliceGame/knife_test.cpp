// The knife: chopping while held, each kind of obstacle losing, each piece
// scoring once, the release mid-chop, and the share of pieces kept for the bowl.

#include <algorithm>

#include "src/core/comfort/comfort.h"
#include "tests/src/games/SliceGame/slice_fixture.h"

namespace slicetest {
namespace {

using SliceGame::FoodItem;
using SliceGame::KnifeItem;

// Every obstacle kind, alone or inside a food, loses the level when the
// held knife reaches it; the pieces in front of it still score.
struct ObstacleCase {
  const char* food;
  float ahead;  // units from the blade to the food's centre
};
class ObstacleLoses : public SliceLevel, public ::testing::WithParamInterface<ObstacleCase> {};

TEST_P(ObstacleLoses, TheHeldKnifeLosesAtTheObstacle) {
  ASSERT_TRUE(Begin());
  FoodItem* food = Place(GetParam().food, GetParam().ahead);
  ASSERT_FALSE(Tagged(food, SliceGame::OBSTACLE_TAG).empty());
  knife_->OnPointerDown(nullptr);
  ASSERT_TRUE(RunUntil([&] { return !knife_->canPlay; }, 4.0)) << "the blade never met the obstacle";
  EXPECT_TRUE(game_->isWin) << "the level has ended";
  EXPECT_EQ(game_->GetScore(), static_cast<int>(recorder_->values.size()));
  Run(DT);
  EXPECT_EQ(KnifeAnim().GetCurrentStateName(), "Lose");
  // Input is ignored from now on.
  knife_->OnPointerUp(nullptr);
  knife_->OnPointerDown(nullptr);
  EXPECT_FALSE(KnifeAnim().IsTriggerSet("action"));
  EXPECT_FALSE(game_->HasEnd());
  Run(1.5);
  EXPECT_TRUE(game_->HasLost());
}

INSTANTIATE_TEST_SUITE_P(EveryKind, ObstacleLoses,
                         ::testing::Values(ObstacleCase{"TinCan", 2.0f}, ObstacleCase{"JamJar", 2.0f},
                                           ObstacleCase{"ForkedLoaf", 3.0f}, ObstacleCase{"Kebab", 3.0f}),
                         [](const auto& info) { return std::string(info.param.food); });

// Held over a whole food, the knife cuts some of its pieces; each one cut
// scores exactly one point, and the count matches the pieces that flew.
class FoodScores : public SliceLevel, public ::testing::WithParamInterface<const char*> {};

TEST_P(FoodScores, EachCutPieceScoresOnce) {
  ASSERT_TRUE(Begin());
  FoodItem* food = Place(GetParam(), 3.0f);
  const std::vector<engine::GameObject*> pieces = Tagged(food, SliceGame::SLICE_TAG);
  ASSERT_FALSE(pieces.empty());
  std::vector<engine::Ref<engine::GameObject>> refs(pieces.begin(), pieces.end());
  int cut = 0;
  knife_->OnPointerDown(nullptr);
  for (double t = 0; t < 1.6; t += DT) {
    world_->Step(DT);
    int now = 0;
    for (const auto& r : refs)
      if (r) now += r->GetComponent<engine::Rigidbody>()->isKinematic ? 0 : 1;
    cut = std::max(cut, now);
  }
  EXPECT_GT(cut, 0) << "the held knife cut nothing";
  EXPECT_EQ(game_->GetScore(), cut);
  EXPECT_EQ(recorder_->values, std::vector<int>(static_cast<size_t>(cut), 1));
  EXPECT_TRUE(knife_->canPlay);
  EXPECT_FALSE(game_->isWin);
}

INSTANTIATE_TEST_SUITE_P(EveryFood, FoodScores,
                         ::testing::Values("Carrot", "Cucumber", "Sausage", "Baguette", "Cheese"));

TEST_F(SliceLevel, APieceTouchedTwiceScoresOnce) {
  ASSERT_TRUE(Begin());
  FoodItem* food = Place("Carrot", 10.0f);
  engine::GameObject* piece = Tagged(food, SliceGame::SLICE_TAG).front();
  auto* body = piece->GetComponent<engine::Rigidbody>();
  auto* collider = piece->GetComponent<engine::Collider>();
  knife_->OnTriggerEnter(collider);
  knife_->OnTriggerEnter(collider);
  knife_->SlicePiece(body);
  EXPECT_EQ(game_->GetScore(), 1);
  EXPECT_FALSE(body->isKinematic);
  EXPECT_TRUE(body->useGravity);
  EXPECT_GE(body->GetVelocity().y, KnifeItem::LIFT_MIN - 1e-4f);
  EXPECT_LE(body->GetVelocity().y, KnifeItem::LIFT_MAX + 1e-4f);
  EXPECT_NE(piece->GetTransform()->GetParent(), food->GetTransform()) << "a cut piece leaves the belt";
}

TEST_F(SliceLevel, TheKnifeIgnoresContactsAndInputWhenItCannotPlay) {
  struct Case {
    const char* what;
    bool inGame, canPlay;
  };
  for (const Case& c : {Case{"out of the game", false, true}, Case{"after the end", true, false}}) {
    ASSERT_TRUE(Begin());
    FoodItem* food = Place("Carrot", 10.0f);
    if (!c.inGame) knife_->SetGame(nullptr);
    knife_->canPlay = c.canPlay;
    knife_->OnPointerDown(nullptr);
    EXPECT_FALSE(KnifeAnim().IsTriggerSet("action")) << c.what;
    knife_->OnTriggerEnter(Tagged(food, SliceGame::SLICE_TAG).front()->GetComponent<engine::Collider>());
    EXPECT_EQ(game_->GetScore(), 0) << c.what;
    FoodItem* can = Place("TinCan", 12.0f);
    knife_->OnTriggerEnter(Tagged(can, SliceGame::OBSTACLE_TAG).front()->GetComponent<engine::Collider>());
    EXPECT_FALSE(game_->isWin) << c.what;
  }
}

TEST_F(SliceLevel, ReleasingMidChopLiftsTheKnifeAtOnce) {
  ASSERT_TRUE(Begin());
  const float rest = knife_->GetBladeBounds().center.y;
  knife_->OnPointerDown(nullptr);
  Run(0.08);  // the blade is on its way down
  ASSERT_EQ(KnifeAnim().GetCurrentStateName(), "Action");
  ASSERT_LT(knife_->GetBladeBounds().center.y, rest - 0.5f);
  knife_->OnPointerUp(nullptr);
  EXPECT_TRUE(KnifeAnim().IsTriggerSet("idle"));
  Run(DT);
  EXPECT_EQ(KnifeAnim().GetCurrentStateName(), "Idle");
  EXPECT_NEAR(knife_->GetBladeBounds().center.y, rest, 1e-4f);
  Run(0.5);
  EXPECT_EQ(KnifeAnim().GetCurrentStateName(), "Idle") << "no chop left over from the press";
}

TEST_F(SliceLevel, TheLandingBladePulsesLightly) {
  ASSERT_TRUE(Begin());
  knife_->OnPointerDown(nullptr);
  Run(0.8);  // blade landings at 0.09, 0.39 and 0.69 s into the chop
  EXPECT_EQ(std::count(pulses.begin(), pulses.end(), UIFeedbackType::ImpactLight), 3);
}

TEST_F(SliceLevel, AboutOneCutPieceInTenIsKeptForTheBowl) {
  ASSERT_TRUE(Begin());
  constexpr int PIECES = 1980;
  int kept = 0;
  for (int i = 0; i < PIECES; ++i) {
    engine::GameObject* piece = engine::GameObject::Create("Piece");
    piece->SetTag(SliceGame::SLICE_TAG);
    auto* body = piece->AddComponent<engine::Rigidbody>();
    body->isKinematic = true;
    knife_->SlicePiece(body);
    if (piece->CompareTag("Untagged")) {
      ++kept;
      EXPECT_EQ(piece->GetLayer(), KnifeItem::RETAINED_LAYER);
    }
  }
  EXPECT_EQ(game_->GetScore(), PIECES);
  EXPECT_EQ(static_cast<int>(knife_->listChop.size()), kept);
  // 10 chances in 99: 200 expected, and 20 points of score keep about two.
  EXPECT_GT(kept, 160);
  EXPECT_LT(kept, 240);
}

}  // namespace
}  // namespace slicetest

namespace slicetest {
namespace {

using SliceGame::KnifeItem;

// With a calibrated delay the player's release is judged that much earlier:
// a hit forgiven when the knife is let go within the delay, lost when not.
TEST_F(SliceLevel, ACalibratedDelayForgivesAReleaseThatCameJustAfterTheHit) {
  struct Case {
    const char* what;
    int delayMs;
    double releaseAfter;  // seconds after the hit; < 0: held on
    bool loses;
  };
  const Case cases[] = {
      {"no delay: the hit loses at once", 0, 0.04, true},
      {"a release within the delay", 150, 0.06, false},
      {"a release after the delay", 60, 0.12, true},
      {"held on", 150, -1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Begin());
    ComfortSetting comfort;  // after the sound system has read the (empty) store
    comfort.tapDelayMs = c.delayMs;
    Comfort::Apply(comfort);
    FoodItem* can = Place("TinCan", 12.0f);
    engine::Collider* obstacle = Tagged(can, SliceGame::OBSTACLE_TAG).front()->GetComponent<engine::Collider>();
    knife_->OnPointerDown(nullptr);
    knife_->OnTriggerEnter(obstacle);
    if (c.delayMs == 0) {
      EXPECT_FALSE(knife_->canPlay);
    } else {
      EXPECT_TRUE(knife_->canPlay) << "the hit waits for the delay";
      if (c.releaseAfter >= 0) {
        Run(c.releaseAfter);
        knife_->OnPointerUp(nullptr);
      }
      Run(0.3);
    }
    EXPECT_EQ(!knife_->canPlay, c.loses);
    EXPECT_EQ(game_->isWin, c.loses) << "the level ends only on a loss";
  }
  Comfort::Reset();
}

}  // namespace
}  // namespace slicetest
