// The connect game's rules on small boards over the packaged tile template:
// building the board, selection, matching, scoring and the win.

#include "tests/src/games/ConnectGame/connect_fixture.h"

namespace connecttest {
namespace {

// Plays small boards by hand. A test builds its board with Make, Begin runs the start frame and
// opens the game for taps, and Click then calls the tile's handler directly, without pointer
// input. Ids, score and selection are read straight after a click, while animator states are read
// after a further world step. The helpers go through game_, so Make has to succeed first, and
// RecordScores has to follow it because it registers on that game's channel.
class ConnectRules : public ConnectTest {
 protected:
  BoardItem* Tile(int row, int column) { return game_->GetBoardItem(row, column); }
  bool InState(int row, int column, const char* state) { return Tile(row, column)->_itemAnim->IsInState(state); }
  int Pulses(UIFeedbackType type) const { return static_cast<int>(std::count(pulses.begin(), pulses.end(), type)); }
};

TEST_F(ConnectRules, BuildsTheBoardCentredWithRowZeroOnTop) {
  ASSERT_NE(Make({"01", "10", ".2"}, 2), nullptr);
  EXPECT_EQ(game_->Rows(), 3);
  EXPECT_EQ(game_->Columns(), 2);
  // boardSize holds rows in x and columns in y, and GetX and GetY below follow the same order: x
  // is the row, not the horizontal place.
  EXPECT_EQ(game_->boardSize, engine::Vector2(3, 2));
  EXPECT_EQ(game_->GetGameItems().size(), 6u) << "every tile is registered with the game";
  // Tiles stand 1.6 apart around the origin. With 3 rows, y is (1 - row) * 1.6, giving 1.6 for row
  // 0 and -1.6 for row 2; with 2 columns, x is (column - 0.5) * 1.6, giving -0.8 and 0.8.
  const struct {
    int row, column;
    engine::Vector3 at;
    int candy;
  } expected[] = {{0, 0, {-0.8f, 1.6f, 0}, 0}, {0, 1, {0.8f, 1.6f, 0}, 1}, {2, 0, {-0.8f, -1.6f, 0}, -1},
                  {2, 1, {0.8f, -1.6f, 0}, 2}};
  for (const auto& e : expected) {
    SCOPED_TRACE(::testing::Message() << e.row << ", " << e.column);
    const BoardItem* tile = Tile(e.row, e.column);
    ASSERT_NE(tile, nullptr);
    const engine::Vector3 at = tile->GetTransform()->GetLocalPosition();
    EXPECT_NEAR(at.x, e.at.x, 1e-5f);
    EXPECT_NEAR(at.y, e.at.y, 1e-5f);
    EXPECT_EQ(tile->GetX(), e.row);
    EXPECT_EQ(tile->GetY(), e.column);
    EXPECT_EQ(tile->GetPos(), e.row * 2 + e.column);
    EXPECT_EQ(tile->GetCandyID(), e.candy);
    EXPECT_EQ(game_->GetBoardNumber().At(e.row, e.column), e.candy);
    EXPECT_EQ(tile->spDisplay->IsActiveSelf(), e.candy >= 0) << "an empty cell shows nothing and takes no tap";
    EXPECT_EQ(tile->GetModel() != nullptr, e.candy >= 0);
  }
  // Distinct candies are distinct models.
  EXPECT_NE(Tile(0, 0)->GetModel()->GetName(), Tile(0, 1)->GetModel()->GetName());
  EXPECT_EQ(Tile(0, 0)->GetModel()->GetName(), Tile(1, 1)->GetModel()->GetName());
}

TEST_F(ConnectRules, TwoTapsOnJoinedCandiesClearThemFlashThePathAndScore) {
  // Five candies give a CompleteScore of 5 / 2 = 2, so clearing the 0s leaves the game running for
  // the HasEnd check.
  ASSERT_NE(Make({"0.0", "121"}), nullptr);
  Begin();
  ScoreRecorder* scores = RecordScores();
  Click(0, 0);
  EXPECT_EQ(game_->GetCurrentBoard(), Tile(0, 0));
  world_->Step(DT);
  EXPECT_TRUE(InState(0, 0, "Active"));
  EXPECT_TRUE(Played(SoundIDs::SFX_POP_BUBBLE_1)) << "selecting pops";

  // No frame runs between this click and the checks on ids, score and pulse, so the match has to
  // be settled inside the click itself and not by the animation.
  Click(0, 2);
  EXPECT_EQ(game_->GetCurrentBoard(), nullptr);
  EXPECT_EQ(game_->GetTargetBoard(), nullptr);
  EXPECT_EQ(Tile(0, 0)->GetCandyID(), -1);
  EXPECT_EQ(Tile(0, 2)->GetCandyID(), -1);
  EXPECT_EQ(game_->GetBoardNumber().At(0, 0), Board::EMPTY);
  EXPECT_EQ(game_->GetBoardNumber().At(0, 2), Board::EMPTY);
  EXPECT_EQ(game_->GetScore(), 1);
  EXPECT_EQ(scores->values, std::vector<int>{1});
  EXPECT_EQ(Pulses(UIFeedbackType::ImpactHeavy), 1);
  EXPECT_FALSE(game_->HasEnd());

  // The path is the three cells of row 0, and only they flash.
  std::vector<const BoardItem*> path;
  for (const auto& tile : game_->GetLineAnim()) path.push_back(tile.Get());
  EXPECT_EQ(path, (std::vector<const BoardItem*>{Tile(0, 0), Tile(0, 1), Tile(0, 2)}));
  for (int column = 0; column < 3; ++column) {
    EXPECT_TRUE(Tile(0, column)->objLine->IsActiveSelf()) << column;
    EXPECT_FALSE(Tile(1, column)->objLine->IsActiveSelf()) << column;
  }

  Run(0.5);
  EXPECT_TRUE(InState(0, 0, "Disable"));
  EXPECT_FALSE(Tile(0, 0)->spDisplay->IsActiveSelf()) << "the cleared candy is gone once its animation ran";
  EXPECT_NEAR(Tile(0, 0)->tfModel->GetLocalScale().x, 0.0f, 1e-4f);
}

TEST_F(ConnectRules, AFailedMatchSendsBothTilesBackToIdle) {
  // A candy between the 0s and the 2s below close every detour.
  ASSERT_NE(Make({"010", "2.2"}, 1), nullptr);
  Begin();
  ScoreRecorder* scores = RecordScores();
  Click(0, 0);
  world_->Step(DT);
  Click(0, 2);
  world_->Step(DT);
  EXPECT_EQ(game_->GetCurrentBoard(), nullptr);
  EXPECT_EQ(Tile(0, 0)->GetCandyID(), 0);
  EXPECT_EQ(Tile(0, 2)->GetCandyID(), 0);
  EXPECT_TRUE(InState(0, 0, "Idle"));
  EXPECT_TRUE(InState(0, 2, "Idle"));
  EXPECT_EQ(game_->GetScore(), 0);
  EXPECT_TRUE(scores->values.empty());
  EXPECT_EQ(Pulses(UIFeedbackType::ImpactHeavy), 0);
  EXPECT_TRUE(Played(SoundIDs::SFX_UI_BACK)) << "a mismatch says so";
  // A fresh selection works as before.
  Click(1, 0);
  EXPECT_EQ(game_->GetCurrentBoard(), Tile(1, 0));
}

TEST_F(ConnectRules, TappingTheSelectedTileAgainDeselectsItWithoutATest) {
  // The win at the end needs both pairs, 4 / 2 = 2: the row 1 match scores the first, and the 0s
  // can score the second only if the deselected tile can be selected again.
  ASSERT_NE(Make({"00", "11"}), nullptr);
  Begin();
  Click(1, 0);
  Click(1, 1);  // a match, so that lineAnim holds a path
  ASSERT_EQ(game_->GetLineAnim().size(), 2u);
  Click(0, 0);
  world_->Step(DT);
  ASSERT_TRUE(InState(0, 0, "Active"));
  Click(0, 0);
  EXPECT_EQ(game_->GetCurrentBoard(), nullptr);
  EXPECT_EQ(Tile(0, 0)->GetCandyID(), 0);
  EXPECT_EQ(game_->GetLineAnim().front().Get(), Tile(1, 0)) << "no path test ran";
  world_->Step(DT);
  EXPECT_TRUE(InState(0, 0, "Idle"));
  Click(0, 1);
  Click(0, 0);
  EXPECT_TRUE(game_->HasWon()) << "both selections count again";
}

TEST_F(ConnectRules, DifferentCandiesNeverMatch) {
  // Side by side, one above the other, across a gap and around a corner: in each the way is open,
  // so the differing ids alone refuse the match.
  const std::vector<std::vector<std::string>> boards = {{"01"}, {"0", "1"}, {"0.1"}, {"2..", "..3"}};
  for (const auto& rows : boards) {
    SCOPED_TRACE(rows.front());
    // Make adds its level to the current world, so without a fresh one the boards of earlier cases
    // would still be there.
    NewWorld();
    ASSERT_NE(Make(rows, 1), nullptr);
    Begin();
    const int lastRow = static_cast<int>(rows.size()) - 1, lastColumn = static_cast<int>(rows.back().size()) - 1;
    Click(0, 0);
    Click(lastRow, lastColumn);
    EXPECT_EQ(game_->GetScore(), 0);
    EXPECT_EQ(game_->GetBoardNumber().CandyCount(), 2);
    EXPECT_TRUE(game_->GetLineAnim().empty());
    EXPECT_EQ(game_->GetCurrentBoard(), nullptr);
  }
}

TEST_F(ConnectRules, TheLastPairWinsBeforeItsScoreIsRaised) {
  ASSERT_NE(Make({"00", "11"}), nullptr);
  Begin();
  ScoreRecorder* scores = RecordScores();
  Click(0, 0);
  Click(0, 1);
  Click(1, 1);
  Click(1, 0);
  EXPECT_TRUE(game_->HasWon());
  EXPECT_EQ(scores->values, (std::vector<int>{1, 1}));
  // Each raise carries the 1 point gained, not the running total, and a listener that asks HasWon
  // during the last raise already gets true.
  EXPECT_EQ(scores->wonAtRaise, (std::vector<bool>{false, true}));
  EXPECT_EQ(Pulses(UIFeedbackType::ImpactHeavy), 2);
  EXPECT_TRUE(Played(SoundIDs::SFX_COMPLETED_THUMP)) << "the win has its own sound";
}

TEST_F(ConnectRules, TapsCountOnlyWhileTheGameRuns) {
  // One pair wins here although the board has two, so candies are left to tap after the win.
  ASSERT_NE(Make({"00", "11"}, 1), nullptr);
  // Begin would also start the game, so the start frame is stepped by itself to tap a built board
  // that is not yet running.
  world_->Step(DT);
  Click(0, 0);
  EXPECT_EQ(game_->GetCurrentBoard(), nullptr) << "before the game view begins the level";
  game_->BeginGame(false);
  ScoreRecorder* scores = RecordScores();
  Click(0, 0);
  Click(0, 1);
  ASSERT_TRUE(game_->HasWon());
  Click(1, 0);
  Click(1, 1);
  EXPECT_EQ(game_->GetCurrentBoard(), nullptr) << "after the win";
  EXPECT_EQ(game_->GetBoardNumber().CandyCount(), 2);
  EXPECT_EQ(scores->values, std::vector<int>{1});
}

TEST_F(ConnectRules, ABoardThatCannotBeWonAsWrittenSaysWhy) {
  const struct {
    std::vector<std::string> rows;
    int completeScore;
    const char* line;
  } cases[] = {
      {{"00", "1"}, 1, "row 1 has 1 cells, not 2"},
      {{"001"}, 1, "candy 1 appears 1 times"},
      {{"0909"}, 2, "candy 9 at row 0, column 1 has no picture"},
      {{"00"}, 2, "CompleteScore 2 does not fit a board of 1 pairs"},
      {{"00"}, 0, "CompleteScore 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    NewWorld();
    // Capture starts before Make, since the complaints come while the board is being built.
    platform::log::Capture log;
    ASSERT_NE(Make(c.rows, c.completeScore), nullptr);
    // Equal counts mean that the warnings come from the game, under its prefix and the level's
    // name, with nothing from other systems mixed in.
    EXPECT_EQ(log.Count("ConnectGame: Level(Clone): "), static_cast<int>(log.AtLeast(platform::log::Level::Warning).size()));
    EXPECT_TRUE(log.Contains(c.line)) << ::testing::PrintToString(log.AtLeast(platform::log::Level::Warning));
  }
  // A short row reads as empty cells; a candy without a picture shows empty and blocks.
  NewWorld();
  ASSERT_NE(Make({"0900"}, 1), nullptr);
  EXPECT_EQ(game_->Columns(), 4);
  EXPECT_EQ(Tile(0, 1)->GetCandyID(), -1);
  EXPECT_FALSE(Tile(0, 1)->spDisplay->IsActiveSelf());
  // The tile gives the same -1 as an empty cell, but the solver's board keeps the two apart by
  // marking this one BLOCKED.
  EXPECT_EQ(ConnectGame::SolverBoard(*game_).At(0, 1), Board::BLOCKED);
}

}  // namespace
}  // namespace connecttest
