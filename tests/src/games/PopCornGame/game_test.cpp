// The popcorn rules on the packaged levels: the popper's rhythm and the
// pieces it names, the marker lines and the check countdown they start and
// cancel, the losing piece, and the HUD's life on the view stack.

#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/physics.h"
#include "tests/src/games/PopCornGame/popcorn_fixture.h"

namespace popcorntest {
namespace {

// One step of a line script on PopCorn_3 (four lines, the last of them
// kept lit throughout): a name enters or leaves line `line`, the game is
// asked again, or time passes.
enum class Op { Enter, Exit, Ask, Wait };
// Which fields matter depends on `op`: Enter and Exit read `line` and `name`, Wait reads
// `seconds`, and Ask reads none of them.
struct Step {
  Op op;
  int line = 0;
  const char* name = "";
  double seconds = 0;
};
Step In(int line, const char* name) { return {Op::Enter, line, name, 0}; }
Step Out(int line, const char* name) { return {Op::Exit, line, name, 0}; }
Step Wait(double seconds) { return {Op::Wait, 0, "", seconds}; }
Step Ask() { return {Op::Ask, 0, "", 0}; }

// The steps run in order on a newly loaded level. `checking` and `won` are compared right after
// the last step, `hud` one frame later, because HudState steps the world before it reads the
// animator.
struct LineCase {
  const char* name;
  std::vector<Step> steps;
  bool checking;    // a countdown runs at the end
  bool won;
  const char* hud;  // the countdown animator's state at the end
};

// The countdown needs 3.3 s of unbroken light. When a line goes dark after 2 s and is relit at
// once, a further 3.2 s still leaves it counting, although 5.2 s have passed since all lines were
// first lit; 3.4 s instead wins. A second piece entering a lit line after 2 s leaves the clock
// alone, so 2 + 1.4 = 3.4 s is enough there.
TEST_F(PopCornTest, TheCountdownRunsOnlyWhileEveryLineStaysLit) {
  const LineCase cases[] = {
      {"two of three lines start nothing", {In(0, "a"), In(1, "b"), Wait(4)}, false, false, "Idle"},
      {"all lit: still counting at 3.2 s", {In(0, "a"), In(1, "b"), In(2, "c"), Wait(3.2)}, true, false, "Check"},
      {"all lit: won after 3.3 s", {In(0, "a"), In(1, "b"), In(2, "c"), Wait(3.4)}, false, true, "Check"},
      {"a line going dark after 2 s cancels and idles",
       {In(0, "a"), In(1, "b"), In(2, "c"), Wait(2), Out(1, "b"), Wait(2)}, false, false, "Idle"},
      {"lit again, the countdown starts over from 3.3 s",
       {In(0, "a"), In(1, "b"), In(2, "c"), Wait(2), Out(1, "b"), In(1, "d"), Wait(3.2)}, true, false, "Check"},
      {"lit again, it wins 3.3 s later",
       {In(0, "a"), In(1, "b"), In(2, "c"), Wait(2), Out(1, "b"), In(1, "d"), Wait(3.4)}, false, true, "Check"},
      {"another piece in a lit line does not restart it",
       {In(0, "a"), In(1, "b"), In(2, "c"), Wait(2), In(0, "e"), Wait(1.4)}, false, true, "Check"},
      {"asking again while counting starts no second countdown",
       {In(0, "a"), In(1, "b"), In(2, "c"), Wait(1), Ask(), Wait(1), Out(2, "c"), Wait(3)}, false, false, "Idle"},
      {"a line keeps its light while one of two pieces leaves",
       {In(0, "a"), In(0, "x"), In(1, "b"), In(2, "c"), Out(0, "a"), Wait(3.4)}, false, true, "Check"},
      {"a name held twice is held once", {In(0, "a"), In(0, "a"), In(1, "b"), In(2, "c"), Out(0, "a"), Wait(3.4)},
       false, false, "Idle"},
      {"after the win a line going dark changes nothing",
       {In(0, "a"), In(1, "b"), In(2, "c"), Wait(3.4), Out(0, "a")}, false, true, "Check"},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(Load("PopCorn_3"), nullptr);
    ASSERT_EQ(game_->listLine.size(), 4u);
    Line(3)->Enter("z");
    for (const Step& s : c.steps) {
      switch (s.op) {
        case Op::Enter: Line(static_cast<size_t>(s.line))->Enter(s.name); break;
        case Op::Exit: Line(static_cast<size_t>(s.line))->Exit(s.name); break;
        case Op::Ask: game_->OnCheckCorrect(); break;
        case Op::Wait: Run(s.seconds); break;
      }
    }
    EXPECT_EQ(game_->IsChecking(), c.checking);
    EXPECT_EQ(game_->HasWon(), c.won);
    EXPECT_EQ(game_->isWin, c.won);
    const std::string hud = HudState();
    // "Leave" is the short fade on the way to idle.
    EXPECT_EQ(hud == "Leave" ? std::string("Idle") : hud, c.hud);
  }
}

TEST_F(PopCornTest, ALineShowsItsStateInColourAndInShape) {
  ASSERT_NE(Load("PopCorn_1"), nullptr);
  LineItem* line = Line(0);
  ASSERT_NE(line->render.Get(), nullptr);
  ASSERT_NE(line->objGlow.Get(), nullptr);
  struct Case {
    Op op;
    const char* name;
    bool lit;
  };
  // Two names enter and one leaves, which keeps the line lit; the second exit empties it. The
  // repeated exit names a piece no longer held and must leave the line dark.
  const Case steps[] = {{Op::Enter, "Popcorn_0", true}, {Op::Enter, "Popcorn_1", true}, {Op::Exit, "Popcorn_0", true},
                        {Op::Exit, "Popcorn_1", false}, {Op::Exit, "Popcorn_1", false}};
  EXPECT_FALSE(line->GetCorrect());
  EXPECT_FALSE(line->objGlow->IsActiveInHierarchy());
  for (const Case& s : steps) {
    SCOPED_TRACE(std::string(s.op == Op::Enter ? "in " : "out ") + s.name);
    s.op == Op::Enter ? line->Enter(s.name) : line->Exit(s.name);
    EXPECT_EQ(line->GetCorrect(), s.lit);
    const engine::Color want = s.lit ? line->activeColor : line->inActiveColor;
    // Read from the renderer's material, so the test covers the colour actually set for drawing
    // and not just the line's own flag.
    const engine::Color got = line->render->GetMaterial()->GetColor("_Color");
    EXPECT_NEAR(got.r, want.r, 1e-4f);
    EXPECT_NEAR(got.b, want.b, 1e-4f);
    EXPECT_EQ(line->objGlow->IsActiveInHierarchy(), s.lit) << "the halo is the cue that needs no colour";
  }
}

TEST_F(PopCornTest, ALineNotRegisteredWithTheGameNeverReports) {
  NewWorld();
  ASSERT_NE(LoadScene("PopCorn_3"), nullptr);
  // Has to be off before BeginGame, so that only the lines added by hand below are registered.
  // Load would begin the game at once, which is why this test calls NewWorld and LoadScene itself.
  game_->autoAddSceneItems = false;
  game_->BeginGame(false);
  ASSERT_TRUE(RunUntil([this] { return game_->hud.Get() != nullptr; }, 2));
  // Three lines join by hand; the last of four stays outside the game.
  game_->AddObject(Line(0));
  game_->AddObject(Line(1));
  game_->AddObject(Line(2));
  LightAll();
  Run(0.2);
  EXPECT_TRUE(Line(3)->GetCorrect()) << "it still lights";
  EXPECT_FALSE(game_->IsChecking()) << "but its first piece told the game nothing";
  Line(3)->Exit("Test piece");
  Line(3)->Enter("Other piece");
  Run(Game::CHECK_TIME + 0.2);
  EXPECT_FALSE(game_->HasEnd());
  // A registered line lighting last does start the countdown.
  Line(0)->Exit("Test piece");
  Line(0)->Enter("Third piece");
  EXPECT_TRUE(game_->IsChecking());
}

TEST_F(PopCornTest, WithoutAHudNoCountdownStarts) {
  ASSERT_NE(Load("PopCorn_1"), nullptr);
  // Cleared only after Load, which waits for the HUD to appear and returns null if it does not.
  game_->hud = nullptr;
  LightAll();
  Run(Game::CHECK_TIME + 0.5);
  EXPECT_FALSE(game_->IsChecking());
  EXPECT_FALSE(game_->HasEnd());
}

// `dt` is the length of a frame in seconds, and `pieces` is the total after all holds, two for
// each pop.
struct PopCase {
  const char* name;
  double dt;
  std::vector<int> holds;  // frames held, released, held, ... in turn
  int pieces;
};

// At 60 fps a steady hold pops on frames 1, 7, 13 and so on to 55, which makes ten pops in 60
// frames. At 30 fps it pops on frames 1, 5, 9 and so on to 29, which makes eight. Released frames
// do not count towards the wait: {1, 30, 5} has 6 held frames and one pop, while {1, 30, 6} has 7
// and two.
TEST_F(PopCornTest, AHoldPopsTwoPiecesOnEveryFrameTheWaitHasRunOut) {
  const PopCase cases[] = {
      {"the first frame of a hold pops", 1.0 / 60, {1}, 2},
      {"six frames at 60 fps: one pop", 1.0 / 60, {6}, 2},
      {"the seventh frame pops again", 1.0 / 60, {7}, 4},
      {"a second at 60 fps: ten pops, twenty pieces", 1.0 / 60, {60}, 20},
      {"a second at 30 fps: every fourth frame, sixteen pieces", 1.0 / 30, {30}, 16},
      {"the wait does not run while released", 1.0 / 60, {1, 30, 5}, 2},
      {"and runs out on the sixth frame held", 1.0 / 60, {1, 30, 6}, 4},
      {"a wait that ran out pops at once", 1.0 / 60, {6, 30, 1}, 4},
      {"nothing without a hold", 1.0 / 60, {0, 60}, 0},
  };
  for (const PopCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(Load("PopCorn_1"), nullptr);
    for (size_t i = 0; i < c.holds.size(); ++i) {
      // Even entries press and odd ones release. A press pops nothing by itself: in {0, 60} the
      // release follows before any frame has run.
      i % 2 == 0 ? game_->OnClickMe() : game_->OnClickDone();
      for (int f = 0; f < c.holds[i]; ++f) world_->Step(c.dt);
    }
    game_->OnClickDone();
    EXPECT_EQ(game_->pos, c.pieces);
    // The game's counter and the pieces found in the world have to agree.
    EXPECT_EQ(engine::FindObjectsOfType<PopCornItem>().size(), static_cast<size_t>(c.pieces));
  }
}

TEST_F(PopCornTest, EveryPieceIsNamedInTurnAndFallsFreely) {
  ASSERT_NE(Load("PopCorn_1"), nullptr);
  const engine::Vector3 mouth = game_->tfPopcornPos->GetPosition();
  // Two calls add four pieces. No frame runs before the offsets are measured, so these are the
  // spawn positions, untouched by gravity or collisions.
  game_->OnAddPopcorn();
  game_->OnAddPopcorn();
  std::vector<PopCornItem*> pieces;
  // The game's items can include other kinds, so the cast keeps just the popcorn. The name check
  // below also relies on the list keeping the order in which pieces were added.
  for (const engine::Ref<PopCornGame::GameItem>& item : game_->GetGameItems())
    if (auto* piece = dynamic_cast<PopCornItem*>(item.Get())) pieces.push_back(piece);
  ASSERT_EQ(pieces.size(), 4u);
  for (size_t i = 0; i < pieces.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(pieces[i]->objName->GetName(), "Popcorn_" + std::to_string(i));
    EXPECT_EQ(pieces[i]->GetTransform()->GetParent(), nullptr) << "detached from the popper";
    const engine::Vector3 offset = pieces[i]->GetTransform()->GetPosition() - mouth;
    EXPECT_LE(std::abs(offset.x), 0.1f + 1e-4f);
    EXPECT_GE(offset.y, -1e-4f);
    EXPECT_LE(offset.y, 0.3f + 1e-4f);
    auto* body = pieces[i]->GetGameObject()->GetComponent<engine::Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(body->isKinematic);
    EXPECT_TRUE(body->useGravity);
  }
  const float before = pieces[0]->GetTransform()->GetPosition().y;
  Run(0.3);
  EXPECT_LT(pieces[0]->GetTransform()->GetPosition().y, before - 0.2f) << "it falls without a launch";
}

struct LoseCase {
  const char* name;
  float height;     // where a piece is put
  bool countdown;   // every line lit first
  double waitFirst; // seconds before the piece is put there
  bool lost, won;
};

// The heights -9.9 and -10.05 bracket the losing edge closely. The last two cases put a piece at
// the same height and differ only in time: after 2 s the countdown is still open and the piece
// loses, while 0.1 s past CHECK_TIME the win already stands.
TEST_F(PopCornTest, APieceBelowThePlayAreaLosesUnlessTheCountdownHasCompleted) {
  const LoseCase cases[] = {
      {"just above the edge stays in play", -9.9f, false, 0, false, false},
      {"below it loses", -10.05f, false, 0, true, false},
      {"during the countdown it loses and idles the HUD", -10.05f, true, 2.0, true, false},
      {"after the countdown nothing loses", -10.05f, true, Game::CHECK_TIME + 0.1, false, true},
  };
  for (const LoseCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(Load("PopCorn_1"), nullptr);
    game_->OnAddPopcorn();
    world_->Step(DT);
    if (c.countdown) LightAll();
    Run(c.waitFirst);
    PopCornItem* piece = engine::FindObjectOfType<PopCornItem>();
    ASSERT_NE(piece, nullptr);
    auto* body = piece->GetGameObject()->GetComponent<engine::Rigidbody>();
    // Set before the move, so that gravity and the speed gained so far cannot carry the piece at
    // -9.9 over the edge during the next step.
    body->isKinematic = true;  // held where it is put
    piece->GetTransform()->SetPosition({3.0f, c.height, 0.0f});
    world_->Step(DT);
    EXPECT_EQ(game_->HasLost(), c.lost);
    EXPECT_EQ(game_->HasWon(), c.won);
    EXPECT_FALSE(game_->IsChecking());
    // Only a countdown cut short by a loss has to leave the "Check" state; after a win the
    // animator stays in it. The state is not pinned to "Idle", as the short "Leave" fade may still
    // be showing.
    if (c.countdown && c.lost) {
      EXPECT_NE(HudState(), "Check");
    }
  }
}

// The flag given to EndGame and BeginGame decides who keeps the HUD. With true, the ending game
// lets go of it but leaves it on the stack, and the next game picks it up; with false, beginning
// pushes one and ending pops it.
TEST_F(PopCornTest, TheHudIsPushedOnceAtAFreshBeginTakenOnARefreshAndPoppedAtTheEnd) {
  NewWorld();
  // Measured before the level loads, so the later counts hold whatever the packaged view stack
  // starts with.
  const size_t base = ForegroundViews();
  ASSERT_NE(LoadScene("PopCorn_1"), nullptr);
  game_->BeginGame(false);
  ASSERT_TRUE(RunUntil([this] { return game_->hud.Get() != nullptr; }, 2));
  EXPECT_EQ(ForegroundViews(), base + 1);
  HUD* hud = game_->hud.Get();
  EXPECT_EQ(UIManager::Instance()->GetStack(UILayer::FOREGROUND).back().Get(), hud);

  // A retry: the old game ends keeping its HUD, the new one takes it from the top.
  Game* first = game_;
  first->EndGame(true);
  EXPECT_EQ(first->hud.Get(), nullptr);
  // Gives a pop that takes some frames time to show up in the count.
  Run(0.5);
  EXPECT_EQ(ForegroundViews(), base + 1) << "a refresh pops nothing";
  ASSERT_NE(LoadScene("PopCorn_1"), nullptr);
  // LoadScene picks the game by its scene, so `game_` must now be the new one even if the old one
  // is still in the world.
  ASSERT_NE(game_, first);
  game_->BeginGame(true);
  ASSERT_TRUE(RunUntil([this] { return game_->hud.Get() != nullptr; }, 2));
  EXPECT_EQ(game_->hud.Get(), hud) << "taken, not pushed";
  EXPECT_EQ(ForegroundViews(), base + 1);

  game_->EndGame(false);
  EXPECT_EQ(game_->hud.Get(), nullptr);
  Run(0.5);
  EXPECT_EQ(ForegroundViews(), base);
  EXPECT_EQ(engine::FindObjectOfType<HUD>(), nullptr);
}

TEST_F(PopCornTest, WithoutAViewStackTheGameMakesItsOwnHudAndRemovesItAtTheEnd) {
  platform::log::Capture log;
  // The false leaves out the packaged UIManager. Load still succeeds only if a HUD appears, so the
  // game must have made one itself.
  ASSERT_NE(Load("PopCorn_1", 3, false), nullptr);
  EXPECT_EQ(UIManager::Instance(), nullptr);
  LightAll();
  Run(Game::CHECK_TIME + 0.1);
  EXPECT_TRUE(game_->HasWon());
  game_->EndGame(false);
  Run(0.1);
  EXPECT_EQ(engine::FindObjectOfType<HUD>(), nullptr);
  // Playing without a view stack is a supported case, so from loading to the end it must log no
  // warning.
  EXPECT_TRUE(log.AtLeast(platform::log::Level::Warning).empty())
      << ::testing::PrintToString(log.AtLeast(platform::log::Level::Warning));
}

}  // namespace
}  // namespace popcorntest
