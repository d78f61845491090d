// The pull game's track builder on the shared rail parts, and how a level
// that holds it beside the game is played.

#include <cmath>
#include <string>
#include <vector>

#include "tests/src/games/PullGame/pull_fixture.h"

namespace pulltest {
namespace {

using PullGame::BoxHelper;
using PullGame::CurveRailSegment;
using PullGame::Rail;
using PullGame::StraightRailSegment;

TEST_F(PullTest, TheBoxHelperLaysACentredTrackOfStraightAndMirroredCurvedPieces) {
  engine::GameObject* root = engine::GameObject::Create("Chute");
  root->GetTransform()->SetPosition({1, 2, 0});
  Rail* track = root->AddComponent<Rail>();
  engine::GameObject* helperObject = engine::GameObject::Create("Builder");
  helperObject->SetActive(false);
  auto* helper = helperObject->AddComponent<BoxHelper>();
  helper->rail = track;
  helper->startAngle = -90;  // heading +x
  helper->startCap = engine::Resources::LoadPrefab("PullGame/RailCap");
  helper->endCap = engine::Resources::LoadPrefab("PullGame/RailCap");
  engine::Prefab* straight = engine::Resources::LoadPrefab("PullGame/RailStraight");
  engine::Prefab* curve = engine::Resources::LoadPrefab("PullGame/RailCurve");
  ASSERT_TRUE(straight && curve);
  helper->segments = {{straight, 2.0f}, {curve, -1.0f}, {straight, 1.0f}};
  helperObject->SetActive(true);  // creation: the build runs

  const std::vector<StraightRailSegment*> straights = root->GetComponentsInChildren<StraightRailSegment>();
  const std::vector<CurveRailSegment*> curves = root->GetComponentsInChildren<CurveRailSegment>();
  ASSERT_EQ(straights.size(), 2u);
  ASSERT_EQ(curves.size(), 1u);
  EXPECT_EQ(root->GetTransform()->GetChildCount(), 5) << "two caps and three pieces";
  // A straight piece is stretched and its capsule spans the length plus two ends.
  EXPECT_FLOAT_EQ(straights[0]->GetTransform()->GetLocalScale().y, 2.0f);
  ASSERT_NE(straights[0]->segmentCollider.Get(), nullptr) << "begun as it was laid";
  EXPECT_NEAR(straights[0]->segmentCollider->height, 2 * straights[0]->radius / 2.0f + 1, 1e-5f);
  EXPECT_LT(curves[0]->GetTransform()->GetLocalScale().x, 0.0f) << "a negative value mirrors the curve";
  // A mirrored 30-degree curve turns the heading from -90 to -120.
  EXPECT_NEAR(helper->startAngle, -120.0f, 1e-4f);
  EXPECT_EQ(helper->centerPosition, engine::Vector3(1, 2, 0));
  // Centred: the joints' box has its middle at the root.
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  for (const rail::PieceFrame& frame : helper->Built().pieces) {
    for (const engine::Vector2 p : {frame.start, frame.End().position}) {
      minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
  }
  EXPECT_NEAR(minX + maxX, 0.0f, 1e-4f);
  EXPECT_NEAR(minY + maxY, 0.0f, 1e-4f);
}

TEST_F(PullTest, AHelperWithoutARailSaysSoAndBuildsNothing) {
  platform::log::Capture log;
  testsupport::QuietConsole quiet;
  auto* helper = engine::GameObject::Create("Builder")->AddComponent<BoxHelper>();
  EXPECT_TRUE(helper->Built().pieces.empty());
  EXPECT_TRUE(log.Contains("Pull: Builder has no rail"));
}

TEST_F(PullTest, ALevelWithATrackIsPlayedThroughItsGameNotThroughTheHelper) {
  // Pull_1 places its track builder before the stage: the first game object
  // of the scene is the helper.
  ASSERT_NE(Load("Pull_1"), nullptr);
  BaseGame::BaseGame* first = engine::FindObjectOfType<BaseGame::BaseGame>();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->IsHelper());
  EXPECT_EQ(BaseGame::FindLevelGame(), game_);
  EXPECT_FALSE(first->IsRunning()) << "nothing begins a helper";
  // The track's pieces joined the level's game when it began.
  ASSERT_TRUE(RunUntil([&] { return game_->HasReady(); }, 2.0));
  int pieces = 0;
  for (const engine::Ref<PullGame::GameItem>& item : game_->GetGameItems())
    if (dynamic_cast<PullGame::RailSegment*>(item.Get())) ++pieces;
  EXPECT_EQ(pieces, 3);
}

}  // namespace
}  // namespace pulltest
