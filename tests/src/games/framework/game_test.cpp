/*
 * Drives the BaseGame run loop through the small TapGame game and its probe items, in a World
 * whose frames are stepped by hand. Most tests create the game and its items, step once so that
 * the engine's start runs, call BeginGame and then step again. The probes write each callback to
 * one shared log, as in "A:Update 0.05", so call order and time steps are compared as plain
 * strings. TakeLog empties that log, and each check therefore covers what happened since the last
 * one. Other tests cover run states and results, the level light, the haptic throttle, helper
 * games and reduced motion.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/log/log.h"
#include "engine/render/render.h"
#include "src/core/comfort/comfort.h"
#include "src/core/utils/utils.h"
#include "tests/support/tap_game/tap_game.h"

using namespace engine;
using BaseGame::RunState;
using TapGame::MakeProbe;
using TapGame::ProbeItem;

namespace {

// Gives each test a fresh world and an empty probe log. The helpers create a game and read back
// its log and its item list.
class GameFixture : public ::testing::Test {
 protected:
  // The log is shared by all probes and outlives a test, so entries of an earlier test would
  // otherwise show up in the first check of this one.
  void SetUp() override { ProbeItem::Log().clear(); }
  TapGame::Game* MakeGame(bool autoAdd = true) {
    auto* game = GameObject::Create("Game")->AddComponent<TapGame::Game>();
    game->autoAddSceneItems = autoAdd;
    return game;
  }
  // Returns the entries and leaves the log empty in one go, so calling it without using the result
  // is the way to discard what came before.
  std::vector<std::string> TakeLog() { return std::exchange(ProbeItem::Log(), {}); }
  std::vector<std::string> Labels(TapGame::Game* game) {
    std::vector<std::string> out;
    // The cast relies on the tests adding nothing but probes. An entry whose item has been
    // destroyed is shown as "null" instead of being followed.
    for (const auto& ref : game->GetGameItems()) out.push_back(ref ? static_cast<ProbeItem*>(ref.Get())->label : "null");
    return out;
  }

  World world;
};

}  // namespace

// ---- run state -----------------------------------------------------------------

TEST_F(GameFixture, StartStepMakesTheGameIdleUntilItBegins) {
  TapGame::Game* game = MakeGame();
  // The first step runs the game's start, which moves it to IDLE.
  world.Step(0.02);
  EXPECT_EQ(game->GetRunState(), RunState::IDLE);
  EXPECT_FALSE(game->HasEnd());
  game->SetWin();  // before the game began: ignored
  EXPECT_EQ(game->GetRunState(), RunState::IDLE);

  game->BeginGame(false);
  EXPECT_EQ(game->GetRunState(), RunState::RUNNING);
  EXPECT_FALSE(game->HasEnd());
  world.Step(0.02);
  EXPECT_TRUE(game->IsRunning());
}

TEST_F(GameFixture, GameBegunBeforeTheEnginesStartStepKeepsItsState) {
  // The game view may activate a level and begin its game within one frame.
  TapGame::Game* running = MakeGame();
  // BeginGame comes before any step here, so the engine's start runs on a game that is already
  // RUNNING or WIN. Start must not put such a game back to IDLE, or the level would stop as soon
  // as it had begun.
  running->BeginGame(false);
  TapGame::Game* won = MakeGame();
  won->BeginGame(false);
  won->SetWin();
  world.Step(0.02);
  EXPECT_EQ(running->GetRunState(), RunState::RUNNING);
  EXPECT_EQ(won->GetRunState(), RunState::WIN);
}

// ---- the level light ---------------------------------------------------------------

// A level opened alone, or activated once the previous level has ended, is
// lit from its first frame and darkens the ended one; one activated beside a
// level still in play waits for the hand-over.
TEST_F(GameFixture, ALevelTakesTheLightAtItsStartUnlessAnotherStillRuns) {
  const auto withLight = [this](const char* name) {
    TapGame::Game* game = MakeGame();
    GameObject* light = GameObject::Create(name);
    // The light starts switched off, so finding it on proves that a game took it.
    light->SetActive(false);
    game->objLight = light;
    return game;
  };
  TapGame::Game* first = withLight("FirstLight");
  world.Step(0.02);
  EXPECT_TRUE(first->objLight->IsActiveSelf()) << "a level alone is lit";

  // A running first level is what makes the second one wait at its start; TakeLight below is then
  // the explicit hand-over, which puts out the first light and lights the second.
  first->BeginGame(false);
  TapGame::Game* second = withLight("SecondLight");
  world.Step(0.02);
  EXPECT_TRUE(first->objLight->IsActiveSelf());
  EXPECT_FALSE(second->objLight->IsActiveSelf()) << "lit beside a level still in play";
  second->TakeLight();
  EXPECT_FALSE(first->objLight->IsActiveSelf());
  EXPECT_TRUE(second->objLight->IsActiveSelf());
  first->EndGame(false);
  EXPECT_TRUE(second->objLight->IsActiveSelf()) << "the outgoing level's end leaves the new light on";
  // Destroy takes effect during the following step. With the first game gone, the second is the
  // one level the third has to look at.
  engine::Destroy(first->GetGameObject());  // its scene goes
  world.Step(0.02);

  second->BeginGame(false);
  // The win ends the second level without destroying it, so the third finds no level in play and
  // takes the light in its first frame.
  second->SetWin();
  TapGame::Game* third = withLight("ThirdLight");
  world.Step(0.02);
  EXPECT_FALSE(second->objLight->IsActiveSelf()) << "an ended level keeps its light";
  EXPECT_TRUE(third->objLight->IsActiveSelf());
}

// One order of result calls and the state it must end in. The calls are names and not functions,
// which keeps a case readable as a line in the table below.
struct ResultCase {
  const char* name;
  std::vector<std::string> calls;  // "win", "lose", "itemWin", "itemLose"
  RunState expected;
  bool celebrated;  // confetti shown and win animator enabled
};

class GameResult : public GameFixture, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(GameResult, FirstResultStands) {
  const ResultCase& c = GetParam();
  TapGame::Game* game = MakeGame();
  GameObject* confetti = GameObject::Create("Confetti");
  // Confetti and animator both start off, so finding them on shows that the win switched them on;
  // a loss must leave them as they are.
  confetti->SetActive(false);
  auto* anim = GameObject::Create("WinAnim")->AddComponent<Animator>();
  anim->SetEnabled(false);
  game->objConfesti = confetti;
  game->_animWin = anim;
  // The probe gets its game when BeginGame collects the scene's items. Its Win and Lose then go
  // through that game and obey the same rule that the first result stands.
  ProbeItem* item = MakeProbe("A");
  world.Step(0.02);
  game->BeginGame(false);

  for (const std::string& call : c.calls) {
    if (call == "win") game->SetWin();
    if (call == "lose") game->SetLose();
    if (call == "itemWin") item->Win();
    if (call == "itemLose") item->Lose();
  }
  EXPECT_EQ(game->GetRunState(), c.expected);
  EXPECT_EQ(game->HasEnd(), c.expected == RunState::WIN || c.expected == RunState::LOSE);
  EXPECT_EQ(game->HasWon(), c.expected == RunState::WIN);
  EXPECT_EQ(game->HasLost(), c.expected == RunState::LOSE);
  EXPECT_EQ(confetti->IsActiveSelf(), c.celebrated);
  EXPECT_EQ(anim->IsEnabled(), c.celebrated);
}

// The lambda turns each case's name into part of the test's name, so the names must be unique and
// hold just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    BaseGame, GameResult,
    ::testing::Values(ResultCase{"StillRunning", {}, RunState::RUNNING, false},
                      ResultCase{"Win", {"win"}, RunState::WIN, true},
                      ResultCase{"LoseAfterWinKeepsWin", {"win", "lose"}, RunState::WIN, true},
                      ResultCase{"WinAfterLoseKeepsLose", {"lose", "win"}, RunState::LOSE, false},
                      ResultCase{"ItemWinsForItsGame", {"itemWin", "lose"}, RunState::WIN, true},
                      ResultCase{"ItemLosesForItsGame", {"itemLose", "itemWin"}, RunState::LOSE, false}),
    [](const ::testing::TestParamInfo<ResultCase>& info) { return std::string(info.param.name); });

TEST_F(GameFixture, ItemWithoutAGameEndsNothing) {
  // With collecting turned off the probe is never given a game, so its Win and Lose have nothing
  // to act on and the running game goes on.
  TapGame::Game* game = MakeGame(false);
  ProbeItem* loose = MakeProbe("Loose");
  world.Step(0.02);
  game->BeginGame(false);
  loose->Win();
  loose->Lose();
  EXPECT_TRUE(game->IsRunning());
}

// ---- updates -------------------------------------------------------------------

TEST_F(GameFixture, ItemsAreSteppedOnlyWhileTheGameRuns) {
  TapGame::Game* game = MakeGame();
  MakeProbe("A");
  // Long enough for two fixed steps of 0.02 with nothing left over, so the count of fixed steps
  // after BeginGame starts from zero.
  world.Step(0.04);
  EXPECT_TRUE(TakeLog().empty()) << "nothing reaches items before BeginGame";

  game->BeginGame(false);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"A:Begin"}));
  world.Step(0.05);
  // 0.05 s of frame: two fixed steps of 0.02 (the remainder carries over).
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"A:Fixed 0.02", "A:Fixed 0.02", "A:Update 0.05", "A:Late 0.05"}));
  EXPECT_FLOAT_EQ(game->GetDeltaTime(), 0.05f);

  game->SetLose();
  world.Step(0.05);
  EXPECT_TRUE(TakeLog().empty());
  EXPECT_FLOAT_EQ(game->GetDeltaTime(), 0.05f) << "the frame's duration is kept whatever the state";
}

TEST_F(GameFixture, BeginAddsActiveSceneItemsInSceneOrderUnlessTurnedOff) {
  // Each pass builds its own level under one root and destroys it at the end, so the second pass
  // cannot pick up items of the first.
  for (bool autoAdd : {true, false}) {
    SCOPED_TRACE(autoAdd ? "autoAddSceneItems on" : "autoAddSceneItems off");
    GameObject* root = GameObject::Create("Level");
    TapGame::Game* game = GameObject::Create("Game", root->GetTransform())->AddComponent<TapGame::Game>();
    game->autoAddSceneItems = autoAdd;
    MakeProbe("A", root->GetTransform());
    ProbeItem* b = MakeProbe("B", root->GetTransform());
    // C hangs below B and still counts as a scene item. It follows B because the scene is walked
    // parent first, while Hidden is left out because its object is inactive.
    MakeProbe("C", b->GetTransform());
    MakeProbe("Hidden", root->GetTransform())->GetGameObject()->SetActive(false);
    world.Step(0.02);
    // Drops anything logged during the start step, so the next check sees just what BeginGame
    // causes.
    ProbeItem::Log().clear();

    game->BeginGame(false);
    if (autoAdd) {
      EXPECT_EQ(TakeLog(), (std::vector<std::string>{"A:Begin", "B:Begin", "C:Begin"}));
      EXPECT_EQ(Labels(game), (std::vector<std::string>{"A", "B", "C"}));
      EXPECT_EQ(b->GetGame(), game);
    } else {
      EXPECT_TRUE(TakeLog().empty());
      EXPECT_TRUE(game->GetGameItems().empty());
    }
    DestroyImmediate(root);
  }
}

TEST_F(GameFixture, ItemDeletedDuringItsUpdateLeavesAtTheNextUpdateAfterItsEnd) {
  TapGame::Game* game = MakeGame();
  MakeProbe("A");
  ProbeItem* b = MakeProbe("B");
  MakeProbe("C");
  world.Step(0.02);
  game->BeginGame(false);
  b->deleteOnUpdate = true;
  // A Ref reads as null once its object is destroyed, so it can be tested after the removal, when
  // a plain pointer would dangle.
  Ref<GameObject> bObject = b->GetGameObject();
  TakeLog();

  // B marks itself deleted inside its own Update. Its Late call in the same frame is already
  // skipped, but its entry stays in the list, so the walk in progress does not shift under C.
  world.Step(0.02);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"A:Fixed 0.02", "B:Fixed 0.02", "C:Fixed 0.02", "A:Update 0.02",
                                                 "B:Update 0.02", "C:Update 0.02", "A:Late 0.02", "C:Late 0.02"}));
  EXPECT_EQ(Labels(game), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_TRUE(bObject);

  // Fixed steps pass over the marked item, and the update walk then removes it at its old place
  // between A and C. That is why "B:End" stands where "B:Update" would have been.
  world.Step(0.02);
  // "B:End", not "B:End owned": the game is cleared before the item's EndGame.
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"A:Fixed 0.02", "C:Fixed 0.02", "A:Update 0.02", "B:End",
                                                 "C:Update 0.02", "A:Late 0.02", "C:Late 0.02"}));
  EXPECT_FALSE(bObject) << "its object is destroyed at the end of that frame";
  EXPECT_EQ(Labels(game), (std::vector<std::string>{"A", "C"}));
}

TEST_F(GameFixture, ItemAddedDuringTheWalkWaitsForTheNextFrameAndStays) {
  TapGame::Game* game = MakeGame();
  ProbeItem* a = MakeProbe("A");
  ProbeItem* b = MakeProbe("B");
  MakeProbe("C");
  world.Step(0.02);
  game->BeginGame(false);
  b->Delete();              // removed in this walk, before the new item is appended...
  a->spawnOnUpdate = "D";   // ...which must survive the cut of the list's tail
  TakeLog();

  // D is appended while A updates. It gets its Begin at once but no Update, because the walk
  // covers just the items that were there when it started; the late walk comes afterwards and does
  // reach it. Taking B out turns A, B, C, D into A, C, D, so the closing of the gap must move D
  // along as well.
  world.Step(0.02);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"A:Fixed 0.02", "C:Fixed 0.02", "A:Update 0.02", "D:Begin", "B:End",
                                                 "C:Update 0.02", "A:Late 0.02", "C:Late 0.02", "D:Late 0.02"}));
  EXPECT_EQ(Labels(game), (std::vector<std::string>{"A", "C", "D"}));

  // From the second frame on D is an ordinary item and gets fixed, normal and late updates, after
  // the older ones.
  world.Step(0.02);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"A:Fixed 0.02", "C:Fixed 0.02", "D:Fixed 0.02", "A:Update 0.02",
                                                 "C:Update 0.02", "D:Update 0.02", "A:Late 0.02", "C:Late 0.02",
                                                 "D:Late 0.02"}));
}

TEST_F(GameFixture, CleanupDestroysItemsMarkedDeletedWhenTheGameEnds) {
  TapGame::Game* game = MakeGame();
  ProbeItem* a = MakeProbe("A");
  ProbeItem* b = MakeProbe("B");
  world.Step(0.02);
  game->BeginGame(false);
  Ref<GameObject> aObject = a->GetGameObject(), bObject = b->GetGameObject();
  // Marked while the game runs, but the game ends before an update walk can remove it. The step
  // below must still destroy the object, although it calls no item and logs no "B:End".
  b->Delete();
  game->SetWin();
  TakeLog();

  world.Step(0.02);
  EXPECT_TRUE(TakeLog().empty()) << "no update reaches the items of an ended game";
  EXPECT_FALSE(bObject);
  EXPECT_TRUE(aObject);
  // The size stays 2 although B's object is gone, so whoever reads the list after the end has to
  // expect entries that are null.
  EXPECT_EQ(game->GetGameItems().size(), 2u) << "the list keeps its entries";
}

TEST_F(GameFixture, ItemDestroyedBehindTheGamesBackIsDropped) {
  TapGame::Game* game = MakeGame();
  MakeProbe("A");
  ProbeItem* b = MakeProbe("B");
  world.Step(0.02);
  game->BeginGame(false);
  // Goes around Delete, so the game is not told and finds an empty reference in its list. The next
  // step drops that entry without an End call, as there is no item left to receive it.
  DestroyImmediate(b->GetGameObject());
  TakeLog();
  // Half a fixed step, so no fixed update is due and the log holds just Update and Late lines.
  world.Step(0.01);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"A:Update 0.01", "A:Late 0.01"}));
  EXPECT_EQ(Labels(game), (std::vector<std::string>{"A"}));
}

TEST_F(GameFixture, SecondRegistrationNeitherResetsNorDoublesAnItem) {
  TapGame::Game* game = MakeGame(false);
  ProbeItem* a = MakeProbe("A");
  MakeProbe("B");
  world.Step(0.02);
  // The log is not taken between this call and BeginGame, so the single "A:Begin" expected below
  // covers both registrations.
  game->AddObject(a);  // registered by hand at creation, then found again at begin
  game->autoAddSceneItems = true;
  // Must exist before BeginGame, since that call logs the warning about the second registration.
  platform::log::Capture capture;
  game->BeginGame(false);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"A:Begin", "B:Begin"}));
  EXPECT_EQ(Labels(game), (std::vector<std::string>{"A", "B"}));
  EXPECT_TRUE(capture.Contains("BaseGame: A is already in play"));

  // An item marked deleted but not yet removed comes back in its old place.
  a->Delete();
  // Adding A again before a walk has removed it cancels the deletion. A gets a new Begin but no
  // End, and stays ahead of B instead of moving to the back.
  game->AddObject(a);
  world.Step(0.01);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"A:Begin", "A:Update 0.01", "B:Update 0.01", "A:Late 0.01",
                                                 "B:Late 0.01"}));
  EXPECT_EQ(Labels(game), (std::vector<std::string>{"A", "B"}));
}

// ---- haptic throttle ---------------------------------------------------------------

struct HapticCase {
  const char* name;
  std::vector<int> requestFrames;  // frames (from 1) before which IsWillHaptic is set
  std::vector<int> pulseFrames;
};

class HapticThrottle : public GameFixture, public ::testing::WithParamInterface<HapticCase> {
 protected:
  // The observer holds references to local variables of the test body, which are gone by now, so
  // it must not stay set for later tests.
  void TearDown() override { HapticFeedback::SetObserver(nullptr); }
};

TEST_P(HapticThrottle, PulsesAtMostOncePerTenthOfASecondOfUpdates) {
  const HapticCase& c = GetParam();
  TapGame::Game* game = MakeGame();
  world.Step(0.05);
  game->BeginGame(false);
  std::vector<int> pulses;
  // Declared outside the loop because the observer reads it to record the frame in which a pulse
  // arrives.
  int frame = 0;
  HapticFeedback::SetObserver([&](UIFeedbackType type) {
    EXPECT_EQ(type, UIFeedbackType::ImpactLight);
    pulses.push_back(frame);
  });
  for (frame = 1; frame <= 10; ++frame) {
    // The request is set before the step, so the update of that same frame already sees it.
    if (std::find(c.requestFrames.begin(), c.requestFrames.end(), frame) != c.requestFrames.end())
      game->IsWillHaptic = true;
    world.Step(0.05);  // 0.05 s per frame: the 0.1 s interval is two updates
  }
  EXPECT_EQ(pulses, c.pulseFrames);
}

// After a pulse, 0.1 s must run off before the next, and that time passes just while a request
// waits. For requests at 1 and 2, frames 2 and 3 use up the 0.1 s and frame 4 pulses; a third
// request at 3 joins the waiting one. For 1 and 6, frames 2 to 5 do not count, so frames 6 and 7
// run the time off and frame 8 pulses.
INSTANTIATE_TEST_SUITE_P(
    BaseGame, HapticThrottle,
    ::testing::Values(HapticCase{"OneRequestPulsesAtOnce", {1}, {1}},
                      HapticCase{"ConsecutiveRequestsPulseATenthApart", {1, 2}, {1, 4}},
                      HapticCase{"RequestsWhilePendingMerge", {1, 2, 3}, {1, 4}},
                      HapticCase{"TimerRunsOnlyWhileARequestWaits", {1, 6}, {1, 8}},
                      HapticCase{"NoRequestNoPulse", {}, {}}),
    [](const ::testing::TestParamInfo<HapticCase>& info) { return std::string(info.param.name); });

// ---- helpers beside the level's game --------------------------------------------

namespace {
// A game object that only serves the level's game.
class HelperGame : public BaseGame::Game<TapGame::Game, TapGame::GameItem> {
 public:
  // Makes FindLevelGame pass over this game and keeps its start from touching the level's light.
  bool IsHelper() const override { return true; }
};
}  // namespace

TEST_F(GameFixture, TheLevelsGameIsTheFirstThatIsNotAHelperAndHelpersLeaveTheLightAlone) {
  EXPECT_EQ(BaseGame::FindLevelGame(), nullptr);
  GameObject* root = GameObject::Create("Level");
  // Created before the level's game so that it comes first in the scene, the order in which a
  // plain search for a game would return the wrong one.
  auto* helper = GameObject::Create("Track", root->GetTransform())->AddComponent<HelperGame>();
  EXPECT_EQ(BaseGame::FindLevelGame(), nullptr) << "a helper alone is no level game";
  TapGame::Game* game = GameObject::Create("Game", root->GetTransform())->AddComponent<TapGame::Game>();
  GameObject* light = GameObject::Create("Light");
  light->SetActive(false);
  game->objLight = light;
  // Checks the setup itself: if the helper were not found first, the next two checks would pass
  // without showing that helpers are skipped.
  ASSERT_EQ(FindObjectOfType<BaseGame::BaseGame>(), helper) << "the helper comes first in the scene";
  EXPECT_EQ(BaseGame::FindLevelGame(), game);
  EXPECT_EQ(BaseGame::FindLevelGame(root->GetScene()), game);
  // Runs the start of both games in one frame, the helper's included. The light must come out on,
  // whichever of them starts first.
  world.Step(0.02);
  EXPECT_TRUE(light->IsActiveSelf()) << "the helper's start does not put the level's light out";
}

// ---- reduced motion ---------------------------------------------------------------

TEST_F(GameFixture, ReducedMotionShortensTheWinConfettiAndLeavesTheWinAlone) {
  struct Case {
    bool reducedMotion;
    int count;
    float lifetime, largest, repeat;
  };
  // The burst is set up alike in both rows. Reduced motion takes 80 particles to 24 (0.3 times),
  // the lifetime of 2.5 to 1.25 (half) and the largest size of 0.22 to 0.132 (0.6 times), and it
  // turns the repeat off.
  const Case cases[] = {{false, 80, 2.5f, 0.22f, 1.0f}, {true, 24, 1.25f, 0.132f, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reducedMotion ? "reduced motion" : "full motion");
    ComfortSetting comfort;
    comfort.reducedMotion = c.reducedMotion;
    Comfort::Apply(comfort);
    TapGame::Game* game = MakeGame();
    GameObject* confetti = GameObject::Create("Confetti");
    // Kept inactive until the win, so the burst has not emitted anything before its values are
    // adapted.
    confetti->SetActive(false);
    auto* burst = GameObject::Create("Burst", confetti->GetTransform())->AddComponent<ParticleBurst>();
    burst->burstCount = 80;
    burst->lifetime = 2.5f;
    burst->sizeRange = {0.12f, 0.22f};
    burst->repeatInterval = 1.0f;
    game->objConfesti = confetti;
    world.Step(0.02);
    game->BeginGame(false);
    game->SetWin();
    EXPECT_TRUE(game->HasWon());
    EXPECT_TRUE(confetti->IsActiveSelf());
    EXPECT_EQ(burst->burstCount, c.count);
    EXPECT_FLOAT_EQ(burst->lifetime, c.lifetime);
    EXPECT_FLOAT_EQ(burst->sizeRange.y, c.largest);
    EXPECT_EQ(burst->repeatInterval, c.repeat);
    // One step lets the burst emit, which shows that the reduced count reaches the particles and
    // not just the field.
    world.Step(0.02);
    EXPECT_EQ(burst->Particles().size(), static_cast<std::size_t>(c.count));
  }
  // The comfort setting is global and the last case leaves reduced motion on, so it is put back
  // for the tests that follow.
  Comfort::Reset();
}
