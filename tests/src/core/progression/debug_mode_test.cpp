/*
 * Drives the debug terminal's commands through the console and checks their effect on level
 * progress. The win hook here merely counts: it does not advance the list, so a test calls
 * NextLevel itself where the finished game would. Commands such as goto, next and prev therefore
 * work in two steps, first preparing the position or test level and winning the current game, then
 * moving on in NextLevel. They need a current game for the win, which a test supplies when it
 * wants one.
 */
#include <gtest/gtest.h>

#include "tests/src/core/progression/progression_test_env.h"

using platform::console::LogKind;
using platform::log::Level;
using Names = std::vector<std::string>;

class DebugModeTest : public ProgressionTest {
 protected:
  // The hooks are filled before EnableDebugMode because that call already turns off the ads, which
  // the first test counts. The base constructor has created app by then. console is borrowed from
  // the terminal and lives no longer than it does.
  DebugModeTest() {
    GameApplication::Hooks().winGame = [this](engine::Component&) { ++wins; };
    GameApplication::Hooks().turnOffAds = [this] { ++adsTurnedOff; };
    GameApplication::Hooks().showMediationDebugger = [this] { ++debuggers; };
    app->GenerateLevelList({"A_1", "B_1", "C_1", "D_1"});
    app->EnableDebugMode();
    console = &app->GetTerminal()->GetConsole();
  }

  void LoadGame() { app->SetCurrentGame(engine::GameObject::Create("Level")->AddComponent<engine::Component>()); }
  bool Run(const std::string& line) { return console->Run(line); }

  platform::console::Console* console = nullptr;
  int wins = 0, adsTurnedOff = 0, debuggers = 0;
};

TEST_F(DebugModeTest, AddsATerminalWithTheCommandsOnce) {
  ASSERT_NE(app->GetTerminal(), nullptr);
  EXPECT_EQ(app->GetTerminal()->GetGameObject()->GetName(), "Terminal");
  EXPECT_EQ(app->GetTerminal()->GetTransform()->GetParent(), app->GetTransform());
  EXPECT_TRUE(app->IsDebugMode());
  EXPECT_EQ(adsTurnedOff, 1);
  struct Expected {
    const char* name;
    int minArgs, maxArgs;
    const char* help;
  };
  const Expected commands[] = {
      {"goto", 1, 2, "Go to level"},    {"next", 0, 0, "Go to next level"}, {"prev", 0, 0, "Go to previous level"},
      {"reset", 0, 0, "Reset game"},    {"clear_save", 0, 0, "Clear save"}, {"whoami", 0, 0, "Get current level's name"},
      {"show_mediation", 0, 0, "Show mediation"},
  };
  auto listed = console->Commands();
  for (const Expected& e : commands) {
    // Commands are looked up by name, so neither their order nor additional commands matter.
    auto it = std::find_if(listed.begin(), listed.end(), [&](const auto& c) { return c.name == e.name; });
    ASSERT_NE(it, listed.end()) << e.name;
    EXPECT_EQ(it->minArgs, e.minArgs) << e.name;
    EXPECT_EQ(it->maxArgs, e.maxArgs) << e.name;
    EXPECT_EQ(it->help, e.help) << e.name;
  }

  Terminal* first = app->GetTerminal();
  // Enabling twice must not add a second terminal or turn off the ads again.
  app->EnableDebugMode();
  EXPECT_EQ(app->GetTerminal(), first);
  EXPECT_EQ(app->GetTransform()->GetChildCount(), 1);
  EXPECT_EQ(adsTurnedOff, 1);
}

TEST_F(DebugModeTest, GotoPlaysTheTestLevelNextAndThenReturnsToTheList) {
  LoadGame();
  EXPECT_TRUE(Run("goto Z_9 42"));
  EXPECT_EQ(wins, 1);
  // The method already answers true while the test level is waiting; the field of nearly the same
  // name changes only when NextLevel moves onto it.
  EXPECT_TRUE(app->IsAtTestLevel());
  EXPECT_FALSE(app->isAtTestLevel);

  EXPECT_TRUE(app->NextLevel());  // the win of the game in play
  EXPECT_TRUE(app->isAtTestLevel);
  // The position advances under the test level as well, so Z_9 takes the place of B_1 at position
  // 1. Its index is -1 because it is not in the list.
  EXPECT_EQ(app->levelIndexPos, 1);
  EXPECT_EQ(app->GetLevelName(), "Z_9");
  EXPECT_EQ(app->GetLevelNumber(), 42);
  EXPECT_EQ(app->GetLevelIndex(), -1);

  EXPECT_TRUE(app->NextLevel());
  EXPECT_FALSE(app->IsAtTestLevel());
  EXPECT_EQ(app->testLevelNumber, -1);
  // Position 2 follows, which is C_1; B_1 is not made up for.
  EXPECT_EQ(app->GetLevelName(), (*app->levelList)[static_cast<size_t>(app->levelIndices[2])]);

  // Without a number the test level shows -1; a number that is no number changes nothing.
  Run("goto Y_1");
  EXPECT_EQ(app->testLevelNumber, -1);
  EXPECT_FALSE(Run("goto"));
  // Run reports a wrong number of arguments as false, but here the count is right and the command
  // itself rejects "seven". So the result is true, an error is logged and Y_1 stays the test
  // level.
  EXPECT_TRUE(Run("goto X_1 seven"));
  EXPECT_EQ(app->testLevelName, "Y_1");
  EXPECT_EQ(console->Lines().back().kind, LogKind::Error);
}

