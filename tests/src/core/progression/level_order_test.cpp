/*
 * Checks how the configured levels become the play order and how the position moves along it.
 * Building the list drops the levels whose hashes are saved as played, then separates neighbours
 * of the same mini-game where it can. The queries combine the position in this shortened list with
 * the number of levels already played, so the shown numbers continue across launches. NextLevel
 * saves the level it leaves, and at the end it either stops or, in debug mode, starts over.
 */
#include <gtest/gtest.h>

#include "tests/src/core/progression/progression_test_env.h"

using platform::log::Level;
using Names = std::vector<std::string>;

TEST_F(ProgressionTest, KeepsNeighboursOfTheSameMiniGameApartWhereAnEarlierLevelAllows) {
  struct Case {
    Names configured;
    Names played;
    Names order;
    int startLevelNumber;
  };
  // A pair is split only by an unplayed level that stands before it. In the first case A_1 ends up
  // between B_1 and B_2; in C_1, C_2, S_1 the level S_1 comes later and is not pulled forward.
  // With S_1 played, nothing is left to split C_1 and C_2. The start number is the count of played
  // levels plus one, so three played give 4.
  const Case cases[] = {
      {{"A_1", "B_1", "B_2"}, {}, {"B_1", "A_1", "B_2"}, 1},
      {{"A_1", "A_2", "B_1"}, {}, {"A_1", "A_2", "B_1"}, 1},  // nothing stands before the first pair
      {{"A_1", "B_1", "A_2", "A_3"}, {}, {"A_1", "A_2", "B_1", "A_3"}, 1},
      {{"A_1", "A_2", "A_3"}, {}, {"A_1", "A_2", "A_3"}, 1},
      {{"S_1", "C_1", "C_2"}, {}, {"C_1", "S_1", "C_2"}, 1},
      {{"S_1", "C_1", "C_2"}, {"S_1"}, {"C_1", "C_2"}, 2},
      {{"C_1", "C_2", "S_1"}, {}, {"C_1", "C_2", "S_1"}, 1},
      // A name without "_" is its own mini-game; equal ones are the same one.
      {{"Pie", "Cake", "Cake"}, {}, {"Cake", "Pie", "Cake"}, 1},
      {{"Cake", "Cake", "Pie"}, {}, {"Cake", "Cake", "Pie"}, 1},
      // Only the last "_" splits: Ball_Drop_1 and Ball_Drop_2 are one game.
      {{"Ball_1", "Ball_Drop_1", "Ball_Drop_2"}, {}, {"Ball_Drop_1", "Ball_1", "Ball_Drop_2"}, 1},
      {{"A_1", "B_1", "C_1"}, {"A_1", "B_1", "C_1"}, {}, 4},
      {{}, {}, {}, 1},
  };
  for (const Case& c : cases) {
    // One application object serves all the cases, so the played levels of the previous case must
    // go first.
    app->savedLevelHashes.clear();
    for (const std::string& name : c.played) app->savedLevelHashes.insert(LevelHash::Of(name));
    app->GenerateLevelList(c.configured);
    std::string label = ::testing::PrintToString(c.configured) + " played " + ::testing::PrintToString(c.played);
    EXPECT_EQ(Order(), c.order) << label;
    EXPECT_EQ(app->startLevelNumber, c.startLevelNumber) << label;
    EXPECT_EQ(app->numPlayedLevels, static_cast<int>(c.played.size())) << label;
    // The hash list covers the played levels too, unlike the play order.
    ASSERT_EQ(app->levelHashList.size(), c.configured.size()) << label;
  }
}

TEST_F(ProgressionTest, AnswersTheQueriesAlongTheList) {
  app->savedLevelHashes.insert(LevelHash::Of("S_1"));
  app->GenerateLevelList({"S_1", "C_1", "P_1", "C_2"});  // unplayed: C_1 P_1 C_2, first shown as number 2
  ASSERT_EQ(Order(), (Names{"C_1", "P_1", "C_2"}));
  struct Step {
    int position;
    const char* name;
    int number;
    int index;
    bool atEnd;
  };
  // The number is the start number 2 plus the position, so position 1 gives 3. Before the list, at
  // -1, that makes 1 with no name and index -1. Position 3 is one past the end and answers like
  // the last level.
  const Step steps[] = {
      {-1, "", 1, -1, false}, {0, "C_1", 2, 2, false}, {1, "P_1", 3, 3, false},
      {2, "C_2", 4, 4, true}, {3, "C_2", 4, 4, true},
  };
  for (const Step& s : steps) {
    app->levelIndexPos = s.position;
    EXPECT_EQ(app->GetLevelName(), s.name) << s.position;
    EXPECT_EQ(app->GetLevelNumber(), s.number) << s.position;
    EXPECT_EQ(app->GetLevelIndex(), s.index) << s.position;
    EXPECT_EQ(app->IsAtEndLevel(), s.atEnd) << s.position;
  }
  // The total includes S_1, although it is already played and not in the order.
  EXPECT_EQ(app->GetTotalLevel(), 4);
  app->BeginLevel();
  EXPECT_EQ(app->levelIndexPos, 0);
}

