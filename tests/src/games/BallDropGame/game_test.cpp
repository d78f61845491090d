// The rules of the ball-drop game on the first shipped level: spawning,
// steering and dropping the held ball, fusion and score, the win sequence,
// the level's gravity and the hand hint.

#include <cmath>
#include <map>
#include <set>

#include "tests/src/games/BallDropGame/level_fixture.h"

namespace balldroptest {
namespace {

using BallDropGame::BallItem;
using BallDropGame::Game;

// Local y of the floor's top in BallDrop_1 (world -5.5, balls node at 3).
constexpr float FLOOR_Y = -8.5f;

// The scale is the diameter: level 0 has radius 0.4, level 1 has 0.5 and level 4 has 0.8.
float Radius(int level) { return 0.5f * (0.8f + 0.2f * static_cast<float>(level)); }

// Starts each test with a running game and offers two ways in: balls placed straight into the jar,
// and pointer events handed directly to the game's handlers.
class BallDropRules : public BallDropLevel {
 protected:
  // A fatal failure here skips the test body, so the tests can use `game_`, `surface` and
  // `recorder` without checking them.
  void SetUp() override {
    ASSERT_TRUE(Begin());
    surface = engine::FindGameObject("Drag Surface");
    ASSERT_NE(surface, nullptr);
    recorder = engine::GameObject::Create("Recorder")->AddComponent<ScoreRecorder>();
    game_->ScoreEvent->RegisterListener(recorder);
  }

  // A ball of `level` at a local position, in the game and falling.
  BallItem* MakeBall(int level, engine::Vector3 local) {
    // Created under the same node as the game's own balls, so local positions share the frame in
    // which `FLOOR_Y` is given.
    engine::GameObject* o = engine::Instantiate(game_->ballTemplate.Get(), game_->tfBallPosition.Get());
    o->GetTransform()->SetLocalPosition(local);
    auto* ball = o->GetComponent<BallItem>();
    // The level sets the size and so comes before the drop, when the ball gets its body and starts
    // to collide.
    ball->OnSetupBallID(level, nullptr);
    game_->AddObject(ball);
    ball->OnDrop();
    return ball;
  }
  // Two balls of `level` side by side on the floor, overlapping a little.
  void MakeTouchingPair(int level, float centerX = 0.0f) {
    // The centres lie 2r - 0.02 apart and 0.01 above resting height, so the two balls touch from
    // the first physics step.
    const float r = Radius(level), y = FLOOR_Y + r + 0.01f;
    MakeBall(level, {centerX - r + 0.01f, y, 0});
    MakeBall(level, {centerX + r - 0.01f, y, 0});
  }

  // Free balls (held one excluded) by level.
  std::map<int, int> FreeByLevel() {
    // Levels without a ball get no entry, so `count` gives 0 for them. Deleted balls may still be
    // found in the scene and are left out.
    std::map<int, int> count;
    for (BallItem* b : Balls())
      if (!b->IsHeld() && !b->IsDeleted()) ++count[b->GetBallID()];
    return count;
  }
  // Free balls of a level with their local positions.
  std::vector<BallItem*> FreeOfLevel(int level) {
    std::vector<BallItem*> out;
    for (BallItem* b : Balls())
      if (!b->IsHeld() && !b->IsDeleted() && b->GetBallID() == level) out.push_back(b);
    return out;
  }

