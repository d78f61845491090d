/*
 * Adds the developer console to GameApplication, with commands that move through the level list.
 * The moving commands load nothing themselves: they set the position or the test level, then make
 * the current game win, and the usual end of the level calls NextLevel. That win needs both a
 * loaded game and an installed winGame hook.
 */
#include "src/core/progression/game_application.h"
#include "src/core/utils/utils.h"

using platform::console::Arguments;
using platform::console::Console;

void GameApplication::ClearTestLevel() {
  isAtTestLevel = false;
  testLevelNumber = -1;
  testLevelName.clear();
}

void GameApplication::WinCurrentGame() {
  engine::Component* game = currentGame.Get();
  if (game && Hooks().winGame) Hooks().winGame(*game);
}

void GameApplication::EnableDebugMode() {
  // A repeated unlock must not create a second Terminal or clear a test level already chosen.
  if (isDebugMode) return;
  ClearTestLevel();
  isDebugMode = true;
  engine::GameObject* holder = engine::GameObject::Create("Terminal", GetTransform());
  terminal = holder->AddComponent<Terminal>();
  RegisterCommands(terminal->GetConsole());
  if (Hooks().registerCommands) Hooks().registerCommands(terminal->GetConsole());
  if (Hooks().turnOffAds) Hooks().turnOffAds();
}

void GameApplication::RegisterCommands(Console& console) {
  // The console lives on a child of this object, but a handler may still
  // run after this component went (a command typed during the frame it is
  // destroyed): each handler checks.
  engine::Ref<GameApplication> self(this);
  // Wraps an action so that it runs only with a live GameApplication. The action is copied into
  // the handler, because the console keeps the handler long after this parameter is gone.
  auto command = [&console, self](std::string name, int minArgs, int maxArgs, std::string help,
                                  std::function<void(GameApplication&, const Arguments&)> action) {
    console.AddCommand(std::move(name), minArgs, maxArgs, std::move(help), [self, action](const Arguments& args) {
      if (GameApplication* app = self.Get()) action(*app, args);
    });
  };

  command("goto", 1, 2, "Go to level", [&console](GameApplication& app, const Arguments& args) {
    // -1 means no number was given. The number is checked before any field changes, so a bad one
    // leaves the earlier test level as it was.
    int number = -1;
    if (args.size() > 1) {
      std::optional<int> given = args[1].AsInt();
      if (!given) return console.Error("goto: the level number \"" + args[1].text + "\" is not a whole number");
      number = *given;
    }
    app.testLevelName = args[0].text;
    app.testLevelNumber = number;
    app.isAtTestLevel = false;
    app.WinCurrentGame();
  });
  command("next", 0, 0, "Go to next level", [](GameApplication& app, const Arguments&) {
    // With five unplayed levels, positions 0 to 3 can move on; at 4, the last, the command does
    // nothing.
    if (app.levelIndexPos < app.UnplayedCount() - 1) app.WinCurrentGame();
  });
  command("prev", 0, 0, "Go to previous level", [](GameApplication& app, const Arguments&) {
    // From position 3 the code stores 1 and NextLevel makes it 2. From position 1 it stores -1,
    // which becomes 0, the first level; position 0 has nothing before it.
    if (app.levelIndexPos <= 0) return;
    // The pending NextLevel adds one back.
    app.levelIndexPos -= 2;
    app.WinCurrentGame();
  });
  command("reset", 0, 0, "Reset game", [](GameApplication& app, const Arguments&) { app.ResetGame(); });
  command("clear_save", 0, 0, "Clear save", [&console](GameApplication& app, const Arguments&) {
    // A position before the start or past the end has no entry in levelIndices, so the command
    // stops before it reads one or clears any progress.
    int p = app.levelIndexPos;
    if (p < 0 || p >= app.UnplayedCount())
      return console.Error("clear_save: the current position is not a level of the unplayed list");
    // In the full list the configured index holds the same level.
    app.levelIndexPos = app.levelIndices[static_cast<size_t>(p)];
    app.savedLevelHashes.clear();
    app.SaveData();
    app.UpdateLevelList();
  });
  command("whoami", 0, 0, "Get current level's name",
          [&console](GameApplication& app, const Arguments&) { console.Print(app.GetLevelName()); });
  command("show_mediation", 0, 0, "Show mediation", [](GameApplication&, const Arguments&) {
    if (Hooks().showMediationDebugger) Hooks().showMediationDebugger();
  });
}
