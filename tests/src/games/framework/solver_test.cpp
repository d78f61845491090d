/*
 * Runs small levels in a World stepped by hand, to check how a solver is found by level name,
 * plays through injected pointer input and stops once its game is over. The fixture loads a level
 * it has written to a content folder and begins the game; its solver tests then put a solver on a
 * separate Bot object and hand it that game through Begin. The other tests need no level and check
 * the view helpers and the name registry, reading refusals from a log capture. Input takes effect
 * when the world is stepped, so checks on it follow a Step.
 */
#include <gtest/gtest.h>

#include "tests/support/support.h"
#include "platform/log/log.h"
#include "tests/support/tap_game/tap_game.h"

using namespace engine;

namespace {

// One tap ends the level: the left half of the screen wins, the right loses.
const char* TAP_LEVEL = R"({ "objects": [
  { "name": "Game", "components": [ { "type": "TapGame.Game", "GameMode": "SCORE", "CompleteScore": 1,
                                      "autoAddSceneItems": false } ] },
  { "name": "Surface", "components": [
      { "type": "TapGame.ScreenSurface" },
      { "type": "EventTrigger", "triggers": [ { "eventID": "PointerDown", "callback": [
          { "target": "Game", "component": "TapGame.Game", "method": "OnPointerDown" } ] } ] } ] } ] })";

// World and folder are built before SetUp runs; scene and game are borrowed pointers into the
// loaded world. A failed ASSERT in SetUp makes the test body be skipped, so tests use both without
// checking them.
class TapLevel : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.Write("scenes/build.json", R"({"scenes": ["TapGame_1"]})");
    folder.Write("scenes/TapGame_1.json", TAP_LEVEL);
    scene = SceneManager::LoadScene("TapGame_1", LoadSceneMode::Additive);
    ASSERT_TRUE(scene);
    // The loaded objects get one frame before the game is looked up and begun, so the tests start
    // from a level whose start step is over.
    world.Step(0.02);
    game = FindObjectOfType<TapGame::Game>();
    ASSERT_TRUE(game);
    game->BeginGame(false);
  }
  // Steps until the game ends, at most `frames` frames; the frames used.
  int RunUntilEnd(int frames = 30) {
    // Returns the full frame count when the game never ends, so callers must still check for a win
    // or loss. The default of 30 frames at 0.02 s is 0.6 s of play.
    int used = 0;
    while (used < frames && !game->HasEnd()) {
      world.Step(0.02);
      ++used;
    }
    return used;
  }

  World world;
  testsupport::ContentFolder folder;
  Scene* scene = nullptr;
  TapGame::Game* game = nullptr;
};

// Presses and never lets go.
class HoldingSolver : public BaseGame::SolverFor<TapGame::Game> {
 protected:
  Routine Play(TapGame::Game&) override {
    PointerDown({10, 10});
    // The condition is constantly false, so Play cannot finish by itself and only the end of the
    // game can bring the release.
    co_await WaitUntil{[] { return false; }};
  }
};

// Game and item each take the other as a template argument, so one name has to be declared ahead.
class OtherItem;
class OtherGame : public BaseGame::Game<OtherGame, OtherItem> {};
class OtherItem : public BaseGame::GameItem<OtherGame, OtherItem> {};

class OtherSolver : public BaseGame::SolverFor<OtherGame> {
 public:
  bool played = false;

 protected:
  Routine Play(OtherGame&) override {
    // Set in the first statement, so a false value afterwards proves that the body was not
    // entered.
    played = true;
    co_return;
  }
};

// Opens the screen helpers to the tests.
class ViewProbe : public BaseGame::Solver {
 public:
  using Solver::InView;
  using Solver::ScreenPoint;
  using Solver::ViewRect;

 protected:
  Routine Play(BaseGame::BaseGame&) override { co_return; }
};

}  // namespace

// While the banner is up the main camera draws above a strip at the bottom;
// a solver must keep its presses inside what the camera draws, not the screen.
TEST(SolverView, FollowsTheMainCamerasPartOfTheView) {
  World world;
  const float w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
  EXPECT_EQ(ViewProbe::ViewRect(), (Rect{0, 0, w, h}));  // no camera: the whole screen
  // With no camera to project through, a world point off the origin still maps to the screen's
  // middle.
  EXPECT_EQ(ViewProbe::ScreenPoint({1, 2, 3}), (Vector2{w / 2, h / 2}));

  GameObject* go = GameObject::Create("Main Camera");
  go->SetTag("MainCamera");
  go->GetTransform()->SetPosition({0, 0, -10});
  Camera* camera = go->AddComponent<Camera>();
  // The rect is in fractions of the screen. At a height of 1000 the strip is 250, the view spans
  // 250 to 1000, and its centre is at 625 instead of 500.
  camera->rect = {0, 0.25f, 1, 0.75f};
  const float strip = 0.25f * h;
  EXPECT_EQ(ViewProbe::ViewRect(), (Rect{0, strip, w, h - strip}));
  // The camera's centre is drawn at the centre of its part, not of the screen.
  const Vector2 centre = ViewProbe::ScreenPoint({0, 0, 0});
  EXPECT_NEAR(centre.x, w / 2, 1e-3);
  EXPECT_NEAR(centre.y, strip + (h - strip) / 2, 1e-3);

  // The margin shrinks the view from its edges: 10 above the strip is inside the view, but fails a
  // margin of 24. With margin 0 a point exactly on the edge counts as inside.
  const struct {
    const char* name;
    Vector2 point;
    float margin;
    bool inView;
  } cases[] = {
      {"the middle", {w / 2, h / 2}, 24, true},
      {"on the strip under the camera", {w / 2, strip / 2}, 0, false},
      {"on the part's lower edge", {w / 2, strip}, 0, true},
      {"within the margin of the lower edge", {w / 2, strip + 10}, 24, false},
      {"within the margin of the top", {w / 2, h - 10}, 24, false},
      {"left of the screen", {-1, h / 2}, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ViewProbe::InView(c.point, c.margin), c.inView);
  }
}