TEST_F(DebugModeTest, NextAndPrevMoveThroughTheListByWinningTheGame) {
  Run("next");
  EXPECT_EQ(wins, 0);  // no game loaded
  LoadGame();
  Run("next");
  EXPECT_EQ(wins, 1);
  app->NextLevel();
  app->NextLevel();
  ASSERT_EQ(app->levelIndexPos, 2);

  Run("prev");
  EXPECT_EQ(wins, 2);
  // prev steps back by two, from 2 to 0, because the NextLevel after the win adds one again.
  EXPECT_EQ(app->levelIndexPos, 0);
  app->NextLevel();
  EXPECT_EQ(app->levelIndexPos, 1);  // one position back from 2

  app->levelIndexPos = 0;
  Run("prev");
  EXPECT_EQ(app->levelIndexPos, 0);
  app->levelIndexPos = 3;  // the last position: next has nowhere to go
  Run("next");
  // Still 2: neither prev at the first position nor next at the last one won the game.
  EXPECT_EQ(wins, 2);
}

TEST_F(DebugModeTest, ClearSaveKeepsTheCurrentLevelInTheFullList) {
  app->NextLevel();
  app->NextLevel();  // two played; unplayed C_1 D_1, at C_1
  app->GenerateLevelList(*app->levelList);
  ASSERT_EQ(Order(), (Names{"C_1", "D_1"}));
  // The rebuild kept position 2, which is past the two levels left, so it is set to C_1 by hand.
  app->levelIndexPos = 0;

  EXPECT_TRUE(Run("clear_save"));
  EXPECT_TRUE(app->savedLevelHashes.empty());
  EXPECT_EQ(Order().size(), 4u);
  // C_1 was at position 0 of the short list and is at position 2 of the full one, so the command
  // has to find it again by level.
  EXPECT_EQ(app->GetLevelName(), "C_1");
  EXPECT_EQ(platform::fs::ReadFile(SaveFile()), std::string("\x01\x00\x00\x00", 4));

  // Position 9 lies outside the list, so there is no current level to keep; the command reports an
  // error and leaves the position alone.
  app->levelIndexPos = 9;
  Run("clear_save");
  EXPECT_EQ(console->Lines().back().kind, LogKind::Error);
  EXPECT_EQ(app->levelIndexPos, 9);
}

TEST_F(DebugModeTest, ResetWhoamiAndMediationCommands) {
  app->NextLevel();
  Run("whoami");
  EXPECT_EQ(console->Lines().back().text, app->GetLevelName());
  EXPECT_EQ(console->Lines().back().kind, LogKind::ShellMessage);

  LoadGame();
  Run("reset");
  EXPECT_EQ(wins, 1);
  EXPECT_EQ(app->levelIndexPos, -1);
  EXPECT_TRUE(app->savedLevelHashes.empty());

  Run("show_mediation");
  EXPECT_EQ(debuggers, 1);
  EXPECT_TRUE(log.AtLeast(Level::Error).empty());
}

TEST_F(DebugModeTest, EndsTheTestLevelWithTheWrapAtTheEndOfTheList) {
  app->levelIndexPos = 3;
  Run("goto Z_9 5");
  EXPECT_TRUE(app->NextLevel());  // at the end: starts over, and the test level is next
  EXPECT_EQ(app->levelIndexPos, 0);
  EXPECT_EQ(app->GetLevelName(), "Z_9");
  EXPECT_TRUE(app->NextLevel());
  // The wrap put the list back to its full length, so position 1 is B_1; the test level used up
  // position 0.
  EXPECT_EQ(app->GetLevelName(), (*app->levelList)[static_cast<size_t>(app->levelIndices[1])]);
}
