// The pull rules that need no contact: the spawn grid of a candy box, the
// three stick handlers and their guards, the score and the gravity of a run.

#include <cmath>
#include <string>
#include <vector>

#include "tests/src/games/PullGame/pull_fixture.h"

namespace pulltest {
namespace {

// Drives the pull game's boxes, sticks, score and gravity through direct calls and checks the
// state they leave. Stick events are built by hand and passed straight to the handlers, so no
// raycast is involved, and slides, spawning and destruction advance only when the test steps the
// world. MakeGame() forces the ready flag, so a test about readiness either builds its own game or
// clears that flag first. The grid test needs no game at all and runs in a plain world of its own.
TEST(PullCandyBox, LaysOutFloorOfTheExtentOverTheCellPlusOneColumns) {
  struct Case {
    float minX, maxX;
    int columns;
  };
  const Case cases[] = {
      {-1.0f, 1.0f, 3},   // 2 / 0.8 = 2.5 -> 2, plus one
      {-0.8f, 0.8f, 3},   // exactly two cells
      {-0.4f, 0.4f, 2},
      {0.0f, 0.79f, 1},   // less than one cell
      {0.0f, 0.0f, 1},
      {1.0f, -1.0f, 1},   // an inverted extent still spawns one column
      {-1.2f, 1.2f, 4},
  };
  engine::World world;
  CandyBoxItem* box = engine::GameObject::Create("Box")->AddComponent<CandyBoxItem>();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.minX) + " .. " + std::to_string(c.maxX));
    box->MinX = c.minX;
    box->MaxX = c.maxX;
    box->MinY = 0.5f;
    EXPECT_EQ(box->Columns(), c.columns);
    // The last column of the first row, then the first of the next row up.
    const engine::Vector3 end = box->Cell(c.columns - 1), next = box->Cell(c.columns);
    // For -1.2 to 1.2 there are 4 columns, so index 3 sits at x = -1.2 + 2.4 = 1.2 and index 4
    // wraps to x = -1.2, one cell higher. The last column may stop short of MaxX: for -1 to 1 it
    // is at 0.6.
    EXPECT_NEAR(end.x, c.minX + 0.8f * static_cast<float>(c.columns - 1), 1e-5f);
    EXPECT_NEAR(next.x, c.minX, 1e-5f);
    EXPECT_NEAR(next.y, 0.5f + 0.8f, 1e-5f);
  }
}

TEST_F(PullTest, ABoxSpawnsOnePerFrameAfterItsGameAndThenMakesTheGameReady) {
  engine::GameObject* boxObject = engine::GameObject::Create("Box");
  // Away from the origin, so a mix-up of local and world positions would show in the cell checks
  // below.
  boxObject->GetTransform()->SetPosition({2, 3, 0});
  auto* box = boxObject->AddComponent<CandyBoxItem>();
  box->candy = engine::Resources::LoadPrefab("PullGame/Candy");
  box->numCandy = 5;
  box->isColor = true;
  Run(0.2);
  EXPECT_EQ(boxObject->GetTransform()->GetChildCount(), 0) << "nothing before the game registers the box";

  engine::GameObject* object = engine::GameObject::Create("Game");
  // Built by hand because MakeGame() would set the ready flag itself and hide whether the box does
  // so.
  game_ = object->AddComponent<Game>();
  game_->newGravity = {0, 0, 0};
  world_->Step(DT);
  game_->BeginGame(false);
  EXPECT_FALSE(game_->HasReady());
  ASSERT_TRUE(RunUntil([&] { return game_->HasReady(); }, 1.0));
  const std::vector<CandyItem*> candies = game_->Candies();
  ASSERT_EQ(candies.size(), 5u);
  // Relies on Candies() keeping spawn order, so that candy i belongs to cell i.
  for (size_t i = 0; i < candies.size(); ++i) {
    SCOPED_TRACE(i);
    // Cells are in the box's own space, hence the local position.
    const engine::Vector3 local = candies[i]->GetTransform()->GetLocalPosition();
    const engine::Vector3 cell = box->Cell(static_cast<int>(i));
    // The same random offset on both axes, within the jitter.
    EXPECT_NEAR(local.x - cell.x, local.y - cell.y, 1e-4f);
    EXPECT_LE(std::abs(local.x - cell.x), CandyBoxItem::JITTER + 1e-5f);
    EXPECT_TRUE(candies[i]->isColor);
    EXPECT_GE(candies[i]->ColorID, 0) << "white picks one of listMat";
    EXPECT_EQ(candies[i]->MarkIndex(), 0);
  }
  EXPECT_EQ(box->Cell(3).y, box->MinY + CandyBoxItem::deltaBall) << "three to a row";
}