TEST_F(TapLevel, RegisteredSolverWinsTheLevelThroughPointerInput) {
  EXPECT_EQ(game->GameMode, BaseGame::GAMEMODE::SCORE);
  EXPECT_EQ(game->CompleteScore, 1);
  EXPECT_FALSE(game->autoAddSceneItems);

  GameObject* bot = GameObject::Create("Bot");
  // The scene name TapGame_1 is cut to TapGame, and the solver registered under that name is added
  // to the bot.
  BaseGame::Solver* solver = BaseGame::CreateSolver(scene->GetName(), *bot);
  ASSERT_TRUE(solver);
  solver->Begin(game);
  EXPECT_TRUE(solver->IsPlaying());
  RunUntilEnd();
  EXPECT_TRUE(game->HasWon());
  EXPECT_EQ(game->taps, 1);
  // The game can end after the solver has had its turn in a frame, so it gets one more to notice.
  world.Step(0.02);
  EXPECT_FALSE(solver->IsPlaying());
}

TEST_F(TapLevel, TapOnTheRightHalfLoses) {
  // Press and release are queued together, before any step; the level's callback listens to the
  // press alone.
  InputSystem::Current().InjectPointerDown(0, {Screen::Width() * 0.75f, 100});
  InputSystem::Current().InjectPointerUp(0, {Screen::Width() * 0.75f, 100});
  RunUntilEnd();
  EXPECT_TRUE(game->HasLost());
}

TEST_F(TapLevel, SolverLetsGoOfThePointerWhenTheGameEnds) {
  // The press lands on the surface, so take the surface away first.
  DestroyImmediate(FindGameObject("Surface"));
  auto* solver = GameObject::Create("Bot")->AddComponent<HoldingSolver>();
  solver->Begin(game);
  world.Step(0.02);
  EXPECT_TRUE(Input::GetMouseButton(0));

  // With the surface gone no tap can reach the game, so the test ends it directly while the button
  // is still held.
  game->SetWin();
  world.Step(0.02);  // the solver sees the end and releases...
  world.Step(0.02);  // ...which the input shows in the next frame
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(solver->IsPlaying());
}

TEST_F(TapLevel, SolverForAnotherGameTypePlaysNothing) {
  platform::log::Capture capture;
  auto* solver = GameObject::Create("Bot")->AddComponent<OtherSolver>();
  // The game is a TapGame::Game and the solver is made for OtherGame, so Begin refuses it with a
  // log line and leaves Play alone.
  solver->Begin(game);
  EXPECT_FALSE(solver->played);
  EXPECT_TRUE(capture.Contains("Solver: Bot cannot play Game"));
}

TEST(SolverRegistry, FindsASolverByTheMiniGameBeforeTheLastUnderscore) {
  struct Case {
    const char* level;
    const char* miniGame;
  };
  // Only the last underscore cuts: TapGame_Hard_2 keeps its first one. A name without any stays
  // whole, and _3 leaves an empty name.
  for (const Case& c : {Case{"TapGame_1", "TapGame"}, Case{"TapGame_Hard_2", "TapGame_Hard"},
                        Case{"TapGame", "TapGame"}, Case{"TapGame_", "TapGame"}, Case{"_3", ""}}) {
    EXPECT_EQ(BaseGame::MiniGameName(c.level), c.miniGame) << c.level;
  }
  EXPECT_TRUE(BaseGame::HasSolver("TapGame_12"));
  EXPECT_TRUE(BaseGame::HasSolver("TapGame"));
  // This asks for TapGame_Hard, and the lookup does not fall back to the shorter TapGame.
  EXPECT_FALSE(BaseGame::HasSolver("TapGame_Hard_2"));

  World world;
  platform::log::Capture capture;
  GameObject* bot = GameObject::Create("Bot");
  EXPECT_EQ(BaseGame::CreateSolver("Unknown_1", *bot), nullptr);
  EXPECT_TRUE(capture.Contains("Solver: no solver for level \"Unknown_1\""));
  EXPECT_TRUE(bot->GetComponentList().size() == 1) << "nothing but the transform was added";
}

TEST(SolverRegistry, KeepsTheFirstSolverOfAName) {
  platform::log::Capture capture;
  platform::log::SetConsoleEnabled(false);  // the refusal is an error line, expected here
  EXPECT_FALSE(BaseGame::RegisterSolver("TapGame", [](GameObject& host) -> BaseGame::Solver* {
    return host.AddComponent<HoldingSolver>();
  }));
  platform::log::SetConsoleEnabled(true);
  EXPECT_TRUE(capture.Contains("Solver: \"TapGame\" has a solver already"));

  World world;
  GameObject* bot = GameObject::Create("Bot");
  BaseGame::Solver* solver = BaseGame::CreateSolver("TapGame_1", *bot);
  // The refused factory would have made a HoldingSolver, so the cast tells which registration was
  // kept.
  EXPECT_NE(dynamic_cast<TapGame::Solver*>(solver), nullptr);
}