TEST_F(ProgressionTest, AnswersSafelyBeforeAnyListArrives) {
  EXPECT_EQ(app->GetLevelName(), "");
  EXPECT_EQ(app->GetTotalLevel(), 0);
  EXPECT_EQ(app->GetLevelNumber(), 0);
  // Without a list there is nothing to go on to, so this counts as the end, and an empty list
  // gives the same name and NextLevel result.
  EXPECT_TRUE(app->IsAtEndLevel());
  EXPECT_FALSE(app->NextLevel());
  app->GenerateLevelList({});
  EXPECT_EQ(app->GetLevelName(), "");
  EXPECT_FALSE(app->NextLevel());
}

TEST_F(ProgressionTest, StopsAtTheEndOfTheListOutsideDebugMode) {
  app->GenerateLevelList({"A_1", "B_1"});
  EXPECT_TRUE(app->NextLevel());  // A_1 played, now at B_1
  EXPECT_EQ(app->GetLevelName(), "B_1");
  EXPECT_TRUE(app->IsAtEndLevel());

  EXPECT_FALSE(app->NextLevel());  // the skip at the last position marks it too
  // The position rests one past the last index, which is what tells a finished list from one still
  // at its last level. The name and number queries keep answering for B_1.
  EXPECT_EQ(app->levelIndexPos, 2);
  EXPECT_EQ(app->savedLevelHashes.size(), 2u);
  EXPECT_EQ(app->GetLevelName(), "B_1");
  EXPECT_EQ(app->GetLevelNumber(), 2);
  EXPECT_TRUE(app->IsAtEndLevel());
  std::optional<std::string> file = platform::fs::ReadFile(SaveFile());

  // A further call at the end must change nothing: not the position, the played set or the bytes
  // on disk.
  EXPECT_FALSE(app->NextLevel());
  EXPECT_EQ(app->levelIndexPos, 2);
  EXPECT_EQ(app->savedLevelHashes.size(), 2u);
  EXPECT_EQ(platform::fs::ReadFile(SaveFile()), file);
  EXPECT_TRUE(log.AtLeast(Level::Warning).empty());
}

TEST_F(ProgressionTest, StartsOverAtTheEndOfTheListInDebugMode) {
  app->GenerateLevelList({"A_1", "B_1", "C_1"});
  app->EnableDebugMode();
  EXPECT_TRUE(app->NextLevel());
  EXPECT_TRUE(app->NextLevel());
  EXPECT_EQ(app->levelIndexPos, 2);
  EXPECT_EQ(app->savedLevelHashes.size(), 2u);

  // The wrap also forgets the played levels and saves that, otherwise the rebuilt list would be
  // empty.
  EXPECT_TRUE(app->NextLevel());
  EXPECT_EQ(app->levelIndexPos, 0);
  EXPECT_TRUE(app->savedLevelHashes.empty());
  EXPECT_EQ(Order(), (Names{"A_1", "B_1", "C_1"}));
  EXPECT_EQ(platform::fs::ReadFile(SaveFile()), std::string("\x01\x00\x00\x00", 4));
}

TEST_F(ProgressionTest, KeepsCompletedLevelsOutWhenTheListIsRebuilt) {
  app->GenerateLevelList({"A_1", "B_1", "C_1", "D_1"});
  app->NextLevel();
  app->NextLevel();  // A_1 and B_1 played, position 2
  ASSERT_EQ(app->levelIndexPos, 2);

  // A new configuration moves the played levels, adds one and drops one.
  app->GenerateLevelList({"E_1", "B_1", "D_1", "A_1", "F_1"});
  // A_1 and B_1 are recognised by their hashes wherever they now stand. They stay out of the order
  // and still count, so the numbering starts at 2 + 1 = 3.
  EXPECT_EQ(Order(), (Names{"E_1", "D_1", "F_1"}));
  EXPECT_EQ(app->numPlayedLevels, 2);
  EXPECT_EQ(app->startLevelNumber, 3);
  EXPECT_EQ(app->levelIndexPos, 2);  // a rebuild keeps the position
  // Position 2 now means the third entry of the new order, not the level that was there before the
  // rebuild.
  EXPECT_EQ(app->GetLevelName(), "F_1");

  // The next launch starts at the first unplayed level.
  app->BeginLevel();
  EXPECT_EQ(app->GetLevelName(), "E_1");
  EXPECT_EQ(app->GetLevelNumber(), 3);
}
