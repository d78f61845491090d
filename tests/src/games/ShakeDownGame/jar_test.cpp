// The jar: how drags tilt it, how it swings back upright, and when it
// listens at all.

#include "tests/src/games/ShakeDownGame/shake_fixture.h"

namespace shaketest {
namespace {

using engine::Vector3;

struct TiltCase {
  const char* name;
  float rotateSpeed, maxSpeed;
  Vector3 move;          // the hit's motion of one drag event
  Vector3 moveOffset;    // the tilt step it makes
};

// The move is normalised, so its length drops out and each event is worth a tenth of rotateSpeed
// in degrees: 0.5 at speed 5. A move of {0, 4, 3} has length 5, so its z share is 3/5 and the tilt
// about x is 0.5 * 0.6 = 0.3. At speed 300 a diagonal asks for about 21 degrees per axis, which a
// MaxSpeed of 4 cuts to 4.
TEST_F(ShakeTest, EachDragEventTiltsByADirectionNotByADistance) {
  const TiltCase cases[] = {
      {"along z, about x", 5, 10, {0, 0, 3}, {0.5f, 0, 0}},
      {"along x, about z; a tiny move counts in full", 5, 10, {0.001f, 0, 0}, {0, 0, 0.5f}},
      {"diagonal splits the step", 5, 10, {-2, 0, 2}, {0.5f / std::sqrt(2.0f), 0, -0.5f / std::sqrt(2.0f)}},
      {"height plays in the direction", 5, 10, {0, 4, 3}, {0.3f, 0, 0}},
      {"no move, no tilt", 5, 10, {0.000001f, 0, 0}, {0, 0, 0}},
      {"x capped at MaxSpeed", 300, 10, {0, 0, 1}, {10, 0, 0}},
      {"z capped at -MaxSpeed", 300, 10, {-1, 0, 0}, {0, 0, -10}},
      {"x floor is -10 whatever MaxSpeed", 300, 4, {0, 0, -1}, {-10, 0, 0}},
      {"a small MaxSpeed caps the rest", 300, 4, {1, 0, 1}, {4, 0, 4}},
  };
  for (const TiltCase& c : cases) {
    SCOPED_TRACE(c.name);
    NewWorld();
    Make();
    jar_->rotateSpeed = c.rotateSpeed;
    jar_->MaxSpeed = c.maxSpeed;
    game_->BeginGame(false);
    // Away from the origin, so a drag measured from zero instead of from the press would give a
    // different direction.
    const Vector3 start{1, 5, -2};
    Press(start);
    Step();
    EXPECT_LT(AngleBetween(JarRotation(), engine::Quaternion(1, 0, 0, 0)), 1e-3f) << "a press does not tilt";
    DragTo(start + c.move);
    EXPECT_NEAR(jar_->moveOffset.x, c.moveOffset.x, 1e-4f);
    EXPECT_NEAR(jar_->moveOffset.z, c.moveOffset.z, 1e-4f);
    EXPECT_EQ(jar_->moveOffset.y, 0.0f);
    // Each event becomes the start of the next one, so moves are measured from hit to hit and not
    // from the press.
    EXPECT_EQ(jar_->startPosition, start + c.move);
    // OnDrag has already set moveOffset, but the body takes the rotation only in a step.
    Step();
    const engine::Quaternion want = engine::math::Euler(c.moveOffset.x, 0, c.moveOffset.z);
    EXPECT_LT(AngleBetween(JarRotation(), want), 0.02f) << "the physics step turned the body";
  }
}

TEST_F(ShakeTest, TiltsAddUpInTheJarsOwnFrame) {
  Make();
  game_->BeginGame(false);
  Press({0, 5, 0});
  // Two events in one frame: the second builds on the first, not yet carried out.
  for (int i = 1; i <= 40; ++i) {
    // Both events move forward along z, so each adds half a degree: 40 frames of two events give
    // 40 degrees. If the second event started from the body's current rotation, half of them would
    // be lost and the jar would end at 20.
    DragTo({0, 5, 0.1f * static_cast<float>(i)});
    DragTo({0, 5, 0.1f * static_cast<float>(i) + 0.05f});
    Step();
  }
  EXPECT_NEAR(jar_->TiltDegrees(), 40.0f, 0.05f);
  // Now sideways: about the jar's own z, tipped as it is.
  for (int i = 1; i <= 20; ++i) {
    // z stays at 4.05, where the last loop ended, so these moves run purely along x. Twenty events
    // of half a degree make 10 degrees about z.
    DragTo({0.1f * static_cast<float>(i), 5, 4.05f});
    Step();
  }
  // The later tilt stands on the right of the product, which applies it in the jar's own tipped
  // frame. Swapping the factors would turn it about the world's z instead.
  const engine::Quaternion want = engine::math::Euler(40, 0, 0) * engine::math::Euler(0, 0, 10);
  EXPECT_LT(AngleBetween(JarRotation(), want), 0.05f);
}

struct ReturnCase {
  const char* name;
  Vector3 tilt;        // Euler degrees the jar is released at
  double after;        // seconds after the release
  float leftDegrees;   // its tilt from upright then
};

// The angle left is the start minus 50 degrees per second, separately for each axis and stopping
// at zero. From {10, 0, 30}, 0.2 s take off 10 degrees: x is upright and z has 20 left.
TEST_F(ShakeTest, AReleasedJarSwingsBackAtFiftyDegreesASecond) {
  const ReturnCase cases[] = {
      {"30 about x: upright in 0.6 s", {30, 0, 0}, 0.6, 0},
      {"30 about x: 5 left at 0.5 s", {30, 0, 0}, 0.5, 5},
      {"-20 about z, the shorter way", {0, 0, -20}, 0.2, 10},
      {"340 about z is -20", {0, 0, 340}, 0.4, 0},
      {"each axis on its own", {10, 0, 30}, 0.2, 20},
  };
  for (const ReturnCase& c : cases) {
    SCOPED_TRACE(c.name);
    NewWorld();
    Make();
    jar_->GetTransform()->SetRotation(engine::math::Euler(c.tilt));
    game_->BeginGame(false);
    // The jar stays as it is until a first press has started the game, so a release alone would
    // not send it back.
    Press({0, 5, 0});
    Step();
    Release();
    Run(c.after);  // its tilt is the one the last frame turns it to
    EXPECT_NEAR(jar_->TiltDegrees(), c.leftDegrees, 0.05f);
    EXPECT_FALSE(jar_->isDragging);
    EXPECT_EQ(jar_->startPosition, Vector3(0, 0, 0));
  }
}

TEST_F(ShakeTest, TheJarHoldsItsTiltWhileHeldAndReturnsWhenADragLeavesTheSurface) {
  Make();
  jar_->GetTransform()->SetRotation(engine::math::Euler(30, 0, 0));
  game_->BeginGame(false);
  Press({0, 5, 0});
  // Let go, the jar would have been upright after 0.6 s, so a full second shows that it is really
  // being held.
  Run(1.0);
  EXPECT_NEAR(jar_->TiltDegrees(), 30.0f, 0.01f) << "a finger held still holds the jar";
  // A drag event without a hit object has the effect of a release, though no pointer-up arrives.
  DragTo({0, 5, 1}, /*hits=*/false);
  EXPECT_FALSE(jar_->isDragging);
  Run(0.7);
  EXPECT_NEAR(jar_->TiltDegrees(), 0.0f, 0.01f) << "a drag off the surface lets the jar go";
  // No new press is needed here, since the game has already started.
  DragTo({0, 5, 2});
  EXPECT_TRUE(jar_->isDragging) << "back on the surface, the drag goes on";
}

TEST_F(ShakeTest, NothingTiltsUntilTheFirstPress) {
  Make();
  jar_->GetTransform()->SetRotation(engine::math::Euler(0, 0, 30));
  game_->BeginGame(false);
  for (int i = 1; i <= 10; ++i) {
    DragTo({0, 5, 0.2f * static_cast<float>(i)});
    Step();
  }
  Release();
  // A released jar would swing back 25 degrees in this time, so an unchanged 30 shows that the
  // return waits for the first press too.
  Run(0.5);
  EXPECT_FALSE(game_->HasStarted()) << "drags and releases do not start the game";
  EXPECT_NEAR(jar_->TiltDegrees(), 30.0f, 0.01f) << "nor move the jar, not even upright";

  Press({0, 5, 0});
  EXPECT_TRUE(game_->HasStarted());
  DragTo({0, 5, 1});
  Step();
  EXPECT_NEAR(jar_->moveOffset.x, 0.5f, 1e-5f);
}

TEST_F(ShakeTest, StartPlayingLetsDragsTiltWithoutAPress) {
  Make();
  game_->BeginGame(false);
  // Marks the game as started just as a press would, but leaves no press position behind.
  game_->StartPlaying();
  DragTo({0, 0, 1});  // from startPosition, zero before any press
  Step();
  EXPECT_NEAR(jar_->TiltDegrees(), 0.5f, 0.01f);
  game_->BeginGame(true);
  EXPECT_FALSE(game_->HasStarted()) << "a retry starts over";
}

TEST_F(ShakeTest, OnlyTheFirstTouchAndTheMouseTiltAJarInARunningGame) {
  struct Case {
    const char* name;
    int pointerId;
    bool begin;
    bool tilts;
  } cases[] = {
      {"first touch", 0, true, true},
      {"left mouse button", engine::PointerId::MOUSE_LEFT, true, true},
      {"second touch", 1, true, false},
      {"not registered with a game", 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewWorld();
    Make();
    // In the last case the game is never begun, so the jar has no running game to listen for and
    // must ignore even the first touch.
    if (c.begin) game_->BeginGame(false);
    Press({0, 5, 0}, c.pointerId);
    DragTo({1, 5, 0}, true, c.pointerId);
    Step();
    EXPECT_EQ(game_->HasStarted(), c.tilts);
    // One accepted event tilts by half a degree, so 0.4 separates a single step from none.
    EXPECT_EQ(jar_->TiltDegrees() > 0.4f, c.tilts);
  }
}

}  // namespace
}  // namespace shaketest
