// The shipped pull levels, loaded from the packaged assets and played
// headless through injected pointer input by the registered solver with
// every seed the autoplay checks use; and the rehearsals the solver searches
// with, which must tell a winning order of pulls from a losing one.

#include <algorithm>
#include <string>
#include <vector>

#include "engine/render/render.h"
#include "tests/src/games/PullGame/pull_fixture.h"

namespace pulltest {
namespace {

TEST_F(PullTest, EveryShippedLevelIsWonByItsSolverWithEverySeed) {
  const std::vector<std::string> levels = BaseGame::LevelsOf("Pull");
  ASSERT_GE(levels.size(), 3u);
  bool colourLevel = false, bombLevel = false;
  for (const std::string& level : levels) {
    for (uint64_t seed = 1; seed <= 5; ++seed) {
      SCOPED_TRACE(level + " seed " + std::to_string(seed));
      platform::log::Capture log;
      ASSERT_NE(Load(level, seed), nullptr);
      EXPECT_NE(engine::Camera::Main()->GetComponent<engine::PhysicsRaycaster>(), nullptr);
      EXPECT_NE(engine::RenderSystem::Current().MainLight(), nullptr);
      colourLevel = colourLevel || game_->IsColorVariant();
      bombLevel = bombLevel || !engine::FindObjectsOfType<BombItem>().empty();
      engine::GameObject* bot = engine::GameObject::Create("Bot", game_->GetTransform());
      BaseGame::Solver* solver = BaseGame::CreateSolver(level, *bot);
      ASSERT_NE(solver, nullptr);
      solver->Begin(game_);
      RunUntil([&] { return game_->HasEnd(); }, 180);
      EXPECT_TRUE(game_->HasWon());
      EXPECT_GE(game_->GetScore(), game_->CompleteScore);
      EXPECT_TRUE(game_->objConfesti->IsActiveInHierarchy());
      EXPECT_TRUE(log.AtLeast(platform::log::Level::Warning).empty())
          << ::testing::PrintToString(log.AtLeast(platform::log::Level::Warning));
    }
  }
  EXPECT_TRUE(colourLevel) << "a level of the colour variant ships";
  EXPECT_TRUE(bombLevel) << "a level with a bomb ships";
}

// The indices of the named sticks among the ready game's sticks.
std::vector<int> Order(const Game& game, const std::vector<std::string>& names) {
  const std::vector<StickItem*> sticks = game.Sticks();
  std::vector<int> order;
  for (const std::string& name : names)
    for (size_t i = 0; i < sticks.size(); ++i)
      if (sticks[i]->GetGameObject()->GetName() == name) order.push_back(static_cast<int>(i));
  return order;
}

TEST_F(PullTest, RehearsalsTellWinningOrdersFromLosingOnes) {
  struct Case {
    const char* level;
    std::vector<std::string> order;
    bool wins;
  };
  const Case cases[] = {
      {"Pull_1", {"Stick"}, true},
      {"Pull_2", {"Middle Stick", "Left Stick", "Right Stick"}, false},   // the greys reach the jar alone
      {"Pull_2", {"Right Stick", "Left Stick", "Middle Stick"}, true},
      {"Pull_3", {"Lower Stick", "Upper Stick"}, false},                  // blue, unmixed, in the jar
      {"Pull_3", {"Upper Stick", "Lower Stick"}, true},
      {"Pull_4", {"Left Stick", "Right Stick", "Middle Stick", "Cup Stick"}, false},  // onto the bomb
      {"Pull_4", {"Cup Stick", "Left Stick", "Right Stick", "Middle Stick"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.level) + (c.wins ? " winning" : " losing"));
    ASSERT_NE(Load(c.level), nullptr);
    ASSERT_TRUE(RunUntil([&] { return game_->HasReady(); }, 2.0));
    const std::vector<int> order = Order(*game_, c.order);
    ASSERT_EQ(order.size(), c.order.size());
    const PullGame::RehearsalResult result = PullGame::Rehearse(c.level, game_, order);
    EXPECT_EQ(result.won, c.wins);
    EXPECT_EQ(result.lost, !c.wins);
    EXPECT_EQ(engine::World::TryCurrent(), world_.get()) << "the live world is current again";
    EXPECT_TRUE(game_->IsRunning()) << "the live game is untouched";
  }
}

TEST_F(PullTest, TheSearchFindsTheOnlyWinningPlaceOfTheMiddleStick) {
  ASSERT_NE(Load("Pull_4"), nullptr);
  ASSERT_TRUE(RunUntil([&] { return game_->HasReady(); }, 2.0));
  const std::vector<StickItem*> sticks = game_->Sticks();
  // From the join order, which opens the chamber first, so the search has to
  // go past several losing orders.
  std::vector<int> joined(sticks.size());
  for (size_t i = 0; i < joined.size(); ++i) joined[i] = static_cast<int>(i);
  ASSERT_EQ(sticks[0]->GetGameObject()->GetName(), "Middle Stick");
  const std::vector<int> best = PullGame::BestOrder("Pull_4", game_, joined);
  ASSERT_EQ(best.size(), sticks.size());
  const auto at = [&](const std::string& name) {
    return std::find_if(best.begin(), best.end(), [&](int i) { return sticks[static_cast<size_t>(i)]->GetGameObject()->GetName() == name; }) - best.begin();
  };
  EXPECT_EQ(at("Middle Stick"), 3) << "the chamber opens last";
  EXPECT_TRUE(PullGame::Rehearse("Pull_4", game_, best).won);
}

TEST_F(PullTest, ARehearsalLeavesTheLiveRandomStreamIndependentOfWhatItPlayed) {
  std::vector<float> next;
  for (const std::vector<int>& order : {std::vector<int>{0, 1, 2}, std::vector<int>{2, 1, 0}}) {
    ASSERT_NE(Load("Pull_2", 7), nullptr);
    ASSERT_TRUE(RunUntil([&] { return game_->HasReady(); }, 2.0));
    PullGame::Rehearse("Pull_2", game_, order);
    next.push_back(engine::Random::Value());
  }
  EXPECT_EQ(next[0], next[1]);
}

}  // namespace
}  // namespace pulltest
