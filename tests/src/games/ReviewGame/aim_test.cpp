// Aiming and throwing on a shipped level: a press and an upward swipe aim the
// arrow and the loaded item, clamped to 60 degrees either side; short,
// level or downward swipes aim nothing; a release throws only a loaded item
// along a valid aim, and the throw flies where the solver's model says.

#include <cmath>
#include <string>
#include <vector>

#include "tests/src/games/ReviewGame/review_fixture.h"

namespace reviewtest {
namespace {

// Neither coordinate is 0, so an aim measured from the origin would show: a swipe straight up to
// (0.2, 2.0) would then give about 6 degrees instead of 0.
const engine::Vector2 PRESS{0.2f, 1.0f};

// One swipe from PRESS and the aim it should leave. When valid is false, yaw is 0 because the
// freshly loaded arrow has not turned.
struct AimCase {
  const char* name;
  float degrees;  // of the swipe from straight up, right positive
  float length;   // world units on the surface
  bool valid;
  float yaw;  // the arrow's and the item's, when valid
};

TEST_F(ReviewTest, AnUpwardSwipeAimsTheArrowAndTheItemWithinSixtyDegrees) {
  // The 75 degree cases show the clamp on both sides, and the lengths 0.61 and 0.59 lie on either
  // side of the shortest swipe that aims.
  const AimCase cases[] = {
      {"straight up aims straight ahead", 0, 1.0f, true, 0},
      {"30 degrees right", 30, 1.0f, true, 30},
      {"30 degrees left", -30, 1.0f, true, -30},
      {"75 degrees right is clamped to 60", 75, 1.0f, true, 60},
      {"75 degrees left is clamped to -60", -75, 1.0f, true, -60},
      {"just long enough", 0, 0.61f, true, 0},
      {"just too short", 10, 0.59f, false, 0},
      {"level is not higher", 90, 2.0f, false, 0},
      {"downward", 180, 2.0f, false, 0},
      {"down and to the left", -150, 2.0f, false, 0},
  };
  for (const AimCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case loads the level anew, so no aim is left over from the case before.
    ASSERT_NE(LoadReady("Review_1"), nullptr);
    Swipe(PRESS, c.degrees, c.length);
    // The press alone sets this, so it holds even for swipes that aim nothing.
    EXPECT_TRUE(game_->isTouchInside);
    EXPECT_EQ(game_->canShoot, c.valid);
    EXPECT_EQ(ArrowShown(), c.valid);
    EXPECT_NEAR(ArrowYaw(), c.yaw, 0.01f);
    // The remainder brings the angle into -180 to 180, so a left aim read as 330 compares as -30.
    const float itemYaw = std::remainder(game_->objShoot->GetTransform()->GetLocalEulerAngles().y, 360.0f);
    EXPECT_NEAR(itemYaw, c.yaw, 0.01f);
  }
}

// DragMiss is a drag whose raycast met no object, SecondFinger a drag with pointer id 1 while the
// press used 0, and NonPointerRelease an end that carries a plain event without pointer data.
enum class Op { Press, Drag, DragMiss, SecondFinger, Release, NonPointerRelease };
struct Step {
  Op op;
  engine::Vector2 at;
};
// The yaw is checked even when nothing is thrown, since an aim that is taken back leaves the arrow
// turned.
struct ReleaseCase {
  const char* name;
  std::vector<Step> steps;
  bool thrown;
  float yaw;  // of the arrow at the end
};

TEST_F(ReviewTest, OnlyAReleaseAfterAValidAimThrowsTheLoadedItem) {
  // From the press at (0.2, 1.0), a drag to (1.2, 2.0) is one right and one up, so 45 degrees.
  // Taking it back to (0.3, 1.2) leaves a swipe of about 0.22, too short to throw, yet the yaw
  // stays 45. In the reference case the last drag would point downward if it were measured from
  // the drag before it, at (0.2, 3.0).
  const ReleaseCase cases[] = {
      {"a swipe up and a release throws", {{Op::Press, PRESS}, {Op::Drag, {0.2f, 2.0f}}, {Op::Release, {0.2f, 2.0f}}}, true, 0},
      {"a release without a swipe throws nothing", {{Op::Press, PRESS}, {Op::Release, PRESS}}, false, 0},
      {"a short swipe throws nothing", {{Op::Press, PRESS}, {Op::Drag, {0.2f, 1.4f}}, {Op::Release, {0.2f, 1.4f}}}, false, 0},
      {"a downward swipe throws nothing", {{Op::Press, PRESS}, {Op::Drag, {0.2f, -1.0f}}, {Op::Release, {0.2f, -1.0f}}}, false, 0},
      {"an aim taken back by a short drag throws nothing",
       {{Op::Press, PRESS}, {Op::Drag, {1.2f, 2.0f}}, {Op::Drag, {0.3f, 1.2f}}, {Op::Release, {0.3f, 1.2f}}}, false, 45},
      {"the reference stays at the press point",
       {{Op::Press, PRESS}, {Op::Drag, {0.2f, 3.0f}}, {Op::Drag, {1.2f, 2.0f}}, {Op::Release, {1.2f, 2.0f}}}, true, 45},
      {"a drag that hits nothing keeps the last aim",
       {{Op::Press, PRESS}, {Op::Drag, {1.2f, 2.0f}}, {Op::DragMiss, {0.2f, -3.0f}}, {Op::Release, {0.2f, -3.0f}}}, true, 45},
      {"a second finger's drag is ignored",
       {{Op::Press, PRESS}, {Op::SecondFinger, {0.2f, 3.0f}}, {Op::Release, PRESS}}, false, 0},
      {"a drag without a press aims nothing", {{Op::Drag, {0.2f, 3.0f}}, {Op::Release, {0.2f, 3.0f}}}, false, 0},
      {"an end that is no pointer event throws nothing",
       {{Op::Press, PRESS}, {Op::Drag, {0.2f, 2.0f}}, {Op::NonPointerRelease, {0, 0}}}, false, 0},
  };
  for (const ReleaseCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(LoadReady("Review_1"), nullptr);
    // Kept before the steps run, because a throw clears objShoot and the body must still be
    // examined afterwards.
    engine::Ref<engine::Rigidbody> loaded = game_->objShoot;
    for (const Step& s : c.steps) {
      switch (s.op) {
        case Op::Press: Press(s.at); break;
        case Op::Drag: DragTo(s.at); break;
        case Op::DragMiss: DragTo(s.at, false); break;
        case Op::SecondFinger: DragTo(s.at, true, 1); break;
        case Op::Release: Release(s.at); break;
        case Op::NonPointerRelease: {
          // The touch must end here as with any release, so the checks below on isTouchInside,
          // canShoot and the arrow hold for this case too.
          engine::BaseEventData plain;
          game_->OnPointerUpOrExit(&plain);
          break;
        }
      }
    }
    EXPECT_NEAR(ArrowYaw(), c.yaw, 0.01f);
    EXPECT_FALSE(game_->isTouchInside);
    EXPECT_FALSE(game_->canShoot);
    EXPECT_FALSE(ArrowShown()) << "the arrow hides at every release";
    ASSERT_TRUE(loaded);
    // The loaded item is held kinematic; a throw makes it dynamic so that physics carries it.
    EXPECT_EQ(loaded->isKinematic, !c.thrown);
    EXPECT_EQ(game_->isShoot, c.thrown);
    EXPECT_EQ(game_->objShoot.Get(), c.thrown ? nullptr : loaded.Get());
    EXPECT_EQ(game_->isAddFood, c.thrown) << "a throw starts loading the next item";
    if (c.thrown) {
      // The thrown item has left the launcher's parent, which makes room for the next one.
      EXPECT_NE(loaded->GetTransform()->GetParent(), game_->tfFood.Get());
      EXPECT_FALSE(game_->tfFoodPos->GetGameObject()->IsActiveSelf()) << "the launcher hides while loading";
    }
  }
}

TEST_F(ReviewTest, LoadingHidesTheLauncherAndAReleaseMeanwhileThrowsNothing) {
  ASSERT_NE(LoadReady("Review_1"), nullptr);
  // Remembered because loading may shift the launcher sideways, while its height and depth must
  // come back unchanged.
  const engine::Vector3 launcherAt = game_->tfFoodPos->GetLocalPosition();
  Swipe(PRESS, 0, 1.0f);
  Release({0.2f, 2.0f});
  ASSERT_TRUE(game_->isAddFood);
  // During the 0.6 s of loading a full swipe and release throws nothing.
  Run(Game::LOAD_HIDDEN_TIME + DT);
  ASSERT_TRUE(game_->isAddFood);
  ASSERT_FALSE(game_->tfFoodPos->GetGameObject()->IsActiveSelf());
  ASSERT_EQ(game_->tfFood->GetChildCount(), 1) << "the next item is placed, hidden";
  // Held by reference so the end of the test can tell that this very item became the loaded one
  // and was not thrown by the release in between.
  engine::Ref<engine::Rigidbody> next = game_->tfFood->GetChild(0)->GetGameObject()->GetComponent<engine::Rigidbody>();
  Swipe(PRESS, 0, 1.0f);
  EXPECT_TRUE(game_->canShoot) << "the aim is valid even while loading";
  Release({0.2f, 2.0f});
  EXPECT_TRUE(game_->isShoot);
  // The item already placed is not yet handed to objShoot, so the release finds nothing to throw.
  EXPECT_EQ(game_->objShoot.Get(), nullptr);
  Run(Game::LOAD_READY_TIME + DT);
  ASSERT_TRUE(game_->IsReady());
  // The early release neither lost nor replaced the waiting item, and it is still kinematic.
  EXPECT_EQ(game_->objShoot.Get(), next.Get());
  EXPECT_TRUE(next->isKinematic);
  EXPECT_TRUE(game_->tfFoodPos->GetGameObject()->IsActiveSelf());
  const engine::Vector3 moved = game_->tfFoodPos->GetLocalPosition();
  // The launcher comes back at an x no further than detalX from 0.
  EXPECT_LE(std::abs(moved.x), game_->detalX);
  EXPECT_FLOAT_EQ(moved.y, launcherAt.y);
  EXPECT_FLOAT_EQ(moved.z, launcherAt.z);
}

TEST_F(ReviewTest, AThrowFliesWhereTheModelSaysAlongItsAim) {
  // High enough on the way down to meet nothing but air.
  const float plane = 2.0f;
  // The last swipe lies beyond the limit, so its throw must fly along -60 degrees.
  for (float degrees : {0.0f, 40.0f, -75.0f}) {
    SCOPED_TRACE(degrees);
    ASSERT_NE(LoadReady("Review_1"), nullptr);
    engine::Ref<engine::Rigidbody> body = game_->objShoot;
    const engine::Vector3 start = body->GetTransform()->GetPosition();
    Swipe(PRESS, degrees, 1.0f);
    // The release point is far from the swipe's end on purpose: the aim comes from the last drag,
    // not from where the finger lifts.
    Release({0, 0});
    ReviewGame::ThrowModel model;
    engine::Vector3 predicted;
    const float aim = std::clamp(degrees, -Game::MAX_ANGLE, Game::MAX_ANGLE);
    // The model is given the same start, clamped aim and mass as the real throw, and returns where
    // the falling item passes the plane's height.
    ASSERT_TRUE(model.Crossing(start, aim, body->mass, plane, predicted));
    engine::Vector3 previous = start, crossed{0, 0, 0};
    bool rising = true, found = false;
    // At most 200 frames, or 4 s, are flown, and the loop also ends if the body is destroyed.
    for (int step = 0; step < 200 && !found && body; ++step) {
      world_->Step(DT);
      const engine::Vector3 now = body->GetTransform()->GetPosition();
      if (now.y < previous.y) rising = false;
      // Only a crossing on the way down counts, since a rising item may pass the same height
      // first.
      if (!rising && previous.y >= plane && now.y < plane) {
        // The item passes the plane between two frames, so the point is interpolated: from 2.1 to
        // 1.9 the share is 0.1 / 0.2, halfway along the step.
        crossed = previous + (now - previous) * ((previous.y - plane) / (previous.y - now.y));
        found = true;
      }
      previous = now;
    }
    ASSERT_TRUE(found);
    EXPECT_NEAR(crossed.x, predicted.x, 0.03f);
    EXPECT_NEAR(crossed.z, predicted.z, 0.03f);
    // With x as the first argument, 0 degrees is straight along z and right is positive, the same
    // measure as the aim.
    const float heading = std::atan2(crossed.x - start.x, crossed.z - start.z) * 180.0f / 3.14159265f;
    EXPECT_NEAR(heading, aim, 0.2f);
  }
}

}  // namespace
}  // namespace reviewtest
