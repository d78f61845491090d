/*
 * Fills and runs the screen after a level. Loading draws the first texts and subscribes to
 * language changes; the owner then supplies the end text and percentage and turns the next button
 * on. A press on next starts a routine that raises shouldShowNextLevel, directly in debug mode or
 * from the interstitial's callback, and the owner reads that flag. The end text's ID and the
 * percentage are stored so a language change can format them again.
 */
#include "src/core/progression/progression.h"
#include "src/localization/localization.h"
#include "src/ui/screens/screen_support.h"
#include "src/ui/screens/screens.h"

void ResultView::OnLoaded() {
  UIView::OnLoaded();
  ScreenHooks::UpdateCrossPromoButton(crossPromoButton.Get());
  // Hidden until the game view has the next level ready, whatever the template says.
  if (engine::GameObject* button = nextButton.Get()) button->SetActive(false);
  DrawPhrase();
  if (engine::Animator* hand = handAnimatior.Get()) hand->SetTrigger("show");
  screens::PlaySound(SoundIDs::SFX_COMPLETED_CHEER);
  if (EventListener* hub = EventListener::Instance()) {
    // The callback holds a Ref and tests it, so a language event that arrives after the view is
    // gone does nothing.
    engine::Ref<ResultView> self(this);
    languageSubscription_ = hub->SubscribeLanguageChanged([self] {
      if (ResultView* view = self.Get()) view->UpdateLanguageText();
    });
  }
}

void ResultView::DrawPhrase() {
  if (engine::Text* text = congrateContent.Get()) {
    // The upper end is exclusive, hence the + 1: phrases run from 1 to 68.
    const int phrase = engine::Random::Range(1, MAX_PHRASE + 1);
    text->text = Localization::GetTextWithID(FormatText("ENDING_PHRASE_{0}", {std::to_string(phrase)}));
  }
}

void ResultView::ShowEndText(const std::string& contentID) {
  // The ID is kept, not the text, because UpdateLanguageText has to look it up again in the new
  // language.
  endContentID = contentID;
  const std::string text = Localization::GetTextWithID(contentID);
  if (engine::Text* label = endContent.Get()) label->text = text;
  if (text.empty()) return;
  if (engine::Animator* dialog = endTextDialog.Get()) dialog->SetTrigger("show");
}

void ResultView::ShowPercent(int per) {
  perGood = per;
  ShowPercentLine();
}

void ResultView::ShowPercentLine() {
  if (engine::Text* text = l_smarter.Get())
    text->text = FormatText(Localization::GetTextWithID("UI_SMART"), {"<size=\"80\">" + std::to_string(perGood) + "%</size>"});
}

void ResultView::UpdateLanguageText() {
  DrawPhrase();
  if (!endContentID.empty()) {
    if (engine::Text* label = endContent.Get()) label->text = Localization::GetTextWithID(endContentID);
  }
  ShowPercentLine();
}

void ResultView::OnStartPlayingAnimHide() {
  UIView::OnStartPlayingAnimHide();
  const engine::Text* label = endContent.Get();
  // Mirrors the empty test in ShowEndText, so a box that was given no text gets no hide trigger.
  if (label && !label->text.empty()) {
    if (engine::Animator* dialog = endTextDialog.Get()) dialog->SetTrigger("hide");
  }
}

void ResultView::EnableNextButton() {
  if (engine::GameObject* button = nextButton.Get()) button->SetActive(true);
}

void ResultView::OnNextClicked() {
  if (isWaitingNext) return;
  // Set before the routine starts and not cleared afterwards, so a second tap cannot request
  // another interstitial; IsNextButtonShown also turns false from here on.
  isWaitingNext = true;
  StartRoutine(WaitForNext());
}

engine::Routine ResultView::WaitForNext() {
  co_await engine::NextFrame{};
  GameApplication* app = GameApplication::Instance();
  if (app && app->IsDebugMode()) {
    shouldShowNextLevel = true;
    co_return;
  }
  engine::Ref<ResultView> self(this);
  // The callback may run long after this routine has ended, hence the Ref. With no hook installed
  // it runs at once, so next still works.
  ScreenHooks::ShowInterstitial([self] {
    if (ResultView* view = self.Get()) view->shouldShowNextLevel = true;
  });
}

void ResultView::OnSettingPressed() { screens::PushIfPresent("UI/Views/Setting", UILayer::FOREGROUND); }

bool ResultView::IsNextButtonShown() const {
  const engine::GameObject* button = nextButton.Get();
  return button && button->IsActiveInHierarchy() && !IsInAnimation() && !isWaitingNext;
}

engine::Rect ResultView::GetNextButtonScreenRect() const { return screens::ScreenRectOf(nextButton.Get()); }

void ResultView::OnClose() {
  UIView::OnClose();
  EndLanguageSubscription();
}

void ResultView::OnUnloaded() {
  UIView::OnUnloaded();
  EndLanguageSubscription();
}

void ResultView::OnDestroy() { EndLanguageSubscription(); }

void ResultView::EndLanguageSubscription() {
  // OnClose, OnUnloaded and OnDestroy all come here; 0 means no subscription, so after the first
  // call the others do nothing.
  if (!languageSubscription_) return;
  if (EventListener* hub = EventListener::Instance()) hub->UnsubscribeLanguageChanged(languageSubscription_);
  languageSubscription_ = 0;
}

DW_REGISTER_COMPONENT(ResultView, "ResultView") {
  t.Base<UIView>();
  t.Field("nextButton", &ResultView::nextButton);
  t.Field("endTextDialog", &ResultView::endTextDialog);
  t.Field("handAnimatior", &ResultView::handAnimatior);
  t.Field("congrateContent", &ResultView::congrateContent);
  t.Field("l_smarter", &ResultView::l_smarter);
  t.Field("endContent", &ResultView::endContent);
  t.Field("crossPromoButton", &ResultView::crossPromoButton);
  t.Method("OnNextClicked", &ResultView::OnNextClicked);
  t.Method("OnSettingPressed", &ResultView::OnSettingPressed);
  t.Method("OnClose", &ResultView::OnClose);
}