TEST_F(PullTest, ColourVariantBoxesGiveTheirColourAndClass) {
  MakeGame(GAMETYPE::COLOR, 1);
  // Takes back the readiness MakeGame() granted, so the wait below ends only when the box has
  // finished spawning.
  game_->SetReady(false);
  auto* box = engine::GameObject::Create("Box")->AddComponent<CandyBoxItem>();
  box->candy = engine::Resources::LoadPrefab("PullGame/Candy");
  box->numCandy = 2;
  box->isColor = true;
  box->fixedColor = BLUE;
  box->ColorID = -2;
  world_->Step(DT);
  // The game has already begun without this box, so it is registered by hand.
  game_->AddObject(box);
  ASSERT_TRUE(RunUntil([&] { return game_->HasReady(); }, 1.0));
  for (CandyItem* candy : game_->Candies()) {
    EXPECT_EQ(candy->ColorID, -2);
    EXPECT_EQ(candy->GetColor(), BLUE);
    EXPECT_EQ(candy->MarkIndex(), 2) << "class -2 carries its own mark";
  }
}

// One input step on a stick.
enum class Op { Press, Drag, DragMiss, SecondFinger, Release };
// For every op, x is the pointer's world x, not a distance; a drag moves the stick by the
// difference from the last anchor.
struct Input {
  Op op;
  float x;
};

