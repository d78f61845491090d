#pragma once
// The splash and debug screens. Include screens.h, not this file.

#include <string>

#include "engine/core/core.h"
#include "engine/ui/ui.h"
#include "src/core/progression/progression.h"
#include "src/ui/viewstack/viewstack.h"

class GameView;

// The brand screen ("UI/Views/Splash" on OVERLAY) shown while the game
// starts. Its show and hide are fades in game time instead of animator
// clips: show fades the logo (and sublogo) in over fadingTime, plays the
// sound logo 0.1 s in and ends fadingTime after that (1.1 s by default);
// hide fades background, logo and sublogo out and ends after fadingTime.
// logo, background and sublogo name objects; each fades through its
// CanvasGroup, or else its first graphic.
class SplashView : public UIView {
 public:
  engine::Ref<engine::GameObject> logo;
  engine::Ref<engine::GameObject> background;
  engine::Ref<engine::GameObject> sublogo;  // optional
  float fadingTime = 1.0f;  // seconds of game time

  void OnLoaded() override;
  void PlayShowAnimation() override;
  void PlayHideAnimation() override;

 private:
  engine::Routine FadingIn();
  engine::Routine FadingOut();
};

// The developer overlay ("UI/Views/Debug" on FOREGROUND), opened from the
// game view's debug button in debug mode: the developer console's log in
// colour (kept current while it is open), a command line, a switch for the
// game view's top bar and a reset of the game. Without a console (debug
// mode off) the log is empty and commands go nowhere. Each log change
// rebuilds the whole text and measures it once (the console keeps at most
// its last thousand lines).
class DebugView : public UIView {
 public:
  engine::Ref<engine::Text> logText;
  engine::Ref<engine::InputField> commandInput;
  engine::Ref<engine::GameObject> consolePanel;
  engine::Ref<engine::ScrollRect> logScrollRect;

  // The game view that opened it (set once the view has been pushed).
  void Init(GameView* hud);
  void ToggleConsole();
  void ToggleHUD();
  void ResetGame();
  // Runs the command line's text on the console and empties the line.
  void EnterCommand();

  // Rebuilds the log text from the console's lines and scrolls to the end.
  void UpdateLog();
  bool IsConsoleShown() const { return showConsole; }

  void OnLoaded() override;
  void OnUnloaded() override;
  void OnDestroy() override;

 private:
  void FitContent(engine::Text& text);
  void ScrollToBottom();
  void Unsubscribe();

  engine::Ref<GameView> hud;
  std::string stringBuilder;
  bool showConsole = false;
  engine::Ref<Terminal> subscribedTerminal_;  // the console whose log changes it follows
  int logSubscription_ = 0;
};
