// The hook game's rules on small tracks of the tests' own: when the level
// is lost, the floor timer, the turn clamp and the finger's angle, the
// touch zone, the rings on the wire, and the run's gravity.

#include "engine/physics/physics.h"
#include "tests/src/games/HookGame/hook_fixture.h"

namespace hooktest {
namespace {

constexpr float PI = 3.14159265f;

Ring* RingAt(Game* game, size_t i) { return game->rings.at(i).Get(); }

// Five rings; the level is lost at the first lost ring that leaves fewer
// than the target; 0 asks for all of them.
TEST_F(HookTest, IsLostOnceTheRestCannotReachTheTarget) {
  struct Case {
    int target;
    int resolved;
    int scoredFirst;  // rings that score before the losses
    int losingRing;   // 1-based: the lost ring that loses the level
  };
  const Case cases[] = {{0, 5, 0, 1}, {3, 3, 0, 3}, {3, 3, 2, 3}, {5, 5, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    ASSERT_NE(Make(Straight(3.0f, {0.4f, 0.7f, 1.0f, 1.3f, 1.6f}), c.target), nullptr);
    ASSERT_EQ(game_->ringCount, 5);
    EXPECT_EQ(game_->targetRingCount, c.resolved);
    EXPECT_EQ(game_->CompleteScore, c.resolved);
    size_t next = 0;
    for (int i = 0; i < c.scoredFirst; ++i) RingAt(game_, next++)->End(true);
    EXPECT_FALSE(game_->HasEnd());
    for (int lost = 1; next < 5; ++lost) {
      RingAt(game_, next++)->End(false);
      EXPECT_EQ(game_->HasLost(), lost >= c.losingRing) << "after lost ring " << lost;
      if (game_->HasEnd()) break;
    }
    EXPECT_EQ(game_->ringEndFailCount, c.losingRing);
  }
}

TEST_F(HookTest, IsWonWhenTheTargetHasScoredAndCountsARingOnce) {
  ASSERT_NE(Make(Straight(3.0f, {0.4f, 0.7f, 1.0f}), 2), nullptr);
  Ring* first = RingAt(game_, 0);
  first->End(true);
  first->End(true);  // a second report of the same ring
  EXPECT_EQ(game_->ringEndCount, 1);
  EXPECT_FALSE(game_->HasEnd());
  RingAt(game_, 1)->End(true);
  EXPECT_TRUE(game_->HasWon());
  EXPECT_TRUE(game_->objConfesti->IsActiveInHierarchy());
}

// Floor contacts begin (+) and end (-), with seconds of physics steps between.
TEST_F(HookTest, FloorTimerRunsOnlyInOneContinuousStretch) {
  struct Step {
    char contact;  // '+', '-', or ' ' for none
    float seconds;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    bool lost;
  };
  const std::vector<Case> cases = {
      {"rests past the limit", {{'+', 2.1f}}, true},
      {"rests just under it", {{'+', 1.9f}}, false},
      {"a bounce restarts the count", {{'+', 1.5f}, {'-', 0.1f}, {'+', 1.9f}}, false},
      {"lifted off, the count waits", {{'+', 1.5f}, {'-', 3.0f}}, false},
      {"one of two contacts ending keeps it touching", {{'+', 0.0f}, {'+', 1.0f}, {'-', 1.1f}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(Make(Straight(3.0f, {0.4f, 0.7f, 1.0f}), 1), nullptr);
    Ring* ring = RingAt(game_, 0);
    for (const Step& s : c.steps) {
      if (s.contact != ' ') ring->FloorContact(s.contact == '+');
      for (float t = 0; t < s.seconds - 1e-4f; t += static_cast<float>(DT)) ring->FixedUpdateGame(static_cast<float>(DT));
    }
    EXPECT_EQ(ring->hasEnded, c.lost);
    EXPECT_EQ(game_->ringEndFailCount, c.lost ? 1 : 0);
    EXPECT_EQ(ring->IsDeleted(), c.lost);
  }
}

TEST_F(HookTest, ARingBelowTheLevelIsLost) {
  ASSERT_NE(Make(Straight(3.0f, {0.4f, 0.7f, 1.0f}), 1), nullptr);
  Ring* ring = RingAt(game_, 0);
  ring->Release({0, 0, 0});
  ring->GetTransform()->SetPosition({0.0f, Ring::LIMIT_Y + 0.5f, 0.0f});
  world_->Step(DT);
  EXPECT_FALSE(ring->hasEnded);
  ring->GetTransform()->SetPosition({0.0f, Ring::LIMIT_Y - 0.5f, 0.0f});
  world_->Step(DT);
  world_->Step(DT);
  EXPECT_TRUE(ring->hasEnded);
  EXPECT_EQ(game_->ringEndFailCount, 1);
}

// One physics step of turning after the finger went from one angle to
// another about the centre, and a second step with the finger still.
TEST_F(HookTest, TurnFollowsTheFingerTheShortWayAndIsClamped) {
  struct Case {
    const char* name;
    float from, to, dt;
    float afterStep;
  };
  const Case cases[] = {
      {"a fast swipe turns at most 10 rad/s x 0.02 s", 0.0f, 1.0f, 0.02f, 0.2f},
      {"backwards too", 0.0f, -1.0f, 0.02f, -0.2f},
      {"a slow move is followed exactly", 0.0f, 0.15f, 0.02f, 0.15f},
      {"a longer step allows more", 0.0f, 1.0f, 0.05f, 0.5f},
      {"crossing the half-line left of the centre upwards", 3.1f, -3.1f, 0.02f, 2.0f * PI - 6.2f},
      {"and downwards", -3.1f, 3.1f, 0.02f, 6.2f - 2.0f * PI},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(Make(Straight(3.0f, {0.4f}), 1), nullptr);
    engine::PointerEventData down = At(c.from), move = At(c.to);
    game_->OnBeginDrag(&down);
    game_->OnDrag(&move);
    game_->Steer(c.dt);
    EXPECT_NEAR(game_->curRailAngle, c.afterStep, 1e-4f);
    // The excess is dropped, not caught up.
    game_->Steer(c.dt);
    EXPECT_NEAR(game_->curRailAngle, c.afterStep, 1e-4f);
    // The body follows in the next physics step.
    world_->Step(DT);
    const engine::Vector3 up = game_->railRoot->GetRotation() * engine::Vector3(0, 1, 0);
    EXPECT_NEAR(std::atan2(-up.x, up.y), c.afterStep, 1e-3f);
  }
}

TEST_F(HookTest, LeavingTheTouchZoneAndComingBackDoesNotJump) {
  ASSERT_NE(Make(Straight(3.0f, {0.4f}), 1), nullptr);
  engine::PointerEventData e = At(0.0f);
  game_->OnBeginDrag(&e);
  e = At(0.1f);
  game_->OnDrag(&e);
  game_->Steer(0.02f);
  EXPECT_NEAR(game_->curRailAngle, 0.1f, 1e-4f);

  // Off the zone: the finger goes on round, the track stays.
  game_->OnPointerExit(&e);
  e = At(1.5f, false);
  game_->OnDrag(&e);
  game_->Steer(0.02f);
  EXPECT_NEAR(game_->curRailAngle, 0.1f, 1e-4f);

  // Back on it further round: no catching up, then it follows again.
  e = At(1.6f);
  game_->OnPointerEnter(&e);
  game_->Steer(0.02f);
  EXPECT_NEAR(game_->curRailAngle, 0.1f, 1e-4f);
  e = At(1.7f);
  game_->OnDrag(&e);
  game_->Steer(0.02f);
  EXPECT_NEAR(game_->curRailAngle, 0.2f, 1e-4f);

  // A drag that ends stops the turning.
  game_->OnEndDrag(&e);
  e = At(2.5f);
  game_->OnDrag(&e);
  game_->Steer(0.02f);
  EXPECT_NEAR(game_->curRailAngle, 0.2f, 1e-4f);
}

// The stage's first piece heads along −x; a quarter turn of the track
// either way points its tip down (rings run off) or up (rings stack on the
// start cap, a ring's width apart).
TEST_F(HookTest, RingsSlideOnTheWireStackOnTheCapAndLeaveAtTheTip) {
  struct Case {
    float angle;
    bool leave;
  };
  for (const Case c : {Case{PI / 2, true}, Case{-PI / 2, false}}) {
    SCOPED_TRACE(c.angle);
    ASSERT_NE(Make(Straight(2.0f, {0.8f, 1.0f, 1.2f}), 1), nullptr);
    game_->curRailAngle = c.angle;
    game_->rail->SetRotation(c.angle);
    Run(0.1);
    const std::vector<Ring*> threaded = game_->ThreadedRings();
    ASSERT_EQ(threaded.size(), 3u);
    for (size_t i = 1; i < threaded.size(); ++i)
      EXPECT_GE(threaded[i]->railDistance - threaded[i - 1]->railDistance, game_->ringGap - 1e-4f);
    Run(3.0);
    if (c.leave) {
      // Off the wire, they fall as bodies of their own.
      for (const engine::Ref<Ring>& ring : game_->rings) EXPECT_FALSE(ring && ring->onRail);
      EXPECT_TRUE(game_->ThreadedRings().empty());
    } else {
      const std::vector<Ring*> stacked = game_->ThreadedRings();
      ASSERT_EQ(stacked.size(), 3u);
      for (size_t i = 0; i < stacked.size(); ++i) {
        EXPECT_NEAR(stacked[i]->railDistance, game_->startStop + game_->ringGap * static_cast<float>(i), 1e-3f);
        EXPECT_NEAR(stacked[i]->railSpeed, 0.0f, 1e-3f);
        // Each ring sits on the wire where its distance says.
        const engine::Vector3 on = game_->PathWorld(stacked[i]->railDistance, c.angle);
        EXPECT_NEAR(glm::length(stacked[i]->GetTransform()->GetPosition() - on), 0.0f, 1e-3f);
      }
    }
  }
}

TEST_F(HookTest, TheRunHasItsOwnGravityAndGivesItBack) {
  ASSERT_NE(Make(Straight(3.0f, {0.4f}), 1), nullptr);
  game_->EndGame(false);
  const engine::Vector3 world{0.5f, -9.81f, 0.25f};
  engine::Physics::SetGravity(world);
  game_->BeginGame(true);
  EXPECT_EQ(game_->saveGravity, world);
  EXPECT_EQ(engine::Physics::GetGravity(), (engine::Vector3{0.5f, Game::GAME_GRAVITY, 0.25f}));
  game_->EndGame(false);
  EXPECT_EQ(engine::Physics::GetGravity(), world);
}

}  // namespace
}  // namespace hooktest