  // Event data as the surface sees it: pressed at `pressX`, now over the
  // surface at `x` (or over nothing).
  engine::PointerEventData Pointer(int id, float x, bool onSurface = true, float pressX = 0.0f) {
    // The press hit is always filled in. Off the surface the current hit keeps its default, with
    // no object, which is how the game sees a pointer over nothing.
    engine::PointerEventData data;
    data.pointerId = id;
    data.pointerPressRaycast.gameObject = surface;
    data.pointerPressRaycast.worldPosition = {pressX, 0, -4};
    if (onSurface) {
      data.pointerCurrentRaycast.gameObject = surface;
      data.pointerCurrentRaycast.worldPosition = {x, 0, -4};
    }
    return data;
  }
  void Press(float x, int id = 0) {
    auto data = Pointer(id, x, true, x);
    game_->OnPointerDown(&data);
  }
  void DragTo(float x, int id = 0, bool onSurface = true) {
    // The event says it was pressed at x 0, wherever `Press` really was. Results such as a drag
    // from 1.0 to 1.4 giving a travel of 0.4 therefore show that the game keeps its own anchor.
    auto data = Pointer(id, x, onSurface);
    game_->OnDrag(&data);
  }
  void Release(int id = 0) {
    auto data = Pointer(id, 0);
    game_->OnPointerUp(&data);
  }
  // The held ball's x; NaN once nothing is held.
  float HeldX() const {
    // NaN fails the equality, nearness and range checks alike, so a ball lost by mistake cannot
    // pass for one at x 0.
    engine::GameObject* held = game_->GetDragObject();
    return held ? held->GetTransform()->GetLocalPosition().x : std::nanf("");
  }

