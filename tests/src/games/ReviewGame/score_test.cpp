// Scoring on the shipped levels: food in the basket adds a point, anything
// else takes one away but never below 0, each score lights the star at the
// old score, cheers and flashes; CompleteScore wins a second later and
// nothing counts after it; a hopping basket jumps sideways after each score;
// only an item's first contact counts, and only the basket's floor scores.

#include <set>
#include <string>
#include <vector>

#include "tests/src/games/ReviewGame/review_fixture.h"

namespace reviewtest {
namespace {

// One run of OnScore calls: the score they leave, the values heard on the channel, and the indexes
// of the stars triggered on the way.
struct ScoreCase {
  const char* name;
  std::vector<int> scores;
  int score;
  std::vector<int> raised;
  std::set<int> starsFired;
  bool isWin;
};

TEST_F(ReviewTest, ScoresStayAtOrAboveZeroLightStarsAndWinOnceAtCompleteScore) {
  // Review_2: CompleteScore 4, four stars.
  const ScoreCase cases[] = {
      {"a food item scores", {1}, 1, {1}, {0}, false},
      {"a non-food item at 0 stays at 0", {-1}, 0, {-1}, {0}, false},
      {"a non-food item takes a point away", {1, 1, -1}, 1, {1, 1, -1}, {0, 1, 2}, false},
      {"down to 0 and no further", {1, -1, -1, 1}, 1, {1, -1, -1, 1}, {0, 1}, false},
      {"CompleteScore wins", {1, 1, 1, 1}, 4, {1, 1, 1, 1}, {0, 1, 2, 3}, true},
      {"nothing counts after the win", {1, 1, 1, 1, -1, 1}, 4, {1, 1, 1, 1}, {0, 1, 2, 3}, true},
  };
  for (const ScoreCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(Load("Review_2"), nullptr);
    ASSERT_EQ(game_->CompleteScore, 4);
    ASSERT_EQ(game_->_stars.size(), 4u);
    // The calls follow each other with no frame between them, so the animators have not yet used
    // up their triggers and these can be read below.
    for (int s : c.scores) game_->OnScore(s);
    EXPECT_EQ(game_->GetScore(), c.score);
    // The channel carries the value passed in, not the new total: a -1 at score 0 is still raised
    // as -1. After the win nothing more is raised.
    EXPECT_EQ(recorder_->values, c.raised);
    std::set<int> fired;
    for (size_t i = 0; i < game_->_stars.size(); ++i)
      if (game_->_stars[i]->IsTriggerSet("active")) fired.insert(static_cast<int>(i));
    // The star is picked by the score before the change. For 1, 1, -1 the old scores are 0, 1 and
    // 2, so stars 0, 1 and 2 fire although the score ends at 1.
    EXPECT_EQ(fired, c.starsFired);
    EXPECT_TRUE(game_->_animLight->IsTriggerSet("active"));
    EXPECT_TRUE(game_->_animBob->IsTriggerSet("win"));
    EXPECT_EQ(game_->isWin, c.isWin);
    EXPECT_FALSE(game_->HasEnd()) << "the win waits a second";
    // Stops two frames short of the delay; the three frames that follow end one frame past it, so
    // the win is pinned to its moment.
    Run(Game::WIN_DELAY - 2 * DT);
    EXPECT_FALSE(game_->HasEnd());
    Run(3 * DT);
    EXPECT_EQ(game_->HasWon(), c.isWin) << "there is no losing path";
    EXPECT_FALSE(game_->HasLost());
    if (c.isWin) {
      EXPECT_TRUE(game_->objConfesti->IsActiveInHierarchy());
    }
  }
}

TEST_F(ReviewTest, AHoppingBasketJumpsSidewaysAfterEveryScoreAndAStillOneStays) {
  struct Case {
    const char* level;
    bool hops;
  };
  for (const Case& c : {Case{"Review_1", false}, Case{"Review_2", true}, Case{"Review_3", true}}) {
    SCOPED_TRACE(c.level);
    ASSERT_NE(Load(c.level), nullptr);
    engine::Transform* basket = game_->objBacket->GetTransform();
    const engine::Vector3 home = basket->GetLocalPosition();
    std::set<float> places;
    // The run includes a lost point, because the basket hops after that too.
    for (int s : {1, -1, 1}) {
      game_->OnScore(s);
      // One frame more than the move takes, so the hop is over before the place is read.
      Run(Game::BASKET_MOVE_TIME + DT);
      EXPECT_FALSE(engine::Tweens::IsTweening(basket));
      const engine::Vector3 at = basket->GetLocalPosition();
      // Each hop lands within detalBaketMove of x 0, so repeated hops cannot carry the basket off.
      EXPECT_LE(std::abs(at.x), game_->detalBaketMove);
      EXPECT_FLOAT_EQ(at.y, home.y);
      EXPECT_FLOAT_EQ(at.z, home.z);
      places.insert(at.x);
    }
    if (c.hops) {
      EXPECT_GE(places.size(), 2u) << "three random jumps land in more than one place";
    } else {
      // A still basket must keep exactly its first x, so the set holds that single value.
      EXPECT_EQ(places, std::set<float>{home.x});
    }
  }
}

// An item dropped at a chosen place and what should come of it. The raised values leave out those
// used to reach startScore.
struct LandingCase {
  const char* name;
  const char* item;
  engine::Vector3 from;      // world, on Review_1 (the basket at x 0, z 6)
  engine::Vector3 velocity;  // at the start
  int startScore;
  int score;
  bool fellIn;  // ended inside the basket
  std::vector<int> raised;
};

TEST_F(ReviewTest, OnlyAFirstContactWithTheBasketFloorScores) {
  // The rim case starts at z 5.15, 0.85 in front of the basket's centre, and drifts inward at 1.0,
  // so it touches the rim before it drops in. Its later contact with the floor must not count.
  const LandingCase cases[] = {
      {"food onto the floor scores", "Apple", {0.2f, 2.0f, 6.1f}, {0, 0, 0}, 0, 1, true, {1}},
      {"non-food onto the floor takes a point", "Boot", {0.2f, 2.0f, 6.1f}, {0, 0, 0}, 2, 1, true, {-1}},
      {"non-food onto the floor at 0 stays 0", "Can", {-0.3f, 2.0f, 5.9f}, {0, 0, 0}, 0, 0, true, {-1}},
      {"food on the rim first never scores, though it falls in", "Apple", {0.0f, 1.26f, 5.15f}, {0, 0, 1.0f}, 0, 0, true, {}},
      {"food on the lawn never scores", "Bun", {2.5f, 1.5f, 3.0f}, {0, 0, 0}, 1, 1, false, {}},
  };
  for (const LandingCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(Load("Review_1"), nullptr);
    for (int i = 0; i < c.startScore; ++i) game_->OnScore(1);
    engine::GameObject* object = engine::Instantiate(engine::Resources::LoadPrefab(std::string("ReviewGame/Items/") + c.item));
    ASSERT_NE(object, nullptr);
    object->GetTransform()->SetPosition(c.from);
    // The reference turns empty when the item is destroyed, which is how the loop below notices
    // that it has left play.
    engine::Ref<FoodItem> item = object->GetComponent<FoodItem>();
    engine::Rigidbody* body = object->GetComponent<engine::Rigidbody>();
    // The body is made dynamic first, so that the velocity and gravity move it.
    body->isKinematic = false;
    body->SetVelocity(c.velocity);
    game_->AddObject(item.Get());
    // Scores and pulses from the setup are dropped here, so the checks see only this landing.
    recorder_->values.clear();
    pulses.clear();
    // Until it leaves play: at once from the basket's floor, after a moment
    // anywhere else.
    bool inside = false, counted = false;
    const bool gone = RunUntil([&] {
      if (!item) return true;
      const engine::Vector3 p = item->GetTransform()->GetPosition();
      // Inside means within 0.8 of the basket's centre at x 0, z 6 and below 0.9 in height. It is
      // latched because the item is gone at the end.
      inside = inside || (std::abs(p.x) < 0.8f && std::abs(p.z - 6.0f) < 0.8f && p.y < 0.9f);
      counted = counted || item->isCalculate;
      return false;
    }, FoodItem::MISS_LINGER + FoodItem::SHRINK_TIME + 1.5);
    EXPECT_TRUE(gone);
    // An item that scores is removed at once, so its flag may never be seen between frames; the
    // raised value then stands as proof.
    EXPECT_TRUE(counted || !recorder_->values.empty()) << "its first contact was counted";
    EXPECT_EQ(inside, c.fellIn);
    // The whole list is compared, so a second pulse from a bounce or a later contact would fail.
    EXPECT_EQ(pulses, std::vector<UIFeedbackType>{UIFeedbackType::ImpactLight}) << "one light pulse at the first contact";
    EXPECT_EQ(game_->GetScore(), c.score);
    EXPECT_EQ(recorder_->values, c.raised);
  }
}

}  // namespace
}  // namespace reviewtest
