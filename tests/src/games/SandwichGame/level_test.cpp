// The shipped levels, loaded from the packaged assets with the packaged
// sound system, played headless through injected pointer input.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "engine/input/input.h"
#include "engine/render/render.h"
#include "platform/fs/fs.h"
#include "platform/kv/kv.h"
#include "platform/log/log.h"
#include "src/audio/audio.h"
#include "src/games/SandwichGame/SandwichGame.h"
#include "tests/support/support.h"

namespace {

using SandwichGame::Game;
using State = SandwichGame::Game::State;
// Frames are a fixed 20 ms, so the frame budgets below are simulated time: 200 frames are 4 s, 500
// are 10 s and 5000 are 100 s.
constexpr double DT = 0.02;

// Holds one world at a time. Load replaces it and looks up the scene and the game again, so a raw
// pointer taken from an earlier level must not be used after the next Load.
class SandwichLevel : public ::testing::Test {
 protected:
  SandwichLevel() {
    guard_.UseDataFolder(data_.Path());
    guard_.UseAssetRoot(platform::fs::AssetsPath());
  }
  ~SandwichLevel() override {
    // Members are destroyed in reverse order of declaration, which would take guard_ and data_
    // before world_. Resetting the world here lets it shut down while the temporary data folder
    // and the redirected paths are still in place.
    world_.reset();
  }

  // A fresh world with the start-up scene's sound system and the level, begun.
  Game* Load(const std::string& level) {
    // The old world goes first. With the assignment below alone, the new world would be
    // constructed while the old one still existed.
    world_.reset();
    world_ = std::make_unique<engine::World>(engine::WorldOptions{.simulatedRealTime = true, .seed = 5});
    if (engine::Prefab* sounds = engine::Resources::LoadPrefab("Audio/SoundSystem")) engine::Instantiate(sounds);
    scene_ = engine::SceneManager::LoadScene(level, engine::LoadSceneMode::Additive);
    if (!scene_) return nullptr;
    // One frame passes before the game is looked up and begun, so the level's start step has run
    // by then. Callers assert the returned pointer before they use game_, because it is reassigned
    // only once the scene has loaded.
    world_->Step(DT);
    game_ = engine::FindObjectOfType<Game>();
    if (game_) game_->BeginGame(false);
    return game_;
  }
  // The condition is tested before each step, so one that already holds costs 0 frames. Running
  // out of frames is not a failure here; callers check the state they waited for afterwards.
  int RunUntil(const std::function<bool()>& done, int frames) {
    int used = 0;
    for (; used < frames && !done(); ++used) world_->Step(DT);
    return used;
  }
  // Whether some effect player holds the clip of a sound id.
  static bool Played(SoundIDs id) {
    // Compares clips by identity and sees only what the players hold at this moment. A sound whose
    // player has since been given another clip no longer counts, so short-lived sounds have to be
    // polled while the game runs. Without a sound system the answer is false.
    SoundSystem* sounds = SoundSystem::Instance();
    if (!sounds || !sounds->SfxPool()) return false;
    for (const engine::Ref<engine::AudioSource>& player : *sounds->SfxPool())
      if (player && player->clip && player->clip.Get() == sounds->clips[static_cast<size_t>(id)].Get()) return true;
    return false;
  }
  static bool InView(engine::Vector3 world) {
    // A point behind the camera can still project to x and y within the screen, hence the test on
    // z. The main camera is dereferenced unchecked, so callers assert that it exists first.
    const engine::Vector3 p = engine::Camera::Main()->WorldToScreenPoint(world);
    return p.z > 0 && p.x >= 0 && p.x <= engine::Screen::Width() && p.y >= 0 && p.y <= engine::Screen::Height();
  }

  // The shipped sandwich levels, from the build list.
  static std::vector<std::string> Levels() {
    return BaseGame::LevelsOf("Sandwich");
  }

  std::unique_ptr<engine::World> world_;
  engine::Scene* scene_ = nullptr;
  Game* game_ = nullptr;