  engine::GameObject* surface = nullptr;
  ScoreRecorder* recorder = nullptr;
};

// ---- spawning -------------------------------------------------------------------

TEST_F(BallDropLevel, SpawnsAHeldBallHalfASecondAfterBeginAndLetsItDropATenthLater) {
  std::set<int> levels;
  // One load shows one random ball, so several seeds are needed to see all the levels. They are
  // fixed, which makes the outcome repeatable.
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    ASSERT_TRUE(Load("BallDrop_1", seed));
    game_->BeginGame(false);
    // 0.48 s and then 0.52 s enclose the half second before the ball appears.
    Run(0.48);
    ASSERT_EQ(game_->GetDragObject(), nullptr) << "seed " << seed;
    Run(0.04);
    BallItem* held = game_->GetCurrentBall();
    ASSERT_NE(held, nullptr) << "seed " << seed;
    const engine::Vector3 p = held->GetTransform()->GetLocalPosition();
    EXPECT_LE(std::abs(p.x), Game::DRAG_LIMIT);
    EXPECT_EQ(p.y, 0.0f);
    EXPECT_EQ(held->GetComponent<engine::Rigidbody>(), nullptr) << "a held ball hangs without a body";
    EXPECT_EQ(held->GetGameObject()->GetLayer(), held->waitLayer);
    // The ball hangs but may not be dropped yet. That comes 0.1 s after it appears, at 0.6 s, and
    // the next run ends at 0.62 s.
    EXPECT_FALSE(game_->IsReadyAdd());
    levels.insert(held->GetBallID());
    Run(0.1);
    EXPECT_TRUE(game_->IsReadyAdd());
  }
  EXPECT_EQ(levels, (std::set<int>{0, 1, 2})) << "spawned levels are 0 to MaxID - 1";
}

// ---- steering and dropping --------------------------------------------------------

TEST_F(BallDropRules, DragMovesTheHeldBallTwoAndAHalfTimesThePointerWithinTheJar) {
  struct Case {
    float start, pointerMove, expected;
  };
  // The travel counts 2.5 times: 0.4 moves the ball by 1.0, and -0.8 takes it from 1.0 to -1.0.
  // From 2.5 a move of 1.0 would reach 3.5 and is held at 3.0.
  for (const Case& c : {Case{0.0f, 0.4f, 1.0f}, Case{1.0f, -0.8f, -1.0f}, Case{2.5f, 0.4f, 3.0f},
                        Case{0.0f, 25.0f, 3.0f}, Case{-2.0f, -25.0f, -3.0f}}) {
    game_->GetDragObject()->GetTransform()->SetLocalPosition({c.start, 0, 0});
    Press(1.0f);
    // Two half moves must add up to the same place as one whole move.
    DragTo(1.0f + c.pointerMove * 0.5f);
    DragTo(1.0f + c.pointerMove);
    EXPECT_NEAR(HeldX(), c.expected, 1e-5) << "from " << c.start << " by " << c.pointerMove;
    EXPECT_EQ(game_->GetDragObject()->GetTransform()->GetLocalPosition().y, 0.0f);
  }
  // However far and wherever the pointer goes, the ball stays in range.
  Press(0.0f);
  for (float x : {40.0f, -80.0f, 7.0f, 300.0f}) {
    DragTo(x);
    EXPECT_LE(std::abs(HeldX()), Game::DRAG_LIMIT);
  }
}

TEST_F(BallDropRules, DragThatLeavesTheSurfaceReanchorsWithoutAJump) {
  game_->GetDragObject()->GetTransform()->SetLocalPosition({0, 0, 0});
  Press(0.0f);
  DragTo(0.2f);
  EXPECT_NEAR(HeldX(), 0.5f, 1e-5);
  DragTo(0.6f, 0, false);  // off the surface: no hit
  // Leaving the surface ends the drag but not the hold on the ball, which stays where it was.
  EXPECT_FALSE(game_->IsDragging());
  EXPECT_NEAR(HeldX(), 0.5f, 1e-5);
  // If the old anchor at 0.2 still counted, this travel of 0.8 would throw the ball 2.0 further.
  DragTo(1.0f);  // back on, far away: only re-anchors
  EXPECT_NEAR(HeldX(), 0.5f, 1e-5);
  EXPECT_TRUE(game_->IsDragging());
  DragTo(1.2f);
  // 0.5 plus 2.5 times the 0.2 travelled since the new anchor.
  EXPECT_NEAR(HeldX(), 1.0f, 1e-5) << "moves by the travel after coming back only";
}

TEST_F(BallDropRules, OnlyTheFirstTouchAndMouseButtonsSteerAndDrop) {
  // A whole press, drag and release by these pointers must leave the ball hanging in place.
  for (int id : {1, 2}) {
    ASSERT_NE(game_->GetDragObject(), nullptr);
    game_->GetDragObject()->GetTransform()->SetLocalPosition({0, 0, 0});
    Press(0.0f, id);
    DragTo(1.0f, id);
    Release(id);
    EXPECT_EQ(HeldX(), 0.0f) << "pointer " << id;
    EXPECT_NE(game_->GetCurrentBall(), nullptr) << "pointer " << id;
  }
  for (int id : {engine::PointerId::MOUSE_LEFT, 0}) {
    // The previous pointer has dropped its ball, so this waits for the next one to hang and be
    // ready. On the first pass it also waits out the tenth of a second after spawning.
    ASSERT_TRUE(RunUntil([&] { return game_->IsReadyAdd() && game_->GetCurrentBall(); }, 1.0));
    BallItem* held = game_->GetCurrentBall();
    held->GetTransform()->SetLocalPosition({0, 0, 0});
    Press(0.0f, id);
    DragTo(0.4f, id);
    EXPECT_NEAR(HeldX(), 1.0f, 1e-5) << "pointer " << id;
    Release(id);
    EXPECT_EQ(game_->GetCurrentBall(), nullptr) << "pointer " << id;
    // Gaining a body is what tells a dropped ball from one that was merely let go of by the game.
    EXPECT_NE(held->GetComponent<engine::Rigidbody>(), nullptr) << "pointer " << id;
  }
}

TEST_F(BallDropRules, SecondTouchThroughTheInputNeitherMovesNorDropsTheBall) {
  BallItem* held = game_->GetCurrentBall();
  held->GetTransform()->SetLocalPosition({0, 0, 0});
  // Takes the ball's place on the screen, so the injected touches go through the real hit test
  // instead of the handlers used above.
  const engine::Vector2 onBall = Screen(held->GetTransform()->GetPosition());
  Input().InjectPointerDown(0, onBall);
  Run(0.04);
  Input().InjectPointerDown(1, onBall + engine::Vector2(0, -200));
  Run(0.04);
  for (int i = 1; i <= 5; ++i) {
    Input().InjectPointerMove(1, onBall + engine::Vector2(40.0f * i, -200));
    Run(0.02);
  }
  Input().InjectPointerUp(1, onBall + engine::Vector2(200, -200));
  Run(0.04);
  EXPECT_EQ(HeldX(), 0.0f);
  // Compared with the same ball and not just with null, so a drop followed by a new spawn would be
  // noticed.
  EXPECT_EQ(game_->GetCurrentBall(), held);

  // The first touch still steers and drops.
  Input().InjectPointerMove(0, onBall + engine::Vector2(60, 0));
  Run(0.02);
  // A loose bound, as the way from pixels to world units depends on the camera and the screen.
  EXPECT_GT(HeldX(), 0.5f);
  Input().InjectPointerUp(0, onBall + engine::Vector2(60, 0));
  Run(0.02);
  EXPECT_EQ(game_->GetCurrentBall(), nullptr);
  EXPECT_NE(held->GetComponent<engine::Rigidbody>(), nullptr);
}

TEST_F(BallDropLevel, ReleaseDuringTheSpawnCycleAfterADropDropsNothing) {
  struct Case {
    double after;
    bool drops;
  };
  // The next ball appears 0.5 s after the drop and is ready 0.1 s later. So 0.1 and 0.3 find no
  // ball, 0.56 finds one that is not ready, and 0.64 finds one that drops.
  for (const Case& c : {Case{0.1, false}, Case{0.3, false}, Case{0.56, false}, Case{0.64, true}}) {
    ASSERT_TRUE(Begin());
    engine::PointerEventData up;
    up.pointerId = 0;
    // A release drops the ball even without a press before it.
    game_->OnPointerUp(&up);
    ASSERT_EQ(game_->GetCurrentBall(), nullptr);
    Run(c.after);
    BallItem* next = game_->GetCurrentBall();
    game_->OnPointerUp(&up);
    if (c.drops) {
      ASSERT_NE(next, nullptr);
      EXPECT_EQ(game_->GetCurrentBall(), nullptr) << c.after;
      EXPECT_NE(next->GetComponent<engine::Rigidbody>(), nullptr) << c.after;
    } else {
      EXPECT_EQ(game_->GetCurrentBall(), next) << c.after;
      if (next) {
        EXPECT_EQ(next->GetComponent<engine::Rigidbody>(), nullptr) << c.after;
      }
    }
    // Long enough for another spawn cycle, so a second ball started by an ignored release would
    // show up in the count.
    Run(1.0);
    int held = 0;
    for (BallItem* b : Balls()) held += b->IsHeld() ? 1 : 0;
    EXPECT_EQ(held, 1) << c.after << ": one ball hangs, none was queued twice";
  }
}

// ---- fusion and score --------------------------------------------------------------

TEST_F(BallDropLevel, SameLevelBallsFuseOneLevelUpAtTheirMidpointAndScore) {
  struct Case {
    int level;
    std::vector<int> raised;  // the new level, then 2 x level + 1
    int maxID;
  };
  // Level 2 raises 3 and then 5, so the score is 8. `maxID` starts at 3 and grows only when a
  // fusion makes a higher level, as two balls of level 3 do.
  for (const Case& c : {Case{0, {1, 1}, 3}, Case{2, {3, 5}, 3}, Case{3, {4, 7}, 4}}) {
    ASSERT_TRUE(Begin());
    ScoreRecorder* recorder = engine::GameObject::Create("Recorder")->AddComponent<ScoreRecorder>();
    game_->ScoreEvent->RegisterListener(recorder);
    int heavy = 0;
    HapticFeedback::SetObserver([&](UIFeedbackType t) { heavy += t == UIFeedbackType::ImpactHeavy ? 1 : 0; });
    // Counts the hanging and pre-placed balls too; two more are added below and one of them is
    // lost to the fusion.
    const auto before = engine::FindObjectsOfType<BallItem>().size();
    const float r = Radius(c.level), y = FLOOR_Y + r + 0.01f;
    // Both balls are set up inside this loop, without a physics step between them, and overlap by
    // 0.02 around x 0.
    for (float side : {-1.0f, 1.0f}) {
      engine::GameObject* o = engine::Instantiate(game_->ballTemplate.Get(), game_->tfBallPosition.Get());
      o->GetTransform()->SetLocalPosition({side * (r - 0.01f), y, 0});
      BallItem* ball = o->GetComponent<BallItem>();
      ball->OnSetupBallID(c.level, nullptr);
      game_->AddObject(ball);
      ball->OnDrop();
    }
    Run(0.3);
    EXPECT_EQ(recorder->values, c.raised) << "level " << c.level;
    EXPECT_EQ(game_->GetScore(), c.raised[0] + c.raised[1]) << "the game listens to its own channel";
    EXPECT_EQ(game_->GetMaxID(), c.maxID);
    EXPECT_EQ(engine::FindObjectsOfType<BallItem>().size(), before + 1) << "two became one";
    BallItem* fused = nullptr;
    // The level has balls of its own at the sides, so the search is limited to the middle, where
    // the pair met.
    for (BallItem* b : engine::FindObjectsOfType<BallItem>())
      if (b->GetBallID() == c.level + 1 && std::abs(b->GetTransform()->GetLocalPosition().x) < 1.0f) fused = b;
    ASSERT_NE(fused, nullptr) << "level " << c.level;
    EXPECT_NEAR(fused->GetTransform()->GetLocalPosition().x, 0.0f, 0.05f) << "at the midpoint";
    EXPECT_FLOAT_EQ(fused->GetTransform()->GetLocalScale().x, 0.8f + 0.2f * static_cast<float>(c.level + 1));
    EXPECT_EQ(fused->render->GetSharedMaterial(), fused->listMat[static_cast<size_t>(c.level + 1)].Get());
    EXPECT_NE(fused->GetComponent<engine::Rigidbody>(), nullptr) << "falls again";
    EXPECT_FALSE(fused->onMerge);
    EXPECT_EQ(heavy, 1);
    engine::GameObject* label = engine::FindGameObject("Plus(Clone)");
    ASSERT_NE(label, nullptr);
    // The label shows the second value raised, for example +5 for level 2, not the sum of both.
    EXPECT_EQ(label->GetComponent<BallDropGame::PlusItem>()->lNumber->text, "+" + std::to_string(c.raised[1]));
    EXPECT_NE(engine::FindGameObject("Fusion Burst(Clone)"), nullptr);
    // Brings the time to 2.3 s, past the life of both effects, which started within the first 0.3
    // s.
    Run(2.0);
    EXPECT_EQ(engine::FindGameObject("Plus(Clone)"), nullptr) << "the label lasts a second";
    EXPECT_EQ(engine::FindGameObject("Fusion Burst(Clone)"), nullptr) << "the burst lasts two";
  }
}

TEST_F(BallDropRules, FusionPlaysTheSpringSound) {
  MakeTouchingPair(0);
  Run(0.1);
  bool played = false;
  ASSERT_NE(SoundSystem::Instance(), nullptr);
  // Both the pool and single players in it may be missing. A player counts if it holds the clip,
  // whether or not it is still sounding.
  if (const auto& pool = SoundSystem::Instance()->SfxPool())
    for (const auto& player : *pool)
      if (player && player->clip && player->clip->GetPath() == "sounds/SFX_SPRING_BOUNCE") played = true;
  EXPECT_TRUE(played);
}

TEST_F(BallDropRules, TwoTopLevelBallsBothDisappearAndScoreTwentyFive) {
  // There is no level above this one, so the pair must vanish without a successor and raise one
  // value instead of two.
  const int top = game_->LevelCount() - 1;
  MakeTouchingPair(top);
  Run(0.3);
  EXPECT_EQ(recorder->values, std::vector<int>{Game::TOP_FUSION_POINTS});
  EXPECT_EQ(game_->GetScore(), Game::TOP_FUSION_POINTS);
  // A missing entry reads as 0 here, which covers both balls being gone.
  EXPECT_EQ(FreeByLevel()[top], 0);
  EXPECT_EQ(FreeByLevel().count(top + 1), 0u);
  EXPECT_NE(engine::FindGameObject("Fusion Burst(Clone)"), nullptr);
  EXPECT_EQ(game_->GetMaxID(), 3) << "nothing new was made";
}

TEST_F(BallDropRules, BallsOfDifferentLevelsTouchWithALightPulseButStay) {
  std::vector<UIFeedbackType> pulses;
  HapticFeedback::SetObserver([&](UIFeedbackType t) { pulses.push_back(t); });
  const float y = FLOOR_Y + Radius(1) + 0.01f;
  // The centres are 0.88 apart across and 0.1 in height, about 0.886 in all, which is less than
  // the radii together, 0.9. So the two touch at once.
  MakeBall(0, {-Radius(0) + 0.01f, FLOOR_Y + Radius(0) + 0.01f, 0});
  MakeBall(1, {Radius(1) - 0.01f, y, 0});
  Run(0.5);
  EXPECT_TRUE(recorder->values.empty());
  EXPECT_EQ(FreeOfLevel(0).size(), 1u);
  EXPECT_EQ(FreeOfLevel(1).size(), 2u) << "with the pre-placed one";
  // Without a pulse the loop below would pass without checking anything.
  ASSERT_FALSE(pulses.empty());
  for (UIFeedbackType t : pulses) EXPECT_EQ(t, UIFeedbackType::ImpactLight);
}

TEST_F(BallDropRules, ThreeBallsTouchingInOneStepMakeOneFusion) {
  const float r = Radius(1), y = FLOOR_Y + r + 0.01f;
  // At radius 0.5 the centres are -0.98, 0 and 0.98, so the middle ball touches both others in the
  // same step and could be claimed twice.
  for (float x : {-2 * r + 0.02f, 0.0f, 2 * r - 0.02f}) MakeBall(1, {x, y, 0});
  Run(0.3);
  EXPECT_EQ(recorder->values, (std::vector<int>{2, 3})) << "one fusion, not one ball absorbed twice";
  EXPECT_EQ(FreeOfLevel(2).size(), 2u) << "the fused one and the pre-placed one";
}

// ---- win ---------------------------------------------------------------------------

TEST_F(BallDropRules, ReachingTheTargetLowersTheCameraOpensTheJarAndWins) {
  engine::Transform* rig = game_->objCamera->GetTransform();
  // One point short first, to show that the win comes exactly on reaching the target.
  game_->OnScore(game_->CompleteScore - 1);
  EXPECT_FALSE(game_->IsWin());
  game_->OnScore(1);
  EXPECT_TRUE(game_->IsWin());
  // Winning and ending are two states: `IsWin` turns true at once, `HasEnd` only after the
  // sequence below.
  EXPECT_FALSE(game_->HasEnd());

  // Input no longer counts, nor does more score.
  const float x = HeldX();
  Press(0.0f);
  DragTo(1.0f);
  Release();
  EXPECT_EQ(HeldX(), x);
  EXPECT_NE(game_->GetCurrentBall(), nullptr);
  game_->OnScore(5);
  // Points that arrive after the win are dropped, so the score stays at the target.
  EXPECT_EQ(game_->GetScore(), game_->CompleteScore);

  // Counted from the win, the checks fall at 0.5 s for the camera, 0.94 and 1.04 s around the
  // opening of the jar, and 1.94 and 2.04 s around the end.
  Run(0.5);
  EXPECT_NEAR(rig->GetLocalPosition().y, Game::WIN_CAMERA_Y, 1e-4);
  Run(0.44);
  EXPECT_TRUE(game_->objWall->IsActiveSelf());
  Run(0.1);
  EXPECT_FALSE(game_->objWall->IsActiveSelf()) << "the jar opens after a second";
  Run(0.9);
  EXPECT_FALSE(game_->HasEnd());
  EXPECT_FALSE(game_->objConfesti->IsActiveSelf());
  Run(0.1);
  EXPECT_TRUE(game_->HasWon()) << "a second later the level is won";
  EXPECT_TRUE(game_->objConfesti->IsActiveSelf());
}

TEST_F(BallDropRules, WithoutCameraRigOrWallTheWinComesAfterOneSecond) {
  // Taking away the wall alone is enough to skip the whole sequence: the camera rig stays at 0 as
  // well, and one second is left of the two.
  game_->objWall = nullptr;
  game_->OnScore(game_->CompleteScore);
  Run(0.96);
  EXPECT_FALSE(game_->HasEnd());
  Run(0.06);
  EXPECT_TRUE(game_->HasWon());
  EXPECT_EQ(game_->objCamera->GetTransform()->GetLocalPosition().y, 0.0f);
}

// ---- level settings and the hint ----------------------------------------------------

TEST_F(BallDropLevel, GravityAndWaitingLayerHoldOnlyBetweenBeginAndEnd) {
  ASSERT_TRUE(Load("BallDrop_1"));
  const engine::Vector3 before = engine::Physics::GetGravity();
  // Set before the game begins, because beginning is when the level's gravity takes effect.
  game_->newPhysics = {0, -4, 0};
  const int wait = 12, drop = 10;
  // Makes sure the pairs are not ignored to start with; otherwise the checks below would prove
  // nothing.
  ASSERT_FALSE(engine::Physics::GetIgnoreLayerCollision(wait, drop));
  game_->BeginGame(false);
  Run(0.6);
  EXPECT_EQ(engine::Physics::GetGravity(), engine::Vector3(0, -4, 0));
  // A waiting ball collides with none of these layers, its own included, so it does not disturb
  // the balls below it.
  for (int layer : {0, drop, 11, wait}) EXPECT_TRUE(engine::Physics::GetIgnoreLayerCollision(wait, layer)) << layer;
  game_->EndGame(false);
  // Gravity and the layer table are global to the physics, so whatever is left set would carry
  // over into the next game.
  EXPECT_EQ(engine::Physics::GetGravity(), before);
  for (int layer : {0, drop, 11, wait}) EXPECT_FALSE(engine::Physics::GetIgnoreLayerCollision(wait, layer)) << layer;
}

TEST_F(BallDropRules, HandHintHidesOnPressAndShowsThreeSecondsAfterRelease) {
  engine::Animator* hint = game_->_animTutorial.Get();
  Run(0.04);
  EXPECT_TRUE(hint->IsInState("Swipe")) << "shown until the first press";
  Press(0.0f);
  Run(0.04);
  EXPECT_TRUE(hint->IsInState("Hidden"));
  Release();
  EXPECT_TRUE(game_->HasPendingTutorial());
  // 2.9 s and then 3.1 s enclose the delay of three seconds.
  Run(2.9);
  EXPECT_TRUE(hint->IsInState("Hidden"));
  Run(0.2);
  EXPECT_TRUE(hint->IsInState("Swipe"));

  // A second release without a press waits for nothing more: shown once.
  hint->SetTrigger("hide");
  Release();
  // Waits past the full delay, so a hint that had been scheduled again would be visible by now.
  Run(3.1);
  EXPECT_TRUE(hint->IsInState("Hidden"));

  // A press before the delay cancels the hint; the next release starts a new wait.
  Press(0.0f);
  EXPECT_FALSE(game_->HasPendingTutorial());
  Release();
  Run(1.0);
  Press(0.0f);
  // Ends 3.5 s after the release, when the cancelled wait would already have shown the hint.
  Run(2.5);
  EXPECT_TRUE(hint->IsInState("Hidden")) << "the first wait was stopped";
  Release();
  Run(3.1);
  EXPECT_TRUE(hint->IsInState("Swipe"));
}

// ---- items ---------------------------------------------------------------------------

TEST_F(BallDropRules, BallLevelSetsSizeAndOwnMaterial) {
  BallItem* ball = game_->GetCurrentBall();
  // The scale follows 0.8 + 0.2 x level, so level 5 gives 1.8.
  for (auto [level, scale] : {std::pair{0, 0.8f}, {1, 1.0f}, {5, 1.8f}}) {
    ball->OnSetupBallID(level, game_->_listColor[0].Get());  // the passed material is not used
    EXPECT_EQ(ball->GetBallID(), level);
    EXPECT_FLOAT_EQ(ball->GetTransform()->GetLocalScale().y, scale);
    EXPECT_EQ(ball->render->GetSharedMaterial(), ball->listMat[static_cast<size_t>(level)].Get());
  }
  platform::log::Capture log;
  // A level past the end of the material list is reported by name and number and must not stop the
  // game.
  ball->OnSetupBallID(99, nullptr);
  EXPECT_TRUE(log.Contains("BallDrop: Ball(Clone) has no material for level 99"));
}

TEST_F(BallDropRules, ScoreLabelReadsPlusTheNumber) {
  auto* label = engine::Instantiate(game_->labelTemplate.Get())->GetComponent<BallDropGame::PlusItem>();
  for (int n : {7, 25, 0}) {
    label->OnSetNumber(n);
    EXPECT_EQ(label->lNumber->text, "+" + std::to_string(n));
  }
}

TEST_F(BallDropLevel, PrePlacedBallsDropThemselvesAtTheirLevel) {
  ASSERT_TRUE(Load("BallDrop_3"));
  int placed = 0;
  for (BallItem* ball : Balls()) {
    // Checked before the game begins: these balls have their body, layer and level from loading
    // alone.
    if (!ball->isAutomatic) continue;
    ++placed;
    auto* body = ball->GetComponent<engine::Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(engine::HasFlag(body->constraints, engine::RigidbodyConstraints::FreezePositionZ));
    EXPECT_EQ(ball->GetGameObject()->GetLayer(), ball->dropLayer);
    EXPECT_EQ(ball->GetBallID(), ball->AutoID);
    EXPECT_EQ(ball->render->GetSharedMaterial(), ball->listMat[static_cast<size_t>(ball->AutoID)].Get());
  }
  // Keeps the loop above from passing on a level where no such ball was found.
  EXPECT_EQ(placed, 6);
  game_->BeginGame(false);
  Run(0.6);
  // The link to the game exists once it has begun and covers the newly spawned ball as well.
  for (BallItem* ball : Balls()) EXPECT_EQ(ball->GetGame(), game_) << "pre-placed balls join the game";
  // Gives the balls time to fall and push each other, which would move them in depth if that axis
  // were not frozen.
  Run(3.0);
  for (BallItem* ball : Balls())
    EXPECT_NEAR(ball->GetTransform()->GetPosition().z, 0.0f, 1e-5) << "balls move only in the x-y plane";
}

// ---- the solver's aim --------------------------------------------------------------

TEST_F(BallDropRules, SolverAimsAtAnUncoveredBallOfTheHeldLevelElseAtTheFloor) {
  Run(1.0);  // the pre-placed balls settle: level 2 on the left, level 1 on the right
  BallItem* held = game_->GetCurrentBall();
  // Sets the held ball to a level with exactly one free partner, so there is a single right
  // target.
  held->OnSetupBallID(1, nullptr);
  std::vector<BallItem*> ones = FreeOfLevel(1);
  ASSERT_EQ(ones.size(), 1u);
  const engine::Vector3 target = ones[0]->GetTransform()->GetLocalPosition();
  // The tolerance of 0.15 is well inside the radius of 0.5, so a ball dropped there still lands on
  // the target.
  EXPECT_NEAR(BallDropGame::Solver::ChooseDropX(*game_, *held), target.x, 0.15f);

  // Covered by a bigger ball, the level-1 ball is out of reach: the floor is next best.
  MakeBall(4, {target.x, target.y + Radius(1) + Radius(4), 0});
  const float x = BallDropGame::Solver::ChooseDropX(*game_, *held);
  for (BallItem* b : Balls()) {
    // The held ball is left out, since it hangs above the jar and would be measured against
    // itself.
    if (b == held) continue;
    // Two balls pass without touching when their centres are at least both radii apart in x, so
    // this means a free way down to the floor.
    EXPECT_GE(std::abs(b->GetTransform()->GetLocalPosition().x - x), b->GetRadius() + held->GetRadius())
        << "drops clear of " << b->GetGameObject()->GetName() << " at " << x;
  }
}

}  // namespace
}  // namespace balldroptest
