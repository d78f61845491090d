// The end of a level: the win with its scene at the bowl, and a late
// obstacle that cannot turn a win into a loss.

#include <algorithm>

#include "tests/src/games/SliceGame/slice_fixture.h"

namespace slicetest {
namespace {

using SliceGame::FoodItem;
using SliceGame::KnifeItem;

class SliceWin : public SliceLevel {
 protected:
  // Cuts pieces of carrots on the belt until `kept` of them are kept for the bowl.
  void KeepPieces(size_t kept) {
    for (int round = 0; round < 200 && knife_->listChop.size() < kept; ++round) {
      FoodItem* food = Place("Carrot", 20.0f);
      for (engine::GameObject* piece : Tagged(food, SliceGame::SLICE_TAG)) {
        knife_->SlicePiece(piece->GetComponent<engine::Rigidbody>());
        if (knife_->listChop.size() >= kept) break;
      }
    }
    ASSERT_GE(knife_->listChop.size(), kept);
  }
};

TEST_F(SliceWin, TheWinDropsTheKeptPiecesIntoTheBowlAndTurnsTheCamera) {
  ASSERT_TRUE(Begin("Slice_1", 1000));
  KeepPieces(3);
  Run(6.0);  // the kept pieces fall away under the belt, faster and faster
  engine::Animator* cook = knife_->_bobAnim.Get();
  ASSERT_NE(cook, nullptr);
  game_->CompleteScore = game_->GetScore() + 1;
  knife_->OnPointerDown(nullptr);  // a held knife stops at the win
  game_->OnSlice();
  EXPECT_TRUE(game_->isWin);
  EXPECT_FALSE(knife_->canPlay);
  Run(DT);
  EXPECT_EQ(KnifeAnim().GetCurrentStateName(), "Win");
  EXPECT_EQ(cook->GetCurrentStateName(), "Win");

  ASSERT_TRUE(RunUntil([&] { return knife_->isWin; }, 1.0)) << "the win clip's strike starts the scene";
  EXPECT_NE(std::find(pulses.begin(), pulses.end(), UIFeedbackType::ImpactHeavy), pulses.end());
  EXPECT_GT(knife_->cameraShake->shakeDuration, 0.0f);
  Run(0.14);
  engine::Transform* drop = knife_->tfDrop.Get();
  for (const auto& body : knife_->listChop) {
    ASSERT_TRUE(body);
    EXPECT_TRUE(body->isKinematic) << "held above the bowl";
    EXPECT_EQ(body->GetTransform()->GetParent(), drop);
    const engine::Vector3 local = body->GetTransform()->GetLocalPosition();
    EXPECT_LE(std::abs(local.x), 2.0f);
    EXPECT_GE(local.y, -1.0f);
    EXPECT_LE(local.y, 4.0f);
    EXPECT_LE(std::abs(local.z), 2.0f);
  }
  Run(0.4);
  EXPECT_FALSE(knife_->cameraShake->IsEnabled());
  for (const auto& body : knife_->listChop) EXPECT_FALSE(body->isKinematic) << "let go into the bowl";
  Run(0.6);
  engine::Transform* camera = engine::Camera::Main()->GetTransform();
  EXPECT_NEAR(glm::length(camera->GetPosition() - knife_->winCameraPosition), 0.0f, 1e-3f);
  EXPECT_FALSE(game_->HasEnd()) << "the win waits 3 s";
  Run(1.9);
  EXPECT_TRUE(game_->HasWon());
  EXPECT_TRUE(game_->objConfesti->IsActiveInHierarchy());
  // The pieces came to rest inside the bowl.
  const engine::Vector3 bowl = drop->GetPosition();
  for (const auto& body : knife_->listChop) {
    const engine::Vector3 p = body->GetTransform()->GetPosition();
    EXPECT_LT(std::abs(p.x - bowl.x), 2.3f);
    EXPECT_LT(std::abs(p.z - bowl.z), 2.3f);
    EXPECT_GT(p.y, bowl.y - 1.2f) << "not through the bowl's floor";
    EXPECT_LT(p.y, bowl.y + 0.5f) << "fallen in";
  }
}

TEST_F(SliceWin, AnObstacleAfterTheTargetDoesNotTurnTheWinIntoALoss) {
  ASSERT_TRUE(Begin("Slice_1", 1));
  FoodItem* can = Place("TinCan", 5.0f);
  game_->OnSlice();
  ASSERT_TRUE(game_->isWin);
  knife_->OnTriggerEnter(Tagged(can, SliceGame::OBSTACLE_TAG).front()->GetComponent<engine::Collider>());
  game_->OnLose();
  Run(3.0);
  EXPECT_TRUE(game_->HasWon());
}

TEST_F(SliceWin, ScoreReachingTheTargetWinsOnce) {
  ASSERT_TRUE(Begin("Slice_1", 3));
  game_->OnScore(2);
  EXPECT_FALSE(game_->isWin);
  game_->OnScore(1);
  EXPECT_TRUE(game_->isWin);
  game_->OnScore(5);
  Run(3.0);
  EXPECT_TRUE(game_->HasWon());
  EXPECT_EQ(std::count(pulses.begin(), pulses.end(), UIFeedbackType::ImpactHeavy), 1) << "the win scene ran once";
}

}  // namespace
}  // namespace slicetest
