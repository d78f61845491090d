// The shipped levels, loaded from the packaged assets with the packaged
// sound system, played headless by the solver through injected pointer
// input.

#include <gtest/gtest.h>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/input/input.h"
#include "engine/render/render.h"
#include "platform/fs/fs.h"
#include "platform/log/log.h"
#include "src/audio/audio.h"
#include "src/games/DonutColorGame/DonutColorGame.h"
#include "tests/support/support.h"

namespace {

using DonutColorGame::BobItem;
using DonutColorGame::DonutItem;
using DonutColorGame::Game;
constexpr double DT = 0.02;

class DonutLevel : public ::testing::Test {
 protected:
  DonutLevel() {
    guard_.UseDataFolder(data_.Path());
    guard_.UseAssetRoot(platform::fs::AssetsPath());
  }
  // Members are destroyed in reverse order of declaration, which would take the guard and the data
  // folder before the world. Resetting here ends the world while both still exist.
  ~DonutLevel() override { world_.reset(); }

  // A fresh world with the start-up scene's sound system and the level, begun.
  Game* Load(const std::string& level, int seed) {
    // Assigning the new world directly would construct it while the old one was still alive; the
    // reset keeps the two from overlapping.
    world_.reset();
    world_ = std::make_unique<engine::World>(engine::WorldOptions{.simulatedRealTime = true, .seed = static_cast<uint32_t>(seed)});
    // A missing sound prefab does not stop the load. Played then answers false throughout, and the
    // solver test fails on its sound check.
    if (engine::Prefab* sounds = engine::Resources::LoadPrefab("Audio/SoundSystem")) engine::Instantiate(sounds);
    if (!engine::SceneManager::LoadScene(level, engine::LoadSceneMode::Additive)) return nullptr;
    // One frame has to pass before the game is looked up and begun, so that its start step has
    // run.
    world_->Step(DT);
    game_ = engine::FindObjectOfType<Game>();
    if (game_) game_->BeginGame(false);
    return game_;
  }
  // The condition is tested before each step, so one that already holds costs no frame. Reaching
  // the frame limit is not reported as a failure; callers must check the outcome themselves.
  int RunUntil(const std::function<bool()>& done, int frames) {
    int used = 0;
    for (; used < frames && !done(); ++used) world_->Step(DT);
    return used;
  }
  static bool Played(SoundIDs id) {
    SoundSystem* sounds = SoundSystem::Instance();
    if (!sounds || !sounds->SfxPool()) return false;
    // This finds a player that holds the clip at this moment, not a history of sounds. A player
    // given another clip no longer counts, so callers have to ask on every frame.
    for (const engine::Ref<engine::AudioSource>& player : *sounds->SfxPool())
      if (player && player->clip && player->clip.Get() == sounds->clips[static_cast<size_t>(id)].Get()) return true;
    return false;
  }
  static bool InView(engine::Vector3 world) {
    const engine::Vector3 p = engine::Camera::Main()->WorldToScreenPoint(world);
    // The depth test is needed because a point behind the camera can still project to coordinates
    // inside the screen.
    return p.z > 0 && p.x >= 0 && p.x <= engine::Screen::Width() && p.y >= 0 && p.y <= engine::Screen::Height();
  }
  static std::vector<std::string> Levels() {
    return BaseGame::LevelsOf("DonutColor");
  }
  // The mesh of a donut's shape mark: the one child of its body that is
  // neither the dough nor the icing.
  static std::string MarkOf(const DonutItem& donut) {
    // Every mesh besides the two named ones is added, as name, colon, mesh number and a space. An
    // unexpected extra mesh therefore changes the string, and a donut without a mark gives an
    // empty one.
    std::string mark;
    for (engine::MeshFilter* mesh : donut.GetGameObject()->GetComponentsInChildren<engine::MeshFilter>()) {
      const std::string& name = mesh->GetGameObject()->GetName();
      if (name != "Dough" && name != "Icing") mark += name + ":" + std::to_string(static_cast<int>(mesh->mesh)) + " ";
    }
    return mark;
  }

