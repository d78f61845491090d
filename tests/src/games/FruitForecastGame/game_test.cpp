// The fruit-forecast rules on the packaged first level: the score, the
// basket's track and lean, what each item does where it lands, the spawner.

#include <cmath>
#include <string>
#include <vector>

#include "tests/src/games/FruitForecastGame/forecast_fixture.h"

namespace forecasttest {
namespace {

// One row of the score test: changes go to OnScore one at a time and in order, then score and won
// are compared with the game's state.
struct ScoreCase {
  const char* name;
  std::vector<int> changes;
  int score;
  bool won;
};

// Puts tail after the repeated value, so Repeat(1, 10, {-1, -1}) is ten gains followed by two
// losses, twelve calls in all.
std::vector<int> Repeat(int value, int times, std::vector<int> tail = {}) {
  std::vector<int> out(static_cast<size_t>(times), value);
  out.insert(out.end(), tail.begin(), tail.end());
  return out;
}

TEST_F(ForecastTest, ScoreNeverFallsBelowZeroAndStopsAtTheTarget) {
  const ScoreCase cases[] = {
      {"a dropping caught at zero holds the score at zero", {-1}, 0, false},
      {"gains and losses add up", {1, 1, -1}, 1, false},
      {"losses below zero are not owed later", {1, -1, -1, -1, 1}, 1, false},
      {"nine and one caught fruit win", Repeat(1, 10), 10, true},
      {"a dropping after the win does not lower the score", Repeat(1, 10, {-1, -1}), 10, true},
      {"a gain after the win stays at the target", Repeat(1, 10, {1}), 10, true},
  };
  for (const ScoreCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(Load("FruitForecast_1"), nullptr);
    // Ten is set by hand because the winning rows are built from exactly ten gains; another target
    // would make them stop short or win early.
    game_->CompleteScore = 10;
    ScoreRecorder* scores = RecordScores();
    pulses.clear();
    for (int s : c.changes) game_->OnScore(s);
    EXPECT_EQ(game_->GetScore(), c.score);
    EXPECT_EQ(game_->HasWon(), c.won);
    EXPECT_EQ(game_->objConfesti->IsActiveInHierarchy(), c.won);
    EXPECT_EQ(scores->values, c.changes) << "every change is raised, also one held at zero";
    // One medium pulse is due for each call, even where the score cannot move: the row with two
    // droppings after the win expects twelve pulses for a score of 10.
    EXPECT_EQ(pulses, std::vector<UIFeedbackType>(c.changes.size(), UIFeedbackType::ImpactMedium));
  }
}

// One row of the basket test. The moves are applied in order from the middle of the track, and
// direction is 1 for a lean to the right and -1 for one to the left.
struct MoveCase {
  const char* name;
  std::vector<float> moves;  // d.x of each drag event
  float x;
  int direction;
};

// The position is clamped after each move and not once at the end: 5.0 then -0.5 goes to 1.0 and
// back to 0.5, where a plain sum would stay stuck at the right end.
TEST_F(ForecastTest, TheBasketStopsAtItsTrackEndsAndLeansOnlyOnLargerMoves) {
  const MoveCase cases[] = {
      {"a move right leans right", {0.5f}, 0.5f, 1},
      {"far right stops at the end", {3.0f}, 1.0f, 1},
      {"far left stops at the other end", {-3.0f}, -1.0f, -1},
      {"a small move keeps the lean", {0.3f, -0.01f}, 0.29f, 1},
      {"exactly the threshold keeps the lean", {-0.3f, 0.02f}, -0.28f, -1},
      {"just past the threshold leans", {0.021f}, 0.021f, 1},
      {"pushing past the end is not stored", {5.0f, -0.5f}, 0.5f, -1},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(Load("FruitForecast_1"), nullptr);
    // The expected positions are worked out for a track reaching 1 to each side, so a level with
    // another width has to fail here first.
    ASSERT_FLOAT_EQ(game_->DisX, 1.0f);
    // The z starts away from 0 so that its reset can be seen, and the y is one that no drag below
    // would produce by chance.
    Basket()->SetLocalPosition({0.0f, 0.1f, 0.3f});
    // The y and z of the drag are not zero, so a move that leaked into those axes would fail the
    // checks on p.y and p.z.
    for (float dx : c.moves) game_->MoveBasket({dx, 0.7f, 0.4f});
    const engine::Vector3 p = Basket()->GetLocalPosition();
    EXPECT_NEAR(p.x, c.x, 1e-5f);
    EXPECT_FLOAT_EQ(p.y, 0.1f) << "the local y stays";
    EXPECT_FLOAT_EQ(p.z, 0.0f) << "the local z goes to 0";
    EXPECT_EQ(game_->GetDirection(), c.direction);
    // The lean takes time to reach its angle, so the rotation is read only after these steps.
    Run(0.12);
    // Euler angles may come back as 350 or as -10 for the same lean; the remainder folds both to
    // -10 before comparing. A lean to the right is a negative turn about y.
    EXPECT_NEAR(std::remainder(Basket()->GetLocalEulerAngles().y, 360.0f), -Game::RotateDuck * static_cast<float>(c.direction), 0.05f);
  }
}

TEST_F(ForecastTest, AFingerOnTheSurfaceMovesTheBasketByItsTravelAndLiftingLeansBack) {
  ASSERT_NE(Load("FruitForecast_1"), nullptr);
  EXPECT_FALSE(game_->HasStart());
  // The drag is measured on points 1.2 further along z than the basket. Both ends are projected at
  // that depth, so the screen distance from a to b stands for 0.6 units of travel there.
  const engine::Vector3 behind = Basket()->GetPosition() + engine::Vector3(0.0f, 0.0f, 1.2f);
  const engine::Vector3 a = engine::Camera::Main()->WorldToScreenPoint(behind);
  const engine::Vector3 b = engine::Camera::Main()->WorldToScreenPoint(behind + engine::Vector3(0.6f, 0.0f, 0.0f));
  engine::InputSystem& input = engine::InputSystem::Current();
  input.InjectPointerDown(0, {a.x, a.y});
  world_->Step(DT);
  EXPECT_TRUE(game_->HasStart());
  EXPECT_TRUE(game_->IsTouchInside());
  // The travel is split into six moves of about 0.1 each. Every one is larger than the lean
  // threshold of 0.02, so the direction is still 1 after the last.
  for (int i = 1; i <= 6; ++i) {
    const float t = static_cast<float>(i) / 6.0f;
    input.InjectPointerMove(0, {a.x + (b.x - a.x) * t, a.y});
    world_->Step(DT);
  }
  EXPECT_NEAR(Basket()->GetLocalPosition().x, 0.6f, 0.03f) << "the surface is right behind the basket";
  EXPECT_EQ(game_->GetDirection(), 1);
  Run(0.12);
  // Leaning right tips the top of the basket (its local -z) to the right on screen.
  const engine::Vector3 top = Basket()->TransformPoint({0.0f, 0.0f, -1.0f});
  EXPECT_GT(top.x, Basket()->GetPosition().x + 0.2f);
  input.InjectPointerUp(0, {b.x, b.y});
  world_->Step(DT);
  EXPECT_FALSE(game_->IsTouchInside());
  EXPECT_EQ(game_->GetDirection(), 0);
  Run(0.12);
  EXPECT_NEAR(std::remainder(Basket()->GetLocalEulerAngles().y, 360.0f), 0.0f, 0.05f);
}

// One row of the landing test. raised lists the score changes expected after the drop, and an
// empty list means the item changes nothing.
struct LandingCase {
  const char* name;
  const char* item;
  float x;  // world x relative to the basket
  std::vector<int> raised;
  bool removedAtOnce;
};

TEST_F(ForecastTest, EachItemCountsOnceByWhereItLands) {
  const LandingCase cases[] = {
      {"a fruit caught scores", "Apple", 0.0f, {1}, true},
      {"a dropping caught costs", "Dropping", 0.05f, {-1}, true},
      {"a dropping on the rim counts as avoided", "Dropping", 0.46f, {1}, false},
      {"a dropping on the ground counts as avoided", "Dropping", 1.3f, {1}, false},
      {"a fruit on the ground is lost", "Pear", -1.3f, {}, false},
  };
  for (const LandingCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(Load("FruitForecast_1"), nullptr);
    game_->OnScore(1);  // so a caught dropping shows as a loss
    ScoreRecorder* scores = RecordScores();
    const engine::Vector3 basket = Basket()->GetPosition();
    DropItem* item = DropAt(c.item, {basket.x + c.x, basket.y + 2.0f, 0.0f});
    ASSERT_NE(item, nullptr);
    // The reference turns null once the object is destroyed, so the checks below can ask whether
    // it still exists; the plain item pointer could not tell them.
    engine::Ref<engine::GameObject> object(item->GetGameObject());
    // An item has landed when it is gone or can no longer score. Both are tested because a caught
    // item may vanish before its flag can be read.
    ASSERT_TRUE(RunUntil([&] { return !object || !object->GetComponent<DropItem>()->canScore; }, 3.0));
    if (c.removedAtOnce) {
      world_->Step(DT);
      EXPECT_FALSE(object) << "removed at once";
    } else {
      ASSERT_TRUE(object);
      // The two runs, 0.7 and then 0.4 seconds, lie on either side of the one second an item stays
      // after landing.
      Run(0.7);
      EXPECT_TRUE(object) << "stays a moment where it landed";
      Run(0.4);
      EXPECT_FALSE(object) << "removed a second after landing";
    }
    // The extra second gives an item time to be counted again, which would add a second entry to
    // the recorded values.
    Run(1.0);
    EXPECT_EQ(scores->values, c.raised);
    // The base of 1 is the point given before the drop, so a caught dropping ends at 1 - 1 = 0 and
    // a lost fruit leaves 1.
    EXPECT_EQ(game_->GetScore(), 1 + (c.raised.empty() ? 0 : c.raised.front()));
  }
}

// The local x of each item spawned in `seconds` after the first touch, and
// checks the waits between them.
std::vector<float> SpawnedX(engine::World& world, Game& game, double seconds, std::vector<float>* waits) {
  std::vector<float> xs;
  for (double t = 0; t < seconds; t += DT) {
    const float before = game.GetNextTime();
    world.Step(DT);
    // The next time going up during a step means that a new wait was drawn, which is taken as the
    // sign of a spawn. The newest item is then the last in the list.
    if (game.GetNextTime() > before) {
      waits->push_back(game.GetNextTime());
      const auto& items = game.GetGameItems();
      if (!items.empty() && items.back()) xs.push_back(items.back()->GetTransform()->GetLocalPosition().x);
    }
  }
  return xs;
}

TEST_F(ForecastTest, NothingFallsBeforeTheFirstTouchThenItemsComeAtRandomSeededTimes) {
  std::vector<std::vector<float>> runs;
  // Seed 7 runs twice and must give equal positions; seed 8 must give others. Each run starts from
  // a fresh load, so nothing carries over between them.
  for (uint64_t seed : {7u, 7u, 8u}) {
    ASSERT_NE(Load("FruitForecast_1", seed), nullptr);
    Run(3.0);
    EXPECT_TRUE(engine::FindObjectsOfType<DropItem>().empty()) << "waiting for the first touch";
    game_->OnPointerUpOrExit(nullptr);  // any event of the surface starts it, pointer or not
    EXPECT_TRUE(game_->HasStart());
    // Kept just under the one second wait, so an item that came early would be found.
    Run(0.96);
    EXPECT_TRUE(engine::FindObjectsOfType<DropItem>().empty()) << "the first item waits a second";
    std::vector<float> waits;
    runs.push_back(SpawnedX(*world_, *game_, 12.0, &waits));
    // Without a minimum count the range checks below would pass on empty lists.
    ASSERT_GE(runs.back().size(), 8u);
    for (float x : runs.back()) EXPECT_LE(std::abs(x), Game::SPAWN_HALF_WIDTH);
    for (float w : waits) {
      EXPECT_GE(w, game_->MinTime);
      EXPECT_LE(w, game_->MaxTime);
    }
  }
  EXPECT_EQ(runs[0], runs[1]) << "a seed repeats a run";
  EXPECT_NE(runs[0], runs[2]);
}

}  // namespace
}  // namespace forecasttest
