// The shipped review levels, loaded from the packaged assets with the
// packaged sound system and played headless through injected pointer input
// by the registered solver, with every seed the autoplay checks use.

#include "engine/render/render.h"
#include "tests/src/games/ReviewGame/review_fixture.h"

namespace reviewtest {
namespace {

// True if any effect player holds a clip whose id lies in from..to, both ends included. It sees
// only what the players hold at that moment, so a caller asks again every frame.
bool Played(SoundIDs from, SoundIDs to) {
  SoundSystem* sounds = SoundSystem::Instance();
  if (!sounds || !sounds->SfxPool()) return false;
  for (const engine::Ref<engine::AudioSource>& player : *sounds->SfxPool())
    for (int id = static_cast<int>(from); id <= static_cast<int>(to); ++id)
      if (player && player->clip && player->clip.Get() == sounds->clips[static_cast<size_t>(id)].Get()) return true;
  return false;
}

TEST_F(ReviewTest, EveryShippedLevelIsWonByItsSolverWithEverySeed) {
  const std::vector<std::string> levels = BaseGame::LevelsOf("Review");
  ASSERT_GE(levels.size(), 3u);
  for (const std::string& level : levels) {
    for (uint64_t seed = 1; seed <= 5; ++seed) {
      SCOPED_TRACE(level + " seed " + std::to_string(seed));
      // Begun before Load, so a warning during loading fails the test as well.
      platform::log::Capture log;
      ASSERT_NE(Load(level, seed), nullptr);
      ASSERT_NE(engine::Camera::Main(), nullptr);
      EXPECT_NE(engine::Camera::Main()->GetComponent<engine::PhysicsRaycaster>(), nullptr);
      EXPECT_NE(engine::RenderSystem::Current().MainLight(), nullptr);
      // A score lights the star at the old score, so each point up to CompleteScore needs its own
      // star.
      ASSERT_EQ(game_->_stars.size(), static_cast<size_t>(game_->CompleteScore));
      engine::GameObject* bot = engine::GameObject::Create("Bot", game_->GetTransform());
      BaseGame::Solver* solver = BaseGame::CreateSolver(level, *bot);
      ASSERT_NE(solver, nullptr);
      solver->Begin(game_);
      // These are latched across frames, because a player may have taken another clip by the time
      // the game ends.
      bool whoosh = false, collect = false, negative = false;
      RunUntil([&] {
        whoosh = whoosh || Played(SoundIDs::SFX_WHOOP_SMALL_1, SoundIDs::SFX_WHOOP_SMALL_4);
        collect = collect || Played(SoundIDs::SFX_COLLECT_ITEM_1, SoundIDs::SFX_COLLECT_ITEM_4);
        // A score below 0 on the channel means non-food reached the basket's floor, which the
        // final score would no longer show.
        for (int v : recorder_->values) negative = negative || v < 0;
        // The solver has 120 s of simulated time; if that runs out, the win check below fails.
        return game_->HasEnd();
      }, 120);
      EXPECT_TRUE(game_->HasWon());
      EXPECT_EQ(game_->GetScore(), game_->CompleteScore);
      EXPECT_FALSE(negative) << "the solver keeps non-food out of the basket";
      // Every star must have reached its Lit state, not merely have been triggered.
      for (const engine::Ref<engine::Animator>& star : game_->_stars) EXPECT_TRUE(star->IsInState("Lit"));
      EXPECT_TRUE(game_->objConfesti->IsActiveInHierarchy());
      EXPECT_TRUE(whoosh) << "a throw whooshes";
      EXPECT_TRUE(collect) << "a score chimes";
      EXPECT_TRUE(log.AtLeast(platform::log::Level::Warning).empty())
          << ::testing::PrintToString(log.AtLeast(platform::log::Level::Warning));
    }
  }
}

}  // namespace
}  // namespace reviewtest
