// The game: weak gravity for the run, candies that score once when they
// leave the play area, the win.

#include "engine/render/render.h"
#include "tests/src/games/ShakeDownGame/shake_fixture.h"

namespace shaketest {
namespace {

// BeginGame saves the gravity it finds and EndGame puts it back, whether or not the game was won.
// The starting values differ from each other and from the run's own, so restoring a fixed value
// would fail.
TEST_F(ShakeTest, GravityIsWeakForTheRunAndRestoredAtTheEnd) {
  struct Case {
    const char* name;
    engine::Vector3 before;
    bool won;
  } cases[] = {
      {"earth's", {0, -9.81f, 0}, false},
      {"a sideways one", {1, -7, 0.5f}, false},
      {"after a win", {0, -12, 0}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NewWorld();
    engine::Physics::SetGravity(c.before);
    // With a needed score of 1 and no candies, the single OnScore call below wins without any
    // physics.
    Make({}, 1);
    game_->BeginGame(false);
    EXPECT_EQ(game_->oldPhysics, c.before);
    EXPECT_EQ(engine::Physics::GetGravity(), engine::Vector3(0, -5, 0));
    if (c.won) game_->OnScore(1);
    EXPECT_EQ(game_->HasWon(), c.won);
    game_->EndGame(false);
    EXPECT_EQ(engine::Physics::GetGravity(), c.before);
  }
}

TEST_F(ShakeTest, ACandyThatLeavesThePlayAreaScoresOnceAndGoes) {
  // One at rest on the jar's floor, one falling past the line.
  Make({{0, -0.5f, 0}, {3, -9, 0}}, 5);
  ScoreRecorder* scores = RecordScores();
  game_->BeginGame(false);
  ASSERT_EQ(game_->CandiesLeft(), 2);
  // The second candy starts at x = 3, beside the floor, which reaches from -1.5 to 1.5. In free
  // fall at 5 units per second squared it drops about 5.6 units in 1.5 s.
  Run(1.5);
  EXPECT_EQ(scores->values, std::vector<int>{1});
  EXPECT_EQ(game_->GetScore(), 1);
  EXPECT_EQ(game_->CandiesLeft(), 1);
  const auto candies = engine::FindObjectsOfType<CandyItem>();
  ASSERT_EQ(candies.size(), 1u) << "the scored candy is removed within 0.5 s";
  EXPECT_GT(candies.front()->GetTransform()->GetPosition().y, CandyItem::OUT_Y);
  Run(3);
  EXPECT_EQ(scores->values, std::vector<int>{1}) << "the candy in the jar does not score";
  EXPECT_FALSE(game_->HasEnd()) << "no loss however long nothing happens";
}

TEST_F(ShakeTest, ACandyFallingOnAfterItScoredScoresNoMore) {
  Make({{0, -9.9f, 0}}, 5);
  ScoreRecorder* scores = RecordScores();
  game_->BeginGame(false);
  // A Ref turns false once its object is destroyed, so the test can watch the candy disappear; a
  // raw pointer would dangle.
  auto candy = engine::Ref<CandyItem>(engine::FindObjectOfType<CandyItem>());
  ASSERT_TRUE(RunUntil([&] { return candy && candy->isDone; }, 2));
  // Every frame until it is gone finds it below the line.
  ASSERT_TRUE(RunUntil([&] { return !candy; }, 1));
  EXPECT_EQ(scores->values, std::vector<int>{1});
}

TEST_F(ShakeTest, EnoughCandiesOutWinsWithConfettiAndSetsTheJarDown) {
  Make({{-2, -9.5f, 0}, {2, -9.5f, 0}, {0, -0.5f, 0}}, 2);
  engine::GameObject* confetti = engine::GameObject::Create("Confetti");
  confetti->AddComponent<engine::ParticleBurst>();
  // Inactive before the game begins, so finding it active later shows that the win switched it on.
  confetti->SetActive(false);
  game_->objConfesti = confetti;
  jar_->GetTransform()->SetRotation(engine::math::Euler(40, 0, 0));
  ScoreRecorder* scores = RecordScores();
  game_->BeginGame(false);
  Press({0, 5, 0});  // held: the jar would stay tilted
  ASSERT_TRUE(RunUntil([&] { return game_->HasEnd(); }, 2));
  EXPECT_TRUE(game_->HasWon());
  EXPECT_EQ(scores->values, (std::vector<int>{1, 1}));
  EXPECT_TRUE(confetti->IsActiveSelf());
  // At the 50 degrees a second of a released jar, the 40 degrees set above take 0.8 s, so one
  // second is enough.
  Run(1);
  EXPECT_LT(jar_->TiltDegrees(), 0.5f) << "the jar eases upright after the win";
  Press({0, 5, 0});
  DragTo({0, 5, 3});
  Step();
  EXPECT_LT(jar_->TiltDegrees(), 0.5f) << "no tilting once won";
  game_->OnScore(1);
  EXPECT_EQ(game_->GetScore(), 2) << "no score once won";
}

TEST_F(ShakeTest, ALevelWithTooFewCandiesSaysSo) {
  // Must exist before BeginGame, which logs the shortage.
  platform::log::Capture log;
  Make({{0, -0.5f, 0}}, 3);
  game_->BeginGame(false);
  EXPECT_TRUE(log.Contains("ShakeDown: Game needs 3 candies but has 1"));
}

}  // namespace
}  // namespace shaketest