  std::unique_ptr<engine::World> world_;
  Game* game_ = nullptr;

 private:
  testsupport::TempFolder data_{"dw-donut-level"};
  testsupport::StateGuard guard_;
};

TEST_F(DonutLevel, EveryShippedLevelIsSolvableAndRisesInDifficulty) {
  const std::vector<std::string> levels = Levels();
  ASSERT_GE(levels.size(), 4u);
  // Difficulty is the length of a shortest winning plan. Equal lengths are accepted, and starting
  // from 0 lets the first level pass with any length.
  size_t previousMoves = 0;
  for (const std::string& level : levels) {
    SCOPED_TRACE(level);
    ASSERT_NE(Load(level, 1), nullptr);
    // The generated levels, after the hand-made ones, climb a curve of their own.
    if (level == BaseGame::MiniGameName(level) + "_Gen01") previousMoves = 0;
    const DonutColorGame::Board board = game_->GetBoard();
    const auto moves = DonutColorGame::FindWinningMoves(board, game_->totalColor);
    ASSERT_TRUE(moves.has_value());
    EXPECT_FALSE(moves->empty()) << "a level does not start won";
    EXPECT_GE(moves->size(), previousMoves) << "a level takes no fewer moves than the one before";
    previousMoves = moves->size();
    EXPECT_EQ(game_->CompleteScore, game_->totalColor) << "the bar fills when every colour is gathered";
  }
}

TEST_F(DonutLevel, EveryShippedLevelIsWonByItsSolverWithEverySeed) {
  for (const std::string& level : Levels()) {
    // Steps through seeds 1, 3 and 5.
    for (int seed = 1; seed <= 5; seed += 2) {
      SCOPED_TRACE(level + " seed " + std::to_string(seed));
      // Capturing starts before the load, so a warning raised while the level is being built also
      // fails the test.
      platform::log::Capture log;
      ASSERT_NE(Load(level, seed), nullptr);

      // A finished-looking level: lit, seen whole by the main camera, confetti for the win.
      ASSERT_NE(engine::Camera::Main(), nullptr);
      EXPECT_NE(engine::Camera::Main()->GetComponent<engine::PhysicsRaycaster>(), nullptr);
      EXPECT_NE(engine::RenderSystem::Current().MainLight(), nullptr);
      ASSERT_TRUE(game_->objConfesti);
      EXPECT_TRUE(game_->cameraShake);
      std::map<int, std::string> marks;
      std::set<std::string> distinct;
      for (int i = 0; i < game_->BobCount(); ++i) {
        const BobItem* bob = game_->GetBob(i);
        ASSERT_NE(bob, nullptr);
        EXPECT_TRUE(InView(bob->GetTransform()->GetPosition())) << "peg " << i;
        // The highest point a donut reaches above its peg, so a lifted donut is checked to stay on
        // screen as well.
        EXPECT_TRUE(InView(bob->GetTransform()->GetPosition() + engine::Vector3(0, Game::LIFT_NODE_Y + Game::LIFT_Y, 0)))
            << "peg " << i << ", lifted";
        for (const engine::Ref<DonutItem>& donut : bob->_listDonuts) {
          const std::string mark = MarkOf(*donut);
          EXPECT_FALSE(mark.empty()) << "every donut carries a shape mark";
          // emplace keeps the mark first met for a colour and hands it back for later donuts,
          // which are compared with it. Only a new colour reaches the set, so three colours
          // sharing two marks would give 2 distinct against 3.
          auto [it, added] = marks.emplace(donut->ColorID, mark);
          EXPECT_EQ(it->second, mark) << "one mark per colour";
          if (added) distinct.insert(mark);
        }
      }
      EXPECT_EQ(static_cast<int>(marks.size()), game_->totalColor);
      EXPECT_EQ(distinct.size(), marks.size()) << "each colour its own mark";

      engine::GameObject* bot = engine::GameObject::Create("Bot", game_->GetTransform());
      BaseGame::Solver* solver = BaseGame::CreateSolver(level, *bot);
      ASSERT_NE(solver, nullptr);
      solver->Begin(game_);
      bool lifted = false, dropped = false;
      // The condition also samples the sounds once a frame and latches what it hears, since a clip
      // may be gone from the pool by the end. The limit of 20000 frames is 400 simulated seconds.
      RunUntil([&] {
        lifted = lifted || Played(SoundIDs::SFX_DONUT_UP_1);
        dropped = dropped || Played(SoundIDs::SFX_DONUT_DOWN_1);
        return game_->HasEnd();
      }, 20000);
      EXPECT_TRUE(game_->HasWon());
      EXPECT_TRUE(lifted && dropped) << "lifts and drops are heard";
      EXPECT_TRUE(game_->GetBoard().IsWon(game_->totalColor));
      EXPECT_TRUE(game_->objConfesti->IsActiveInHierarchy());
      for (int i = 0; i < game_->BobCount(); ++i) {
        const BobItem* bob = game_->GetBob(i);
        ASSERT_TRUE(bob->_animation);
        EXPECT_EQ(bob->_animation->GetGameObject()->IsActiveInHierarchy(), !bob->IsEmpty())
            << "peg " << i << ": filled pegs show their success effect";
      }
      EXPECT_FALSE(log.Contains("not as planned")) << "every tap was read as meant";
      EXPECT_TRUE(log.AtLeast(platform::log::Level::Warning).empty())
          << ::testing::PrintToString(log.AtLeast(platform::log::Level::Warning));
    }
  }
}

TEST_F(DonutLevel, TheSolverSearchesAgainWhenTheDonutsAreMovedBehindItsBack) {
  ASSERT_NE(Load("DonutColor_2", 1), nullptr);
  engine::GameObject* bot = engine::GameObject::Create("Bot", game_->GetTransform());
  BaseGame::Solver* solver = BaseGame::CreateSolver("DonutColor_2", *bot);
  ASSERT_NE(solver, nullptr);
  // The solver's plan is the search's first answer.
  const auto plan = DonutColorGame::FindWinningMoves(game_->GetBoard(), game_->totalColor);
  ASSERT_TRUE(plan && !plan->empty());
  // The comparison with this move works only if the search gives the same answer for the same
  // board, as the solver searches for itself.
  const DonutColorGame::Move first = plan->front();
  platform::log::Capture log;
  solver->Begin(game_);
  // Once the solver has lifted its first donut, another finger drops it on
  // a peg with room that the plan did not choose.
  RunUntil([this] { return game_->activeDonut && game_->canTap; }, 500);
  // The wait may also have run out after 500 frames, or 10 seconds, so the lift is confirmed
  // before the board is disturbed.
  ASSERT_TRUE(game_->activeDonut);
  ASSERT_EQ(game_->oldPos, first.from);
  // The peg must differ from both ends of the planned move and have room. Dropping on the origin
  // or on a full peg would put the donut back and leave the board unchanged, and the planned
  // target would simply carry out the plan.
  int elsewhere = -1;
  for (int i = 0; i < game_->BobCount() && elsewhere < 0; ++i)
    if (i != first.from && i != first.to && game_->GetBob(i)->GetDonutCount() < DonutColorGame::PEG_CAPACITY) elsewhere = i;
  ASSERT_GE(elsewhere, 0);
  game_->OnTapID(elsewhere);
  RunUntil([this] { return game_->HasEnd(); }, 20000);
  EXPECT_TRUE(game_->HasWon());
  // The message has to be logged below warning level, as the next check allows no warnings.
  EXPECT_TRUE(log.Contains("not as planned"));
  EXPECT_TRUE(log.AtLeast(platform::log::Level::Warning).empty())
      << ::testing::PrintToString(log.AtLeast(platform::log::Level::Warning));
}

}  // namespace
