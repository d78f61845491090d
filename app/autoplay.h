#pragma once
// The autoplay bot (--autoplay): plays the game as a person would, through
// injected pointer events only. Each level is played by the solver its
// mini-game registers; a level whose mini-game has none is passed with the
// game view's skip button and counted as lost. When the result screen
// offers its next button the bot presses it. The bot asks the run to quit
// once the result screen is up after the wanted number of wins, or when the
// result screen at the end of the level list offers no next button.
// Ads are closed as a player would: an interstitial once its close button
// is up, a rewarded ad (the skip) only after it was watched to its end;
// nothing else is pressed while a full-screen ad covers the game.

#include <string>

#include "engine/core/core.h"
#include "src/games/framework/framework.h"

class ResultView;

namespace app {

class AutoplayBot : public engine::Component {
 public:
  // Wins after which the run stops; 0 plays to the end of the list.
  int levelsToWin = 0;
  // The solvers play through the keyboard cursor (arrows and Space) instead
  // of pressing the pointer; the bot's own presses on screens stay taps.
  bool playWithKeys = false;

  int Won() const { return won_; }
  int Lost() const { return lost_; }
  bool IsDone() const { return done_; }

  void Update() override;

  // Adds the bot to a new object that survives scene changes.
  static AutoplayBot* Create(int levelsToWin, bool playWithKeys = false);

 private:
  void WatchGame();
  void PressSkipWhenShown();
  // True while a full-screen ad is on screen (the bot waits or closes it).
  bool HandleAd();
  void HandleResult(ResultView& result);
  void Finish();
  engine::Routine Tap(engine::Vector2 screen);

  engine::Ref<BaseGame::BaseGame> game_;  // the level's game the bot is playing
  bool counted_ = false;                  // its end was counted
  bool skipPending_ = false;              // no solver: press skip when it can
  engine::Ref<ResultView> pressedResult_;  // the result screen whose next was pressed
  engine::RoutineHandle tap_;
  std::string seenAd_;  // the creative of the last ad the bot saw
  int won_ = 0;
  int lost_ = 0;
  bool done_ = false;
};

}  // namespace app
