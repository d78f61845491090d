// The pull rules that run on contacts: colour spreading and mixing between
// candies, candies reaching the goal, lose triggers and bombs.

#include <cmath>
#include <string>
#include <vector>

#include "tests/src/games/PullGame/pull_fixture.h"

namespace pulltest {
namespace {

// Two candies placed just overlapping, so their first step touches.
constexpr float TOUCHING = 0.68f;

// Gravity is zero here, so the overlapping pair makes the only contact, and the candy at x = 4 is
// the control that must stay grey. Candy() leaves the coloured one with ColorID -1, so the ID of 0
// or more expected on the grey one is not a copy of that value.
TEST_F(PullTest, NormalVariantAColouredCandyColoursTheGreyOnesItTouches) {
  MakeGame();
  CandyItem* colored = Candy({0, 0, 0}, true);
  CandyItem* grey = Candy({TOUCHING, 0, 0});
  CandyItem* far = Candy({4, 0, 0});
  ASSERT_TRUE(colored && grey && far);
  EXPECT_EQ(grey->MarkIndex(), -1) << "a grey candy carries no mark";
  Run(0.1);
  EXPECT_TRUE(grey->isColor);
  EXPECT_GE(grey->ColorID, 0);
  EXPECT_EQ(grey->MarkIndex(), 0);
  EXPECT_FALSE(far->isColor);
}

TEST_F(PullTest, TheGoalScoresColouredCandiesAndLosesOnGreyOnes) {
  struct Case {
    const char* name;
    GAMETYPE type;
    bool colored;
    int colorId;
    bool scores;
  };
  const Case cases[] = {
      {"normal, coloured", GAMETYPE::NORMAL, true, 2, true},
      {"normal, grey", GAMETYPE::NORMAL, false, -1, false},
      {"colour, fully mixed", GAMETYPE::COLOR, true, 1, true},
      {"colour, not yet mixed", GAMETYPE::COLOR, true, 0, false},
      {"colour, grey", GAMETYPE::COLOR, false, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewWorld();
    MakeGame(c.type, 1, {0, -15, 0});
    // A single point stays below this target, so a scoring row does not also win the game.
    game_->CompleteScore = 2;
    Block("End", {0, -1, 0}, {4, 0.4f, 2});
    // Candy() ignores class and colour when c.colored is false, so the class 1 in the last row
    // never reaches the candy: it loses because it is grey.
    CandyItem* candy = Candy({0, 0, 0}, c.colored, c.colorId, c.type == GAMETYPE::COLOR ? RED : engine::Color::White());
    ASSERT_NE(candy, nullptr);
    // The goal destroys the candy, so its removal is watched through a Ref that becomes empty, not
    // through the raw pointer.
    engine::Ref<engine::GameObject> object(candy->GetGameObject());
    ASSERT_TRUE(RunUntil([&] { return !object; }, 1.0)) << "the goal takes every candy";
    EXPECT_EQ(game_->GetScore(), c.scores ? 1 : 0);
    EXPECT_EQ(game_->HasLost(), !c.scores);
  }
}

// Example row: with K = 3, a = 1 and b = 2, b lies between 0 and K and differs from a, so s takes
// the halfway colour and moves up to class 2.
TEST_F(PullTest, ColourVariantContactsFollowTheClassTable) {
  // s is coloured with class a; o is inert (not coloured) with class b, so
  // only s's own rule acts.
  struct Case {
    const char* name;
    int k, a, b;
    int after;      // s's class afterwards
    char colour;    // s's colour afterwards: 's' its own, 'o' the other's, 'm' halfway
  };
  const Case cases[] = {
      {"a = b: nothing", 1, -1, -1, -1, 's'},
      {"b >= K: takes o's colour and class K", 1, -1, 1, 1, 'o'},
      {"b >= K from class 0", 1, 0, 3, 1, 'o'},
      {"b < 0, a >= 0: nothing", 1, 0, -1, 0, 's'},
      {"b < 0, a < 0: mix into class 1", 1, -1, -2, 1, 'm'},
      {"b < 0, a < 0 with a higher K: still class 1", 3, -2, -1, 1, 'm'},
      {"b = 0: nothing", 1, -1, 0, -1, 's'},
      {"0 < b < K, b != a: mix and go up one", 3, 1, 2, 2, 'm'},
      {"0 < b < K from a negative class", 3, -1, 1, 0, 'm'},
      {"0 < b < K, b = a: nothing", 3, 1, 1, 1, 's'},
      {"s fully mixed already: nothing", 1, 1, -1, 1, 's'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewWorld();
    MakeGame(GAMETYPE::COLOR, c.k);
    CandyItem* s = Candy({0, 0, 0}, true, c.a, RED);
    // Created as coloured because Candy() applies colour and class only then. The flag is cleared
    // before the first step, which leaves o inert but still holding BLUE and class b.
    CandyItem* o = Candy({TOUCHING, 0, 0}, true, c.b, BLUE);
    ASSERT_TRUE(s && o);
    o->isColor = false;
    // A single step, so that the rule is seen acting once. In the row K = 3, a = -1, b = 1 the
    // result is class 0, and applying the rule to that again would mix once more and reach class
    // 1.
    world_->Step(DT);
    EXPECT_EQ(s->ColorID, c.after);
    const engine::Color got = s->GetColor();
    // Halfway is the mean of each channel: RED (0.9, 0.2, 0.1) and BLUE (0.1, 0.3, 0.9) give (0.5,
    // 0.25, 0.5).
    const engine::Color want = c.colour == 's' ? RED : c.colour == 'o' ? BLUE
                                                      : engine::Color{(RED.r + BLUE.r) / 2, (RED.g + BLUE.g) / 2, (RED.b + BLUE.b) / 2, 1};
    EXPECT_NEAR(got.r, want.r, 1e-5f);
    EXPECT_NEAR(got.g, want.g, 1e-5f);
    EXPECT_NEAR(got.b, want.b, 1e-5f);
    EXPECT_EQ(o->ColorID, c.b) << "the inert side never changes";
  }
}

TEST_F(PullTest, ColourVariantTwoClassZeroCandiesNeverChangeEachOther) {
  MakeGame(GAMETYPE::COLOR, 1);
  CandyItem* a = Candy({0, 0, 0}, true, 0, RED);
  CandyItem* b = Candy({TOUCHING, 0, 0}, true, 0, BLUE);
  CandyItem* c = Candy({5, 0, 0}, true, 0, RED);
  // With K = 1 this candy is already fully mixed, so it keeps its colour while its class 0
  // neighbour adopts it. The two pairs are over four units apart and cannot influence each other.
  CandyItem* mixed = Candy({5 + TOUCHING, 0, 0}, true, 1, BLUE);
  Run(0.2);
  EXPECT_EQ(a->ColorID, 0);
  EXPECT_EQ(a->GetColor(), RED);
  EXPECT_EQ(b->ColorID, 0);
  EXPECT_EQ(b->GetColor(), BLUE);
  // The one beside a mixed candy took its colour and class 1.
  EXPECT_EQ(c->ColorID, 1);
  EXPECT_EQ(c->GetColor(), mixed->GetColor());
}

TEST_F(PullTest, ALoseTriggerLosesUnlessTheCandyHasScored) {
  for (bool scored : {false, true}) {
    SCOPED_TRACE(scored ? "after scoring" : "before scoring");
    NewWorld();
    MakeGame(GAMETYPE::NORMAL, 1, {0, -15, 0});
    // A trigger, so the candy passes through instead of landing. The zone spans y from -2 to -1.
    Block("Lose Zone", {0, -1.5f, 0}, {4, 1, 2}, true);
    CandyItem* candy = Candy({0, 0, 0}, true);
    // Set by hand, as the scene has no goal; the flag alone must keep the trigger from losing the
    // game.
    candy->isScore = scored;
    // Free fall at 15 for 0.6 s covers about 2.7 units, enough to take the candy from 0 into the
    // zone.
    Run(0.6);
    EXPECT_EQ(game_->HasLost(), !scored);
  }
}

TEST_F(PullTest, BombsExplodeOnTheGoalOrABombAndLoseOnACandy) {
  struct Case {
    const char* name;
    const char* below;  // what the bomb falls on
    bool loses;
  };
  const Case cases[] = {
      {"the goal", "End", false},
      {"another bomb", "bomb", false},
      {"a candy", "candy", true},
      {"a wall", "Wall", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewWorld();
    MakeGame(GAMETYPE::NORMAL, 1, {0, -15, 0});
    if (std::string(c.below) == "bomb") {
      // Kinematic, so gravity does not pull the target away and the falling bomb meets it at a
      // known height.
      Bomb({0, -1.2f, 0})->GetGameObject()->GetComponent<engine::Rigidbody>()->isKinematic = true;
    } else if (std::string(c.below) == "candy") {
      Candy({0, -1.2f, 0}, true)->GetGameObject()->GetComponent<engine::Rigidbody>()->isKinematic = true;
    } else {
      Block(c.below, {0, -1.2f, 0}, {2, 0.4f, 2});
    }
    // A candy resting within the radius, another beyond it.
    Block("Wall", {3, -1.5f, 0}, {2, 0.4f, 2});
    CandyItem* near = Candy({3, -1.0f, 0}, true);
    Block("Wall", {-8, -1.5f, 0}, {2, 0.4f, 2});
    CandyItem* beyond = Candy({-8, -1.0f, 0}, true);
    Run(0.2);  // the candies come to rest
    // Dropped only after both candies have settled, so the speed measured later comes from the
    // blast and not from their own landing.
    BombItem* bomb = Bomb({0, 0.2f, 0});
    engine::Ref<engine::GameObject> bombObject(bomb->GetGameObject());
    engine::Ref<engine::GameObject> nearObject(near->GetGameObject()), beyondObject(beyond->GetGameObject());
    // The wait comes first in the condition, so the wall row also runs its full 0.6 s before the
    // name check lets it pass. The other rows must see the bomb triggered or gone within that
    // time.
    ASSERT_TRUE(RunUntil([&] { return bomb->willexplode || !bombObject; }, 0.6) || std::string(c.below) == "Wall");
    if (std::string(c.below) == "Wall") {
      EXPECT_FALSE(bomb->willexplode) << "walls do not set a bomb off";
      continue;
    }
    world_->Step(DT);  // the push acts in the next physics step
    // Sampled straight after the push, before the candy slows down or falls off its block. The
    // value is compared only in the rows that do not lose.
    const float pushed = glm::length(near->GetComponent<engine::Rigidbody>()->GetVelocity());
    Run(0.5);
    EXPECT_EQ(game_->HasLost(), c.loses);
    EXPECT_FALSE(bombObject) << "the bomb is gone";
    EXPECT_TRUE(beyondObject) << "beyond the radius nothing happens";
    if (c.loses) {
      EXPECT_FALSE(nearObject) << "candies within the radius are destroyed";
    } else {
      ASSERT_TRUE(nearObject);
      EXPECT_GT(pushed, 0.5f) << "candies within the radius are pushed away";
    }
  }
}

}  // namespace
}  // namespace pulltest