 private:
  testsupport::TempFolder data_{"dw-sandwich-level"};
  testsupport::StateGuard guard_;
};

TEST_F(SandwichLevel, EveryShippedLevelIsWonByItsSolver) {
  const std::vector<std::string> levels = Levels();
  ASSERT_FALSE(levels.empty()) << "no sandwich level ships";

  int previousStacks = 0;
  for (const std::string& level : levels) {
    SCOPED_TRACE(level);
    // Created anew for each level and before Load, so warnings raised while loading count too and
    // one level's messages are not held against the next.
    platform::log::Capture log;
    ASSERT_NE(Load(level), nullptr);
    EXPECT_FALSE(game_->autoAddSceneItems);
    // The generated levels, after the hand-made ones, climb a curve of their own.
    if (level == BaseGame::MiniGameName(level) + "_Gen01") previousStacks = 0;
    // Equal sizes pass: stack counts of 3, 3, 5 are fine, while 3, 5, 4 fails at the 4.
    EXPECT_GE(game_->GetStackCount(), previousStacks) << "levels rise in size";
    previousStacks = game_->GetStackCount();

    // A finished-looking level: lit, seen by the main camera, confetti for the win.
    ASSERT_NE(engine::Camera::Main(), nullptr);
    EXPECT_NE(engine::Camera::Main()->GetComponent<engine::PhysicsRaycaster>(), nullptr);
    EXPECT_NE(engine::RenderSystem::Current().MainLight(), nullptr);
    ASSERT_TRUE(game_->objConfesti);
    EXPECT_NE(game_->objConfesti->GetComponentInChildren<engine::ParticleBurst>(true), nullptr);
    ASSERT_TRUE(game_->objDuck && game_->tfMouth && game_->cameraObject);
    for (int row = 0; row < game_->Rows(); ++row)
      for (int column = 0; column < game_->Columns(); ++column)
        EXPECT_TRUE(InView(game_->GetCellWorldPosition(row, column))) << "cell " << row << ", " << column;
    EXPECT_TRUE(InView(game_->tfMouth->GetPosition())) << "the duck's head";

    RunUntil([this] { return game_->GetState() == State::IDLE; }, 500);
    ASSERT_EQ(game_->GetState(), State::IDLE);
    EXPECT_TRUE(Played(SoundIDs::SFX_IMPACT_SOFT_1)) << "the stacks land with a thump";

    // The bot hangs below the game's own object, so it belongs to this level and does not outlive
    // it.
    engine::GameObject* bot = engine::GameObject::Create("Bot", game_->GetTransform());
    BaseGame::Solver* solver = BaseGame::CreateSolver(level, *bot);
    ASSERT_NE(solver, nullptr);
    solver->Begin(game_);
    bool whooped = false;
    // The flag latches because a whoop may be visible for a few frames only. It is sampled before
    // the end is tested, so the last frame counts as well.
    RunUntil([&] {
      whooped = whooped || Played(SoundIDs::SFX_WHOOP_SMALL_1) || Played(SoundIDs::SFX_WHOOP_SMALL_2) ||
                Played(SoundIDs::SFX_WHOOP_SMALL_3) || Played(SoundIDs::SFX_WHOOP_SMALL_4);
      return game_->HasEnd();
    }, 5000);
    EXPECT_TRUE(game_->HasWon());
    EXPECT_TRUE(whooped) << "flips lift off with a whoop";
    EXPECT_EQ(game_->GetStackCount(), 1);
    EXPECT_TRUE(game_->objConfesti->IsActiveInHierarchy());
    const SandwichGame::Stack* sandwich = nullptr;
    // The scan keeps the last stack it meets. With the stack count at 1 that is the only one,
    // whichever cell it ended in.
    for (int row = 0; row < game_->Rows(); ++row)
      for (int column = 0; column < game_->Columns(); ++column)
        if (game_->GetStack(row, column)) sandwich = game_->GetStack(row, column);
    ASSERT_NE(sandwich, nullptr);
    EXPECT_TRUE(sandwich->IsFinished());
    EXPECT_EQ(sandwich->GetTransform()->GetParent(), game_->tfMouth.Get()) << "the duck ate it";
    EXPECT_FALSE(log.Contains("not as planned")) << "every swipe was read as meant";
    EXPECT_TRUE(log.AtLeast(platform::log::Level::Warning).empty()) << ::testing::PrintToString(log.AtLeast(platform::log::Level::Warning));
  }
}

TEST_F(SandwichLevel, ASwipeThroughTheTouchSurfaceCanLose) {
  // Sandwich_2 is cheese, bread, bread in a row: bread onto bread while the
  // cheese remains loses at once.
  ASSERT_NE(Load("Sandwich_2"), nullptr);
  RunUntil([this] { return game_->GetState() == State::IDLE; }, 500);
  ASSERT_EQ(game_->GetState(), State::IDLE);
  ASSERT_EQ(game_->Columns(), 3);
  ASSERT_TRUE(game_->GetStack(0, 1)->IsFinished() == false && game_->GetStack(0, 1)->HasTwoCaps() == false);

  // Drops the depth and keeps the pixel position, which is the form the injected pointer events
  // take.
  const auto screen = [](engine::Vector3 p) {
    const engine::Vector3 s = engine::Camera::Main()->WorldToScreenPoint(p);
    return engine::Vector2(s.x, s.y);
  };
  const engine::Vector2 from = screen(game_->GetCellWorldPosition(0, 1));
  const engine::Vector2 to = screen(game_->GetCellWorldPosition(0, 2));
  engine::InputSystem& input = engine::InputSystem::Current();
  input.InjectPointerDown(0, from);
  world_->Step(DT);
  // The finger covers the way in quarters, one frame each: i = 1 is 25% of the distance and i = 4
  // is the target cell itself. The drag thus develops over several frames instead of jumping.
  for (int i = 1; i <= 4; ++i) {
    input.InjectPointerMove(0, from + (to - from) * (static_cast<float>(i) / 4));
    world_->Step(DT);
  }
  input.InjectPointerUp(0, to);
  // No frame is stepped between the release and these checks, so the drag alone must have chosen
  // the flip. It starts in column 1 and heads for column 2, a column step of 2 - 1 = 1.
  EXPECT_EQ(game_->GetFlipY(), 1);
  EXPECT_EQ(game_->GetFlipDY(), 1);
  RunUntil([this] { return game_->HasEnd(); }, 200);
  EXPECT_TRUE(game_->HasLost());
}

}  // namespace
