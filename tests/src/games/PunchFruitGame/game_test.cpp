// The punch-fruit rules on a small level: taps inside and outside the
// window, taps during the lock, the hand's turns, the win sequence and the
// burst, and the gauge's window as the real animator opens and closes it.

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "src/core/comfort/comfort.h"
#include "src/core/utils/offline_data.h"
#include "tests/src/games/PunchFruitGame/punch_fixture.h"

namespace punchtest {
namespace {

TEST_F(PunchTest, ATapScoresInsideTheWindowFailsOutsideItAndIsIgnoredDuringTheLock) {
  struct Case {
    const char* name;
    bool perfect, waiting;
    int score;        // expected after the tap
    bool fails;       // the gauge's fail, the lock and the shake
  };
  const Case cases[] = {
      {"inside the window", true, false, 1, false},
      {"outside the window", false, false, 0, true},
      {"inside, during the lock", true, true, 0, false},
      {"outside, during the lock", false, true, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewWorld();
    ASSERT_NE(Make(5), nullptr);
    Begin();
    Run(0.2);
    ScoreRecorder* scores = RecordScores();
    game_->isPerfect = c.perfect;
    game_->isWaiting = c.waiting;
    game_->OnClickDone();
    EXPECT_EQ(game_->GetScore(), c.score);
    EXPECT_EQ(scores->values, c.score ? std::vector<int>{1} : std::vector<int>{});
    EXPECT_EQ(Gauge()->IsTriggerSet("fail"), c.fails);
    EXPECT_EQ(game_->isWaiting, c.waiting || c.fails);
    EXPECT_FLOAT_EQ(ShakeLeft(), c.fails ? Game::FAIL_LOCK : 0.0f);
    world_->Step(DT);
    EXPECT_EQ(Played(game_->sfxFail), c.fails);
    EXPECT_EQ(Gauge()->IsInState("Fail"), c.fails);
    EXPECT_FALSE(game_->isComplete);
  }
}

TEST_F(PunchTest, AFailLocksTapsForHalfASecondThenTheGaugeRunsAgain) {
  ASSERT_NE(Make(3), nullptr);
  Begin();
  Run(0.2);
  game_->isPerfect = false;
  game_->OnClickDone();
  ASSERT_TRUE(game_->isWaiting);
  world_->Step(DT);
  Gauge()->SetEnabled(false);  // whatever stopped the gauge, the lock's end starts it
  double t = DT;
  for (double at : {0.1, 0.3, 0.46}) {
    Run(at - t);
    t = at;
    SCOPED_TRACE(at);
    game_->isPerfect = true;
    game_->OnClickDone();
    EXPECT_EQ(game_->GetScore(), 0) << "locked";
    EXPECT_TRUE(game_->isWaiting);
  }
  Run(0.54 - t);
  EXPECT_FALSE(game_->isWaiting);
  EXPECT_TRUE(Gauge()->IsEnabled());
  game_->isPerfect = true;
  game_->OnClickDone();
  EXPECT_EQ(game_->GetScore(), 1);
}

TEST_F(PunchTest, TheHandTurnsByItsShareOfTheTargetThenSwingsBackAndPunches) {
  ASSERT_NE(Make(5), nullptr);
  Begin();
  Run(0.2);
  EXPECT_NEAR(HandZ(), -20, 1e-3);
  for (float expected : {-26.0f, -32.0f, -38.0f, -44.0f}) {
    game_->isPerfect = true;
    game_->OnClickDone();
    world_->Step(DT);
    EXPECT_GT(HandZ(), expected) << "a turn takes 0.1 s";
    Run(0.1);
    EXPECT_NEAR(HandZ(), expected, 1e-3);
  }
  game_->isPerfect = true;
  game_->OnClickDone();
  EXPECT_TRUE(game_->isComplete);
  // The hand's angle frame by frame: first at endZ, then back at the
  // swing, then at endZ again (the punch).
  std::vector<float> path;
  for (int i = 0; i < 25; ++i) {
    world_->Step(DT);
    path.push_back(HandZ());
  }
  auto reach = [&](size_t from, float z) {
    for (size_t i = from; i < path.size(); ++i)
      if (std::abs(path[i] - z) < 1e-3f) return i;
    return path.size();
  };
  const size_t wound = reach(0, -50);
  ASSERT_LT(wound, path.size()) << "the last tap turns the hand to endZ";
  EXPECT_TRUE(std::all_of(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(wound), [](float z) { return z <= -44 && z >= -50; }));
  const size_t swung = reach(wound, Game::SWING_Z);
  ASSERT_LT(swung, path.size()) << "the swing back";
  EXPECT_LT(reach(swung, -50), path.size()) << "the punch";
}

TEST_F(PunchTest, TheWinSequenceStopsTheGaugePunchesBurstsTheHeldFruitsAndWins) {
  ASSERT_NE(Make(1), nullptr);
  auto* held = Find("Food/Held")->GetComponent<engine::Rigidbody>();
  auto* loose = Find("Food/Loose")->GetComponent<engine::Rigidbody>();
  loose->useGravity = false;  // so that "left as it is" reads as still
  Begin();
  Run(0.2);
  ScoreRecorder* scores = RecordScores();
  game_->isPerfect = true;
  game_->OnClickDone();
  game_->OnClickDone();  // a second tap once the target is reached changes nothing
  EXPECT_EQ(game_->GetScore(), 1);
  EXPECT_EQ(scores->values, std::vector<int>{1});

  // Each step of the sequence, timed from the tap.
  double t = 0;
  auto until = [&](const std::function<bool()>& done) {
    for (; t < 3 && !done(); t += DT) world_->Step(DT);
    return t;
  };
  const double swing = until([&] { return !Gauge()->IsEnabled(); });
  EXPECT_NEAR(swing, 0.1, 0.05) << "the gauge stops when the swing begins (once the last turn is done)";
  EXPECT_TRUE(held->isKinematic);
  const double punch = until([&] { return ShakeLeft() > 0; });
  EXPECT_NEAR(punch - swing, 0.1, 0.03);
  EXPECT_TRUE(Played(game_->sfxSwing));
  const double burst = until([&] { return !held->isKinematic; });
  EXPECT_NEAR(burst - punch, 0.1, 0.03);
  EXPECT_TRUE(Played(game_->sfxPunch));
  world_->Step(DT);
  t += DT;
  EXPECT_TRUE(held->useGravity);
  const engine::Vector3 v = held->GetVelocity();
  EXPECT_GT(v.y, 2.5f);
  EXPECT_LE(v.y, 5.0f);
  EXPECT_NEAR(v.x, 0, 1e-4);
  EXPECT_GT(glm::length(held->GetAngularVelocity()), 1.0f) << "it spins";
  EXPECT_FALSE(loose->useGravity) << "an already dynamic fruit is left as it is";
  EXPECT_NEAR(glm::length(loose->GetVelocity()), 0, 1e-5);
  EXPECT_NEAR(glm::length(loose->GetAngularVelocity()), 0, 1e-5);
  EXPECT_TRUE(Played(game_->sfxBurst));
  EXPECT_FALSE(game_->HasEnd());

  const double won = until([&] { return game_->HasEnd(); });
  EXPECT_NEAR(won - burst, Game::WIN_DELAY, 0.03);
  EXPECT_TRUE(game_->HasWon());
}

TEST_F(PunchTest, TheGaugeOpensTheWindowOnlyOnceShownAndATapAfterItClosesFails) {
  ASSERT_NE(Make(10), nullptr);
  EXPECT_FALSE(Gauge()->GetGameObject()->IsActiveSelf()) << "hidden at creation";
  Begin();
  world_->Step(DT);
  EXPECT_FALSE(Gauge()->GetGameObject()->IsActiveSelf()) << "shown 0.1 s after the begin";
  Run(0.1);
  ASSERT_TRUE(Gauge()->GetGameObject()->IsActiveSelf());
  ASSERT_FALSE(game_->isPerfect);
  ASSERT_TRUE(RunUntil([&] { return game_->isPerfect; }, 2.0)) << "the window opens";
  game_->OnClickDone();
  EXPECT_EQ(game_->GetScore(), 1) << "a tap while the window is open";
  ASSERT_TRUE(RunUntil([&] { return !game_->isPerfect; }, 2.0)) << "the window closes";
  game_->OnClickDone();
  EXPECT_EQ(game_->GetScore(), 1);
  EXPECT_TRUE(game_->isWaiting) << "a tap one frame after the closing event fails";
}

TEST_F(PunchTest, TheGaugeItemReachesOnlyTheGameItIsRegisteredWith) {
  ASSERT_NE(Make(3), nullptr);
  auto* item = Gauge()->GetComponent<PunchFruitGame::TimeItem>();
  item->OnPerfectOn();
  EXPECT_FALSE(game_->isPerfect) << "not registered before the begin";
  Begin();
  EXPECT_EQ(item->GetGame(), game_);
  item->OnPerfectOn();
  EXPECT_TRUE(game_->isPerfect);
  item->OnPerfectOff();
  EXPECT_FALSE(game_->isPerfect);
}

}  // namespace
}  // namespace punchtest

namespace punchtest {
namespace {

// A player's calibrated delay, stored as the comfort screen stores it, moves
// the judgement of each tap back by that much.
TEST_F(PunchTest, AStoredTapDelayJudgesEachTapThatMuchEarlier) {
  struct Case {
    int delayMs;
    bool afterClosing;  // tap one frame after the window closes, else one frame after it opens
    bool scores;
  };
  const Case cases[] = {
      {0, false, true},     {0, true, false},     // as the game always judged
      {150, false, false},  {150, true, true},    // 150 ms ago the window was still shut, or still open
      {30, true, true},     {10, true, false},    // the tap came 20 ms after the closing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.delayMs << " ms, " << (c.afterClosing ? "after closing" : "after opening"));
    ComfortSetting comfort;
    comfort.tapDelayMs = c.delayMs;
    nlohmann::ordered_json stored = nlohmann::ordered_json::parse(AudioSetting().ToJson());
    stored["comfort"] = comfort.ToJson();
    OfflineData::SetString(SoundSystem::SETTING_KEY, stored.dump());
    NewWorld();
    ASSERT_NE(Make(10), nullptr);
    Begin();
    ASSERT_TRUE(RunUntil([&] { return game_->isPerfect; }, 3.0)) << "the window opens";
    if (c.afterClosing) {
      ASSERT_TRUE(RunUntil([&] { return !game_->isPerfect; }, 3.0)) << "the window closes";
    }
    ASSERT_FLOAT_EQ(Comfort::TapDelay(), c.delayMs / 1000.0f) << "the stored delay is in force";
    world_->Step(DT);  // the tap comes a frame (20 ms) after the edge
    EXPECT_EQ(game_->IsTapPerfect(), c.scores);
    game_->OnClickDone();
    EXPECT_EQ(game_->GetScore(), c.scores ? 1 : 0);
    EXPECT_EQ(game_->isWaiting, !c.scores);
  }
}

}  // namespace
}  // namespace punchtest