// A drag to a smaller x moves nothing but still shifts the anchor: after -0.5, a drag to 0.3 gains
// 0.8. A miss drops the anchor, so in the last row the hit at 0.6 only sets a new one and the drag
// to 0.9 gains 0.3.
TEST_F(PullTest, SticksMoveOnlyTowardsPlusXAndLeaveOncePulledPastOneUnit) {
  struct Case {
    const char* name;
    std::vector<Input> steps;
    float moved;  // local x gained
    bool gone;    // destroyed by the end of the frame
  };
  const Case cases[] = {
      {"a pull of exactly one unit stays", {{Op::Press, 0}, {Op::Drag, 1.0f}}, 1.0f, false},
      {"past one unit the stick is gone at once", {{Op::Press, 0}, {Op::Drag, 1.01f}}, 1.01f, true},
      {"small pulls add up", {{Op::Press, 0}, {Op::Drag, 0.4f}, {Op::Drag, 0.8f}, {Op::Drag, 1.2f}}, 1.2f, true},
      {"a drag back does not move it", {{Op::Press, 0}, {Op::Drag, -0.7f}}, 0.0f, false},
      {"back then forth counts only the forth", {{Op::Press, 0}, {Op::Drag, -0.5f}, {Op::Drag, 0.3f}}, 0.8f, false},
      {"a second finger is ignored", {{Op::Press, 0}, {Op::SecondFinger, 3.0f}}, 0.0f, false},
      {"a drag off everything stops; the next hit re-anchors", {{Op::Press, 0}, {Op::DragMiss, 0.5f}, {Op::Drag, 0.6f}, {Op::Drag, 0.9f}}, 0.3f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewWorld();
    MakeGame();
    StickItem* stick = Stick({0, 0, 0});
    ASSERT_NE(stick, nullptr);
    engine::Ref<engine::GameObject> object(stick->GetGameObject());
    for (const Input& s : c.steps) {
      // A miss leaves the event without a current object, and the second finger differs from the
      // press only by its pointer id of 1.
      engine::PointerEventData e = Event(object.Get(), s.x, s.op != Op::DragMiss, s.op == Op::SecondFinger ? 1 : 0);
      if (s.op == Op::Press) stick->OnPointerDown(&e);
      if (s.op == Op::Release) stick->OnPointerUp(&e);
      if (s.op == Op::Drag || s.op == Op::DragMiss || s.op == Op::SecondFinger) stick->OnDrag(&e);
    }
    // Read before the step, because a stick pulled too far still exists until the frame ends; only
    // afterwards can its absence be checked.
    EXPECT_NEAR(object->GetTransform()->GetLocalPosition().x, c.moved, 1e-5f);
    world_->Step(DT);
    EXPECT_EQ(object.Get() == nullptr, c.gone);
  }
}

TEST_F(PullTest, AReleaseSlidesTheStickOutByTwoInAFifthOfASecond) {
  MakeGame();
  StickItem* stick = Stick({1, 2, 0});
  engine::Ref<engine::GameObject> object(stick->GetGameObject());
  // Half a unit is too short to remove the stick by pulling, so its departure must come from the
  // release.
  engine::PointerEventData press = Event(object.Get(), 0), drag = Event(object.Get(), 0.5f);
  stick->OnPointerDown(&press);
  stick->OnDrag(&drag);
  stick->OnPointerUp(&drag);
  EXPECT_TRUE(stick->isDeath);
  // A leaving stick takes no more input.
  engine::PointerEventData more = Event(object.Get(), 2.0f);
  stick->OnPointerDown(&more);
  stick->OnDrag(&more);
  Run(0.1);
  ASSERT_TRUE(object);
  // The slide starts at 1 + 0.5 = 1.5 and covers 2 units in 0.2 s, so 1 unit is done at 0.1 s. One
  // frame is worth 0.2 units, which the tolerance of 0.25 allows for.
  EXPECT_NEAR(object->GetTransform()->GetLocalPosition().x, 1.5f + 1.0f, 0.25f) << "linear: about half way at half time";
  Run(0.12);
  EXPECT_FALSE(object) << "gone after 0.2 s";
}

TEST_F(PullTest, SticksIgnoreTouchesBeforeTheGameIsReadyAndWithoutAGame) {
  struct Case {
    const char* name;
    bool hasGame, ready;
  };
  for (const Case& c : {Case{"before HasReady", true, false}, Case{"without a game", false, false}}) {
    SCOPED_TRACE(c.name);
    NewWorld();
    MakeGame();
    game_->SetReady(c.ready);
    StickItem* stick = Stick({0, 0, 0});
    // Detached after Stick() has registered it, leaving the stick without any game to ask.
    if (!c.hasGame) stick->SetGame(nullptr);
    // Three units would be far past the removal limit, so a handler that let any of this through
    // would show in the position or the flags.
    engine::PointerEventData press = Event(stick->GetGameObject(), 0), drag = Event(stick->GetGameObject(), 3.0f);
    stick->OnPointerDown(&press);
    stick->OnDrag(&drag);
    stick->OnPointerUp(&drag);
    EXPECT_FALSE(stick->isDragging);
    EXPECT_FALSE(stick->isDeath);
    EXPECT_EQ(stick->GetTransform()->GetLocalPosition().x, 0.0f);
  }
}

TEST_F(PullTest, ScoresRaiseTheChannelAndWinAtTheCompleteScore) {
  MakeGame();
  // Lowered from the fixture's 99 after the game has begun: the first point leaves it running at 1
  // of 2, the second reaches the target.
  game_->CompleteScore = 2;
  game_->ScoreEvent = engine::Resources::Load<IntEvent>("PullGame/ScoreEvent");
  ASSERT_TRUE(game_->ScoreEvent);
  game_->OnScore(1);
  EXPECT_EQ(game_->GetScore(), 1);
  EXPECT_TRUE(game_->IsRunning());
  game_->OnScore(1);
  EXPECT_TRUE(game_->HasWon());
}

TEST_F(PullTest, TheStrongGravityLastsForTheRunOnly) {
  // Must come before MakeGame(), which starts the run that saves this value in oldGravity and
  // replaces it.
  engine::Physics::SetGravity({0, -9.81f, 0});
  MakeGame(GAMETYPE::NORMAL, 1, {0, -15, 0});
  EXPECT_EQ(engine::Physics::GetGravity(), engine::Vector3(0, -15, 0));
  EXPECT_EQ(game_->oldGravity, engine::Vector3(0, -9.81f, 0));
  game_->EndGame(false);
  EXPECT_EQ(engine::Physics::GetGravity(), engine::Vector3(0, -9.81f, 0));

  // A game destroyed without EndGame puts it back as well.
  MakeGame(GAMETYPE::NORMAL, 1, {0, -15, 0});
  engine::Destroy(game_->GetGameObject());
  // Destruction takes effect during the step, so gravity is checked only after it.
  world_->Step(DT);
  EXPECT_EQ(engine::Physics::GetGravity(), engine::Vector3(0, -9.81f, 0));
}

}  // namespace
}  // namespace pulltest
