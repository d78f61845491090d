// The shipped fruit-forecast levels, loaded from the packaged assets with the
// packaged sound system and played headless through injected pointer input
// by the registered solver, with every seed the autoplay checks use.

#include <filesystem>

#include "engine/render/render.h"
#include "tests/src/games/FruitForecastGame/forecast_fixture.h"

namespace forecasttest {
namespace {

std::vector<std::string> Levels() {
  return BaseGame::LevelsOf("FruitForecast");
}

// Looks for a pooled player whose clip belongs to one of the ids from `from` to `to`, both
// included. Only the assigned clip is compared, not whether it is still sounding, and a player
// given another clip no longer shows the earlier one. A caller that must not miss a sound has to
// ask while the game runs.
bool Played(SoundIDs from, SoundIDs to) {
  SoundSystem* sounds = SoundSystem::Instance();
  if (!sounds || !sounds->SfxPool()) return false;
  for (const engine::Ref<engine::AudioSource>& player : *sounds->SfxPool())
    for (int id = static_cast<int>(from); id <= static_cast<int>(to); ++id)
      if (player && player->clip && player->clip.Get() == sounds->clips[static_cast<size_t>(id)].Get()) return true;
  return false;
}

TEST_F(ForecastTest, EveryShippedLevelIsWonByItsSolverWithEverySeed) {
  const std::vector<std::string> levels = Levels();
  ASSERT_GE(levels.size(), 3u);
  for (const std::string& level : levels) {
    for (uint64_t seed = 1; seed <= 5; ++seed) {
      SCOPED_TRACE(level + " seed " + std::to_string(seed));
      // Capturing starts before the load, so a warning given while the level is built fails the
      // run as well.
      platform::log::Capture log;
      ASSERT_NE(Load(level, seed), nullptr);
      ASSERT_NE(engine::Camera::Main(), nullptr);
      EXPECT_NE(engine::Camera::Main()->GetComponent<engine::PhysicsRaycaster>(), nullptr);
      EXPECT_NE(engine::RenderSystem::Current().MainLight(), nullptr);
      EXPECT_EQ(game_->GameMode, BaseGame::GAMEMODE::SCORE);
      ScoreRecorder* scores = RecordScores();

      engine::GameObject* bot = engine::GameObject::Create("Bot", game_->GetTransform());
      BaseGame::Solver* solver = BaseGame::CreateSolver(level, *bot);
      ASSERT_NE(solver, nullptr);
      solver->Begin(game_);
      bool caught = false, whoosh = false;
      // The condition also samples the sounds as the game runs, and each flag stays true once set.
      // The result of RunUntil is not tested here: a run that reaches the limit of 180 without
      // ending fails on HasWon below.
      RunUntil([&] {
        caught = caught || Played(SoundIDs::SFX_COLLECT_ITEM_1, SoundIDs::SFX_COLLECT_ITEM_4);
        whoosh = whoosh || Played(SoundIDs::SFX_WHOOP_SMALL_1, SoundIDs::SFX_WHOOP_SMALL_4);
        return game_->HasEnd();
      }, 180);
      EXPECT_TRUE(game_->HasWon());
      EXPECT_EQ(game_->GetScore(), game_->CompleteScore);
      EXPECT_TRUE(game_->objConfesti->IsActiveInHierarchy());
      EXPECT_TRUE(caught) << "a catch chimes";
      EXPECT_TRUE(whoosh) << "a swing of the basket whooshes";
      int caughtDroppings = 0;
      // The comparison adds 1 for each negative change, so this counts droppings caught and not
      // points lost.
      for (int v : scores->values) caughtDroppings += v < 0;
      EXPECT_EQ(caughtDroppings, 0) << "the solver dodges every dropping";
      EXPECT_TRUE(log.AtLeast(platform::log::Level::Warning).empty())
          << ::testing::PrintToString(log.AtLeast(platform::log::Level::Warning));
    }
  }
}

}  // namespace
}  // namespace forecasttest
