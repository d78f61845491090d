// The shipped popcorn levels, loaded from the packaged assets with the
// packaged sound system and view stack, and played headless through
// injected pointer input by the registered solver, with every seed the
// autoplay checks use.

#include "engine/render/render.h"
#include "tests/src/games/PopCornGame/popcorn_fixture.h"

namespace popcorntest {
namespace {

bool Played(SoundIDs id) {
  SoundSystem* sounds = SoundSystem::Instance();
  if (!sounds || !sounds->SfxPool()) return false;
  for (const engine::Ref<engine::AudioSource>& player : *sounds->SfxPool())
    if (player && player->clip && player->clip.Get() == sounds->clips[static_cast<size_t>(id)].Get()) return true;
  return false;
}

TEST_F(PopCornTest, EveryShippedLevelIsWonByItsSolverWithEverySeed) {
  const std::vector<std::string> levels = BaseGame::LevelsOf("PopCorn");
  ASSERT_GE(levels.size(), 3u);
  for (const std::string& level : levels) {
    for (uint64_t seed = 1; seed <= 5; ++seed) {
      SCOPED_TRACE(level + " seed " + std::to_string(seed));
      platform::log::Capture log;
      ASSERT_NE(Load(level, seed), nullptr);
      ASSERT_NE(engine::Camera::Main(), nullptr);
      EXPECT_NE(engine::RenderSystem::Current().MainLight(), nullptr);
      EXPECT_FALSE(game_->listLine.empty());
      engine::GameObject* bot = engine::GameObject::Create("Bot", game_->GetTransform());
      BaseGame::Solver* solver = BaseGame::CreateSolver(level, *bot);
      ASSERT_NE(solver, nullptr);
      solver->Begin(game_);
      bool popped = false, counted = false;
      RunUntil([&] {
        popped = popped || Played(SoundIDs::SFX_IMPACT_SOFT_1);
        counted = counted || game_->IsChecking();
        return game_->HasEnd();
      }, 180);
      EXPECT_TRUE(game_->HasWon());
      EXPECT_TRUE(game_->AllLinesLit());
      EXPECT_TRUE(game_->objConfesti->IsActiveInHierarchy());
      EXPECT_TRUE(popped) << "a pop sounds";
      EXPECT_TRUE(counted);
      EXPECT_TRUE(log.AtLeast(platform::log::Level::Warning).empty())
          << ::testing::PrintToString(log.AtLeast(platform::log::Level::Warning));
    }
  }
}

// The hardest level's rim sits just above its top lines: a player who keeps
// popping after the lines are lit spills over it before the check ends. (How
// soon the heap reaches the rim depends on how the pieces fall, so a lucky
// heap can still be won this way; seed 1 spills.)
TEST_F(PopCornTest, HoldingOnPastTheLinesSpillsTheHardestLevelAndLoses) {
  const std::vector<std::string> levels = BaseGame::LevelsOf("PopCorn");
  ASSERT_FALSE(levels.empty());
  {
    ASSERT_NE(Load(levels.back(), 1), nullptr);
    game_->OnClickMe();
    bool counted = false;
    RunUntil([&] {
      counted = counted || game_->IsChecking();
      return game_->HasEnd();
    }, 60);
    EXPECT_TRUE(game_->HasLost());
    EXPECT_TRUE(counted) << "the lines were lit, but the popper never stopped";
    bool fell = false;
    for (PopCornItem* piece : engine::FindObjectsOfType<PopCornItem>())
      fell = fell || piece->GetTransform()->GetPosition().y < Game::LOSE_HEIGHT;
    EXPECT_TRUE(fell);
  }
}

}  // namespace
}  // namespace popcorntest
