// The game view follows the current game's score channel, and says so when a
// game it began does not run.

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/render/render.h"
#include "src/games/BallDropGame/BallDropGame.h"
#include "tests/src/ui/screens/screens_test_env.h"

namespace screenstest {
namespace {

// A game whose BeginGame forgets its base: it never leaves IDLE.
class ForgetfulGame : public BaseGame::Game<ForgetfulGame, class ForgetfulItem> {
 public:
  void BeginGame(bool /*isRefresh*/) override {}
};
class ForgetfulItem : public BaseGame::GameItem<ForgetfulGame, ForgetfulItem> {};

class GameViewScore : public GameViewTest {};

std::string ScoredTapScene(int completeScore) {
  return R"({ "objects": [ { "name": "Level", "components": [
    { "type": "TapGame.Game", "GameMode": "SCORE", "CompleteScore": )" +
         std::to_string(completeScore) + R"(, "ScoreEvent": "Test/Score" },
    { "type": "TapGame.ScreenSurface" } ] } ] })";
}

TEST_F(GameViewScore, TheDisplayFollowsTheCurrentGamesChannelOnly) {
  content.Write("resources/Test/Score.json", R"({"type": "IntEvent"})");
  content.Write("resources/Test/Other.json", R"({"type": "IntEvent"})");
  StartWith({"Tap_1", "Other_1"}, ScoredTapScene(10));
  content.Write("scenes/Other_1.json", TapGame::LevelScene("SCORE", 10));
  auto* channel = engine::Resources::Load<IntEvent>("Test/Score");
  ASSERT_NE(channel, nullptr);
  channel->Raise(3);
  channel->Raise(4);
  EXPECT_EQ(view->GetScore(), 7);
  EXPECT_EQ(view->l_score->text, "7/10");

  // The next level's game has no channel: the old one no longer feeds the view.
  Tap({100, 300});  // wins
  ResultView* result = WaitForResult();
  ASSERT_NE(result, nullptr);
  ASSERT_TRUE(StepUntil([&] { return result->IsNextButtonShown(); }));
  Tap(Centre(result->GetNextButtonScreenRect()));
  ASSERT_TRUE(RunsLevel("Other_1"));
  channel->Raise(5);
  EXPECT_EQ(view->GetScore(), 0);
  EXPECT_EQ(view->l_score->text, "0/10");
}

TEST_F(GameViewScore, AGameThatDoesNotRunAfterBeginLogsAWarningNamingTheLevel) {
  AllowWarnings("is not running");
  StartWith({"Idle_1"}, R"({ "objects": [ { "name": "Level", "components": [ { "type": "ScreensTest.ForgetfulGame" } ] } ] })");
  bool named = false;
  for (const std::string& line : log.AtLeast(platform::log::Level::Warning))
    named |= line.rfind("GameView: ", 0) == 0 && line.find("\"Idle_1\"") != std::string::npos &&
             line.find("is not running") != std::string::npos;
  EXPECT_TRUE(named);
}

// The fixture's scene folder holds only what a test writes: shipped levels are copied in.
void CopyShippedLevel(ContentRoot& content, const std::string& level) {
  std::ifstream shipped(std::string(std::getenv("DOODLEWICK_ASSETS")) + "/scenes/" + level + ".json");
  std::stringstream text;
  text << shipped.rdbuf();
  ASSERT_FALSE(text.str().empty()) << level;
  content.Write("scenes/" + level + ".json", text.str());
}

int LitLights() {
  int lit = 0;
  for (engine::Light* light : engine::FindObjectsOfType<engine::Light>()) lit += light->IsEnabled() ? 1 : 0;
  return lit;
}

// The shipped first ball-drop level, played to its win by its solver through
// the game view: the score display shows the real score all the way.
TEST_F(GameViewScore, BallDropPlayedByItsSolverShowsItsScoreUpToTheTarget) {
  CopyShippedLevel(content, "BallDrop_1");
  app->GenerateLevelList({"BallDrop_1"});
  view = PushAs<GameView>("UI/Views/Game");
  ASSERT_NE(view, nullptr);
  view->Begin();
  ASSERT_TRUE(RunsLevel("BallDrop_1"));
  auto* game = engine::FindObjectOfType<BallDropGame::Game>();
  ASSERT_NE(game, nullptr);
  ASSERT_EQ(game->GameMode, BaseGame::GAMEMODE::SCORE);
  engine::GameObject* host = engine::GameObject::Create("Solver");
  BaseGame::Solver* solver = BaseGame::CreateSolver("BallDrop_1", *host);
  ASSERT_NE(solver, nullptr);
  solver->Begin(game);

  const std::string target = std::to_string(game->CompleteScore);
  bool sawProgress = false;
  ASSERT_TRUE(StepUntil(
      [&] {
        const int shown = std::min(game->GetScore(), game->CompleteScore);
        if (!game->HasEnd()) {
          EXPECT_EQ(view->l_score->text, std::to_string(shown) + "/" + target) << "at " << game->GetScore();
          sawProgress |= shown > 0 && shown < game->CompleteScore;
        }
        return game->IsWin();
      },
      60 * 120))
      << "score " << game->GetScore();
  EXPECT_TRUE(sawProgress);
  EXPECT_EQ(view->l_score->text, target + "/" + target) << "the display reaches the target as the win sequence starts";
}

// Two shipped levels are on screen together while the view swaps them:
// exactly one light shines in every frame, so the scene is never lit twice
// and the incoming level is never drawn unlit.
TEST_F(GameViewScore, ExactlyOneLevelLightShinesInEveryFrameOfASwap) {
  CopyShippedLevel(content, "Sandwich_1");
  CopyShippedLevel(content, "Sandwich_2");
  app->GenerateLevelList({"Sandwich_1", "Sandwich_2"});
  view = PushAs<GameView>("UI/Views/Game");
  ASSERT_NE(view, nullptr);
  view->Begin();
  ASSERT_TRUE(RunsLevel("Sandwich_1"));
  EXPECT_EQ(LitLights(), 1);
  auto* game = engine::FindObjectOfType<BaseGame::BaseGame>();
  ASSERT_NE(game, nullptr);
  engine::GameObject* host = engine::GameObject::Create("Solver");
  BaseGame::Solver* solver = BaseGame::CreateSolver("Sandwich_1", *host);
  ASSERT_NE(solver, nullptr);
  solver->Begin(game);
  int most = 0, least = 1;
  const auto count = [&] {
    most = std::max(most, LitLights());
    least = std::min(least, LitLights());
  };
  ResultView* result = nullptr;
  ASSERT_TRUE(StepUntil([&] {
    count();
    return (result = manager->GetActiveView<ResultView>(UILayer::FOREGROUND)) != nullptr && result->IsNextButtonShown();
  }));
  Tap(Centre(result->GetNextButtonScreenRect()));
  count();
  ASSERT_TRUE(StepUntil([&] {
    count();
    return view->GetState() == GameView::State::RUN && view->GetLevelNameInPlay() == "Sandwich_2";
  }));
  Frames(3);
  count();
  EXPECT_EQ(most, 1) << "two levels were lit together";
  EXPECT_EQ(least, 1) << "a level was drawn unlit";
  EXPECT_EQ(LitLights(), 1) << "the new level is lit once its game runs";
}

}  // namespace
}  // namespace screenstest

DW_REGISTER_COMPONENT(screenstest::ForgetfulGame, "ScreensTest.ForgetfulGame") { BaseGame::DescribeGame(t); }
