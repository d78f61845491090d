#pragma once
// The screens that close a level or answer a move: ResultView (after a won
// level), WrongView (a wrong-answer flash) and NumberPickView (a number from
// 0 to 20). Include screens.h, not this file.

#include <string>

#include "engine/animation/animation.h"
#include "engine/core/core.h"
#include "engine/ui/ui.h"
#include "src/core/events/events.h"
#include "src/ui/screens/screen_parts.h"
#include "src/ui/viewstack/viewstack.h"

// The screen after a won level ("UI/Views/Result" on FOREGROUND, pushed by
// the game view): a random congratulation ("ENDING_PHRASE_1" .. "_68"), the
// level's end text, the "UI_SMART" line with the share of players beaten,
// and the next button, which stays hidden until the game view has the next
// level ready (EnableNextButton). The first press of next asks for an
// interstitial (none in debug mode) and then reports ShouldShowNextLevel;
// later presses are ignored. Texts follow a language change while it is up.
// Every call is a few table look-ups and text formats.
class ResultView : public UIView {
 public:
  static constexpr int MAX_PHRASE = 68;  // congratulation phrases in the language tables
  // The object name of the next button (the autoplay bot looks for it).
  static constexpr const char* NEXT_BUTTON_NAME = "NextButton";

  // ---- Set in content ---------------------------------------------------------
  engine::Ref<engine::GameObject> nextButton;  // inactive in the template
  engine::Ref<engine::Animator> endTextDialog;  // triggers "show" and "hide"
  engine::Ref<engine::Animator> handAnimatior;  // trigger "show"
  engine::Ref<engine::Text> congrateContent;
  engine::Ref<engine::Text> l_smarter;
  engine::Ref<engine::Text> endContent;
  engine::Ref<engine::GameObject> crossPromoButton;

  // From the game view. An end text whose translation is empty shows no box.
  void ShowEndText(const std::string& contentID);
  // The "UI_SMART" line with <size="80">per%</size> as its argument.
  void ShowPercent(int per);
  void EnableNextButton();
  bool ShouldShowNextLevel() const { return shouldShowNextLevel; }

  // Buttons.
  void OnNextClicked();
  void OnSettingPressed();

  // Language changed: a new phrase, the end text and the percentage line again.
  void UpdateLanguageText();

  // ---- What tests and the autoplay bot read ----------------------------------------
  const std::string& GetEndContentID() const { return endContentID; }
  int GetPercent() const { return perGood; }
  // The next button is on screen, the show animation is over and no press
  // was taken yet: a tap inside GetNextButtonScreenRect() presses it.
  bool IsNextButtonShown() const;
  // Where the next button is (view pixels, origin bottom left).
  engine::Rect GetNextButtonScreenRect() const;

  // ---- View hooks -------------------------------------------------------------------
  void OnLoaded() override;
  void OnStartPlayingAnimHide() override;
  void OnClose() override;
  void OnUnloaded() override;
  void OnDestroy() override;

 private:
  void DrawPhrase();
  void ShowPercentLine();
  engine::Routine WaitForNext();
  void EndLanguageSubscription();

  bool shouldShowNextLevel = false;
  std::string endContentID;
  int perGood = 1;
  bool isWaitingNext = false;
  int languageSubscription_ = 0;
};

// A wrong-answer flash: the icon restarts with "Lose", a warning haptic and
// the lose sound, at a given position.
class WrongView : public UIView {
 public:
  engine::Ref<ResultIcon> result;
  engine::Ref<engine::Transform> objPos;  // moved to the wrong position

  // pos is a world position (view pixels under a canvas); objPos keeps its depth.
  void TriggerFailed(engine::Vector3 pos);

  void OnLoaded() override;
  void OnUnloaded() override;
  void OnDestroy() override;

 private:
  int subscription_ = 0;
};

// A number picker from 0 to 20 that raises the chosen number on its channel.
class NumberPickView : public UIView {
 public:
  static constexpr int MIN_NUMBER = 0;
  static constexpr int MAX_NUMBER = 20;

  engine::Ref<engine::Text> _lNumber;
  engine::AssetRef<IntEvent> NumberPickEvent;
  engine::Ref<engine::Animator> _anim;  // triggers "Win" and "Lose"
  int number = 1;

  void OnNext();
  void OnBack();
  void OnConfirm();
  void OnTriggerWin(bool isWin);

 private:
  void ShowNumber();
};
