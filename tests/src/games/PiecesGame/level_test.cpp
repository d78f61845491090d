// The shipped pieces levels, loaded from the packaged assets with the
// packaged sound system and played headless through injected pointer input
// by the registered solver, with every seed the autoplay checks use.

#include <filesystem>

#include "engine/render/render.h"
#include "tests/src/games/PiecesGame/pieces_fixture.h"

namespace piecestest {
namespace {

std::vector<std::string> Levels() {
  return BaseGame::LevelsOf("Pieces");
}

// Scans the sound pool for a player whose clip is one of the ids from `from` to `to`, both
// included, so a range relies on the enum's values being consecutive. It compares the assigned
// clip and does not ask whether the player is still sounding. Without a sound system or a pool the
// answer is false.
bool Played(SoundIDs from, SoundIDs to) {
  SoundSystem* sounds = SoundSystem::Instance();
  if (!sounds || !sounds->SfxPool()) return false;
  for (const engine::Ref<engine::AudioSource>& player : *sounds->SfxPool())
    for (int id = static_cast<int>(from); id <= static_cast<int>(to); ++id)
      if (player && player->clip && player->clip.Get() == sounds->clips[static_cast<size_t>(id)].Get()) return true;
  return false;
}

TEST_F(PiecesTest, EveryShippedLevelIsWonByItsSolverWithEverySeed) {
  const std::vector<std::string> levels = Levels();
  ASSERT_GE(levels.size(), 3u);
  for (const std::string& level : levels) {
    for (uint64_t seed = 1; seed <= 5; ++seed) {
      SCOPED_TRACE(level + " seed " + std::to_string(seed));
      // Starts before Load, so a warning while the level loads fails the round just as one during
      // play does.
      platform::log::Capture log;
      ASSERT_NE(Load(level, seed), nullptr);
      ASSERT_NE(engine::Camera::Main(), nullptr);
      EXPECT_NE(engine::Camera::Main()->GetComponent<engine::PhysicsRaycaster>(), nullptr);
      EXPECT_NE(engine::RenderSystem::Current().MainLight(), nullptr);
      const size_t placed = game_->listPies.size();
      // At least one slot must start empty, or the solver would have nothing to place.
      EXPECT_LT(placed, static_cast<size_t>(Game::SLOTS));
      engine::GameObject* bot = engine::GameObject::Create("Bot", game_->GetTransform());
      BaseGame::Solver* solver = BaseGame::CreateSolver(level, *bot);
      ASSERT_NE(solver, nullptr);
      solver->Begin(game_);
      bool whoosh = false, landed = false;
      RunUntil([&] {
        // Sampled before each step and latched: a player shows only its current clip, so one look
        // after the game could miss an earlier sound.
        whoosh = whoosh || Played(SoundIDs::SFX_WHOOP_SMALL_1, SoundIDs::SFX_WHOOP_SMALL_3);
        landed = landed || Played(SoundIDs::SFX_IMPACT_SQUISHY_2, SoundIDs::SFX_IMPACT_SQUISHY_2);
        return game_->HasEnd();
      }, 180);
      // The result of RunUntil is dropped, so a game still unfinished after 180 simulated seconds
      // fails here.
      EXPECT_TRUE(game_->HasWon());
      EXPECT_EQ(game_->listPies.size(), static_cast<size_t>(Game::SLOTS));
      EXPECT_TRUE(game_->objConfesti->IsActiveInHierarchy());
      EXPECT_TRUE(whoosh) << "a turn of the tray whooshes";
      EXPECT_TRUE(landed) << "a landing piece thuds";
      EXPECT_TRUE(log.AtLeast(platform::log::Level::Warning).empty())
          << ::testing::PrintToString(log.AtLeast(platform::log::Level::Warning));
    }
  }
}

TEST_F(PiecesTest, TheSolverPlaysEachShippedLevelAsItsPlanSays) {
  for (const std::string& level : Levels()) {
    SCOPED_TRACE(level);
    ASSERT_NE(Load(level, 1), nullptr);
    // Taken before the solver begins, because the plan depends on the starting position and the
    // free slots, and play changes both.
    const PiecesGame::Solver::Plan plan = PiecesGame::Solver::PlanFrom(game_->currentPos, game_->FreeSlots());
    engine::GameObject* bot = engine::GameObject::Create("Bot", game_->GetTransform());
    BaseGame::Solver* solver = BaseGame::CreateSolver(level, *bot);
    ASSERT_NE(solver, nullptr);
    solver->Begin(game_);
    int turns = 0, passes = 0, at = game_->currentPos;
    RunUntil([&] {
      if (game_->currentPos != at) {
        at = game_->currentPos;
        ++turns;
        // Adds 1 when the slot just turned to already holds a piece, 0 when it is empty. The
        // starting slot is not counted, since `at` begins there.
        passes += game_->PieAt(at) != nullptr;
      }
      return game_->HasEnd();
    }, 180);
    EXPECT_TRUE(game_->HasWon());
    EXPECT_EQ(turns, plan.turns);
    EXPECT_EQ(passes, plan.passes);
  }
}

}  // namespace
}  // namespace piecestest
