// The shipped connect levels, loaded from the packaged assets with the
// packaged sound system, played headless through injected pointer input.

#include "engine/render/render.h"
#include "tests/src/games/ConnectGame/connect_fixture.h"

namespace connecttest {
namespace {

// Checks the packaged scenes in two ways: each level's solver plays it to the win, and hand-placed
// taps on Connect_1 probe which tiles react. Load replaces the world and runs one frame but does
// not begin the game, so BeginGame has to come before the play. InView tests a single point
// against the screen edges and needs a main camera, which is why the camera is asserted before the
// tiles are checked.
class ConnectLevel : public ConnectTest {
 protected:
  static bool InView(engine::Vector3 world) {
    const engine::Vector3 p = engine::Camera::Main()->WorldToScreenPoint(world);
    return p.z > 0 && p.x >= 0 && p.x <= engine::Screen::Width() && p.y >= 0 && p.y <= engine::Screen::Height();
  }
};

TEST_F(ConnectLevel, EveryShippedLevelIsWonByItsSolver) {
  const std::vector<std::string> levels = Levels();
  // An empty build list would let the loop pass without playing anything.
  ASSERT_GE(levels.size(), 4u);
  for (const std::string& level : levels) {
    SCOPED_TRACE(level);
    platform::log::Capture log;
    ASSERT_NE(Load(level), nullptr);
    EXPECT_FALSE(game_->autoAddSceneItems);
    EXPECT_EQ(game_->GameMode, BaseGame::GAMEMODE::SCORE);

    // A finished-looking level: lit, seen by the main camera that takes the
    // taps, confetti for the win, every tile on screen.
    ASSERT_NE(engine::Camera::Main(), nullptr);
    EXPECT_NE(engine::Camera::Main()->GetComponent<engine::PhysicsRaycaster>(), nullptr);
    EXPECT_NE(engine::RenderSystem::Current().MainLight(), nullptr);
    ASSERT_TRUE(game_->objConfesti);
    EXPECT_NE(game_->objConfesti->GetComponentInChildren<engine::ParticleBurst>(true), nullptr);
    for (int row = 0; row < game_->Rows(); ++row)
      for (int column = 0; column < game_->Columns(); ++column)
        EXPECT_TRUE(InView(game_->GetBoardItem(row, column)->GetTransform()->GetPosition())) << row << ", " << column;

    game_->BeginGame(false);
    engine::GameObject* bot = engine::GameObject::Create("Bot", game_->GetTransform());
    BaseGame::Solver* solver = BaseGame::CreateSolver(level, *bot);
    ASSERT_NE(solver, nullptr);
    solver->Begin(game_);
    bool selected = false, matched = false;
    // The condition runs before each frame and the flags add up what it sees, because a player can
    // be given another clip before the level ends. The limit is 60 simulated seconds, 3000 frames.
    RunUntil([&] {
      selected = selected || Played(SoundIDs::SFX_POP_BUBBLE_1);
      for (int id = static_cast<int>(SoundIDs::SFX_COLLECT_ITEM_1); id <= static_cast<int>(SoundIDs::SFX_COLLECT_ITEM_4); ++id)
        matched = matched || Played(static_cast<SoundIDs>(id));
      return game_->HasEnd();
    }, 60);
    EXPECT_TRUE(game_->HasWon());
    EXPECT_EQ(game_->GetBoardNumber().CandyCount(), 0);
    EXPECT_TRUE(game_->objConfesti->IsActiveInHierarchy());
    EXPECT_TRUE(selected) << "a selection pops";
    EXPECT_TRUE(matched) << "a match chimes";
    EXPECT_FALSE(log.Contains("not as planned")) << "every tap landed as meant";
    EXPECT_TRUE(log.AtLeast(platform::log::Level::Warning).empty()) << ::testing::PrintToString(log.AtLeast(platform::log::Level::Warning));
  }
}

TEST_F(ConnectLevel, OnlyTilesWithACandyTakeTaps) {
  // Connect_1: 0 1 1 2 / 3 . . 0 / 3 . . 2.
  ASSERT_NE(Load("Connect_1"), nullptr);
  Begin();
  ASSERT_EQ(game_->GetBoardNumber().At(1, 1), Board::EMPTY);
  Tap(1, 1);
  EXPECT_EQ(game_->GetCurrentBoard(), nullptr) << "an empty cell from the start";
  Tap(0, 1);
  EXPECT_EQ(game_->GetCurrentBoard(), game_->GetBoardItem(0, 1)) << "a candy takes a real tap";
  Tap(0, 2);
  EXPECT_EQ(game_->GetScore(), 1);
  // There is no wait before this tap, so the refusal cannot count on the clearing animation having
  // already hidden the candy.
  Tap(0, 1);
  EXPECT_EQ(game_->GetCurrentBoard(), nullptr) << "a tile cleared this very moment";
  Run(0.5);
  Tap(0, 2);
  EXPECT_EQ(game_->GetCurrentBoard(), nullptr) << "a cleared tile";
  // This 0 was shut in by the 1 at (0, 1) and the 3 at (1, 0). With the 1s gone, one open way runs
  // along row 0 to column 2, down to (1, 2) and right to (1, 3).
  Tap(0, 0);
  EXPECT_EQ(game_->GetCurrentBoard(), game_->GetBoardItem(0, 0));
  Tap(1, 3);  // the other 0, now joined through the cleared cells
  EXPECT_EQ(game_->GetScore(), 2);
}

}  // namespace
}  // namespace connecttest
