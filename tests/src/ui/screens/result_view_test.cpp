// The result screen and the small parts around a level's end: result icon,
// wrong-answer flash, number picker and progress bar.

#include <cmath>
#include <limits>
#include <set>

#include "tests/src/ui/screens/screens_test_env.h"

namespace screenstest {
namespace {

class ResultScreen : public ScreensTest {
 protected:
  ResultView* PushResult() { return PushAs<ResultView>("UI/Views/Result"); }

  // The texts of every congratulation phrase of the current language.
  static std::set<std::string> Phrases() {
    // Reads the language loaded at the time of the call, so it has to be called again after a
    // change. The ids run from 1 to MAX_PHRASE, both included, and equal texts merge in the set.
    std::set<std::string> phrases;
    for (int i = 1; i <= ResultView::MAX_PHRASE; ++i)
      phrases.insert(Localization::GetTextWithID("ENDING_PHRASE_" + std::to_string(i)));
    return phrases;
  }
};

TEST_F(ResultScreen, PercentLineFormatsTheSizedPercentAndFollowsALanguageChange) {
  ASSERT_TRUE(LoadLanguage("EN"));
  ResultView* result = PushResult();
  ASSERT_NE(result, nullptr);
  result->ShowPercent(32);
  EXPECT_EQ(result->l_smarter->text, "You're smarter than <size=\"80\">32%</size> of players!");
  ASSERT_TRUE(LoadLanguage("FR"));
  // The test sends the change event itself once the new texts are loaded. The percent is not given
  // again, so the view has to have kept the 32 to fill the French line.
  hub->DispatchLanguageChanged();
  EXPECT_EQ(result->l_smarter->text, "Tu es plus malin que <size=\"80\">32%</size> des joueurs\u00A0!");
}

TEST_F(ResultScreen, ALanguageChangeDrawsANewPhraseAndTranslatesTheEndText) {
  ASSERT_TRUE(LoadLanguage("EN"));
  // Counted before the push, so that the last check can tell whether closing the view brings the
  // number back to where it was.
  const int listenersBefore = hub->LanguageChangedSubscriberCount();
  ResultView* result = PushResult();
  ASSERT_NE(result, nullptr);
  // Which phrase is drawn is not fixed, so the test asks only that it belongs to the language's
  // set.
  EXPECT_EQ(Phrases().count(result->congrateContent->text), 1u) << result->congrateContent->text;
  result->ShowEndText("END_BALLDROP_1");
  EXPECT_EQ(result->endContent->text, "Sweet! Those fruits fused beautifully.");

  ASSERT_TRUE(LoadLanguage("FR"));
  hub->DispatchLanguageChanged();
  EXPECT_EQ(Phrases().count(result->congrateContent->text), 1u) << "a French phrase: " << result->congrateContent->text;
  EXPECT_EQ(result->endContent->text, Localization::GetTextWithID("END_BALLDROP_1"));
  // The line above would also pass if the lookup still gave the English text; this one rules that
  // out.
  EXPECT_NE(result->endContent->text, "Sweet! Those fruits fused beautifully.");

  // Closed, neither it nor its labels listen any more.
  engine::Ref<ResultView> ref(result);
  // The pop plays a hide before the view is gone. The Ref turns false once the view is destroyed,
  // and only then are the subscribers counted.
  manager->PopView(UILayer::FOREGROUND);
  ASSERT_TRUE(StepUntil([&] { return !ref; }));
  EXPECT_EQ(hub->LanguageChangedSubscriberCount(), listenersBefore);
}

TEST_F(ResultScreen, EndTextWithAnEmptyTranslationShowsNoBox) {
  // A line is a key, a bar and the text. QUIET_END has nothing after its bar, so the key is known
  // but its text is empty, which is not the same as a missing key.
  WriteLanguageFile("EN", "QUIET_END|\nLOUD_END|Well played!\n");
  ASSERT_TRUE(LoadLanguage("EN"));
  struct Case {
    const char* key;
    bool shows;
  };
  for (const Case& c : {Case{"QUIET_END", false}, Case{"LOUD_END", true}}) {
    SCOPED_TRACE(c.key);
    ResultView* result = PushResult();
    ASSERT_NE(result, nullptr);
    result->ShowEndText(c.key);
    Frames(1);
    EXPECT_EQ(result->endTextDialog->IsInState("Show"), c.shows);
    EXPECT_EQ(result->endContent->text, c.shows ? "Well played!" : "");
    // Its hide closes the box only when there is one.
    manager->PopView(UILayer::FOREGROUND);
    Frames(1);
    EXPECT_EQ(result->endTextDialog->IsInState("Hide"), c.shows);
    // The second case pushes the same view again, so the hide of the first has to be over before
    // the loop goes on.
    ASSERT_TRUE(StepUntil([&] { return manager->IsReady(); }));
  }
}

TEST_F(ResultScreen, NextButtonStaysHiddenUntilEnabled) {
  ResultView* result = PushResult();
  ASSERT_NE(result, nullptr);
  // Half a minute would prove no more: these frames let the entrance play on, which shows that it
  // does not bring the button up by itself.
  Frames(30);
  EXPECT_FALSE(result->nextButton->IsActiveSelf());
  EXPECT_FALSE(result->IsNextButtonShown());
  result->EnableNextButton();
  EXPECT_TRUE(result->IsNextButtonShown());
  const engine::Rect rect = result->GetNextButtonScreenRect();
  EXPECT_GT(rect.width, 100.0f);
  // 540 by 960 is the screen size the fixture sets.
  EXPECT_TRUE(engine::Rect({0, 0, 540, 960}).Contains(Centre(rect)));
}

TEST_F(ResultScreen, OnlyTheFirstNextPressAsksForAnInterstitial) {
  int asked = 0;
  std::function<void()> closed;
  // This hook plays the ad. It keeps the callback instead of calling it, so the test decides when
  // the ad closes.
  ScreenHooks::Get().showInterstitial = [&](std::function<void()> callback) {
    ++asked;
    closed = std::move(callback);
  };
  ResultView* result = PushResult();
  ASSERT_NE(result, nullptr);
  result->EnableNextButton();
  Tap(Centre(result->GetNextButtonScreenRect()));
  Tap(Centre(result->GetNextButtonScreenRect()));
  // The second tap falls where the button was, while this call goes past the button altogether.
  // The view itself therefore has to remember that a press was taken.
  result->OnNextClicked();
  // Without an ad one frame is enough to go on, as the next test shows. After two frames the view
  // is still waiting, so it waits for the callback.
  Frames(2);
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(result->IsNextButtonShown()) << "a taken press leaves nothing to press";
  EXPECT_FALSE(result->ShouldShowNextLevel()) << "the ad is still up";
  ASSERT_TRUE(closed);
  closed();
  EXPECT_TRUE(result->ShouldShowNextLevel());
}

TEST_F(ResultScreen, WithoutAnAdOrInDebugModeNextGoesOnAfterAFrame) {
  // The case without debug mode has to come first, as the mode is switched on in the second pass
  // and not off again. In the first pass the hook is empty, because the fixture's constructor
  // resets the hooks.
  for (bool debug : {false, true}) {
    SCOPED_TRACE(debug ? "debug mode" : "no ad part");
    int asked = 0;
    if (debug) {
      app->EnableDebugMode();
      // An ad is on offer here, yet the count has to stay at 0: debug mode goes past it.
      ScreenHooks::Get().showInterstitial = [&](std::function<void()>) { ++asked; };
    }
    ResultView* result = PushResult();
    ASSERT_NE(result, nullptr);
    result->OnNextClicked();
    EXPECT_FALSE(result->ShouldShowNextLevel()) << "waits one frame";
    Frames(1);
    EXPECT_TRUE(result->ShouldShowNextLevel());
    EXPECT_EQ(asked, 0);
    manager->PopView(UILayer::FOREGROUND);
    ASSERT_TRUE(StepUntil([&] { return manager->IsReady(); }));
  }
}

TEST_F(ResultScreen, CheersAndShowsTheHandWhenLoaded) {
  ResultView* result = PushResult();
  ASSERT_NE(result, nullptr);
  EXPECT_TRUE(result->handAnimatior->IsInState("Show") || result->handAnimatior->IsInState("Wave"));
  EXPECT_EQ(result->congrateContent->text.rfind("ENDING_PHRASE_", 0), 0u) << "without tables the key shows";
  // "ENDING_PHRASE_" is 14 characters long, so "ENDING_PHRASE_7" leaves "7". Text that is not a
  // number would make stoi throw.
  const int phrase = std::stoi(result->congrateContent->text.substr(14));
  EXPECT_GE(phrase, 1);
  EXPECT_LE(phrase, ResultView::MAX_PHRASE);
}

// ---- Pieces of screens ---------------------------------------------------------------------

class ScreenParts : public ScreensTest {
 protected:
  // A packaged part instantiated under the foreground layer.
  engine::GameObject* Place(const std::string& path) {
    // The part is placed straight under the layer's root, without PushView, so no show or hide
    // runs for it. A prefab that does not load gives null, which most tests assert on at once.
    engine::Prefab* prefab = engine::Resources::LoadPrefab(path);
    if (!prefab) return nullptr;
    return engine::Instantiate(prefab, manager->LayerRoots[static_cast<int>(UILayer::FOREGROUND)].Get());
  }
};

TEST_F(ScreenParts, ProgressBarFillIsTheProgressClampedToZeroOne) {
  engine::GameObject* object = Place("UI/Screens/ProgressBar");
  ASSERT_NE(object, nullptr);
  auto* bar = object->GetComponent<ProgressBar>();
  ASSERT_NE(bar, nullptr);
  struct Case {
    float progress, fill;
  };
  // NaN compares false with everything, so a plain clamp would pass it on to the fill. The bar has
  // to come out empty instead.
  for (const Case& c : {Case{1.7f, 1.0f}, Case{-0.2f, 0.0f}, Case{0.35f, 0.35f}, Case{std::numeric_limits<float>::quiet_NaN(), 0.0f}}) {
    bar->SetProgress(c.progress);
    EXPECT_FLOAT_EQ(bar->mask->fillAmount, c.fill) << c.progress;
  }
}

TEST_F(ScreenParts, NumberPickerCountsWithinZeroToTwentyAndRaisesTheChosenNumber) {
  engine::GameObject* object = Place("UI/Screens/NumberPick");
  ASSERT_NE(object, nullptr);
  auto* picker = object->GetComponent<NumberPickView>();
  ASSERT_NE(picker, nullptr);
  picker->OnNext();
  EXPECT_EQ(picker->_lNumber->text, "2") << "it opens at 1";
  // From 2, thirty steps would reach 32, so the picker has to stop at 20. The thirty steps back
  // from there likewise run into 0.
  for (int i = 0; i < 30; ++i) picker->OnNext();
  EXPECT_EQ(picker->number, 20);
  EXPECT_EQ(picker->_lNumber->text, "20");
  for (int i = 0; i < 30; ++i) picker->OnBack();
  EXPECT_EQ(picker->number, 0);
  EXPECT_EQ(picker->_lNumber->text, "0");
  // Two steps up from 0 leave 2, which differs from the opening number and from both limits, so
  // the event cannot carry one of those by accident.
  picker->OnNext();
  picker->OnNext();

  std::vector<int> raised;
  auto* listener = engine::GameObject::Create("Listener")->AddComponent<IntEventListener>();
  listener->SetEvent(picker->NumberPickEvent.Get());
  listener->Response.AddListener([&](const engine::Value& v) { raised.push_back(std::get<int>(v)); });
  picker->OnConfirm();
  EXPECT_EQ(raised, std::vector<int>{2});

  picker->OnTriggerWin(false);
  Frames(1);
  EXPECT_TRUE(picker->_anim->IsInState("Lose"));
}

TEST_F(ScreenParts, NumberPickerButtonsWorkThroughPresses) {
  engine::GameObject* object = Place("UI/Screens/NumberPick");
  ASSERT_NE(object, nullptr);
  auto* picker = object->GetComponent<NumberPickView>();
  Frames(1);
  auto rectOf = [&](const char* path) {
    return object->GetTransform()->Find(path)->GetGameObject()->GetComponent<engine::RectTransform>()->GetScreenRect();
  };
  Tap(Centre(rectOf("Panel/Next")));
  Tap(Centre(rectOf("Panel/Next")));
  // From the opening 1, two steps on and one back give 1 + 2 - 1 = 2.
  Tap(Centre(rectOf("Panel/Back")));
  EXPECT_EQ(picker->number, 2);
}

TEST_F(ScreenParts, ResultIconPlaysItsClipAndTellsItsOwnerOnce) {
  engine::GameObject* object = Place("UI/Screens/ResultIcon");
  ASSERT_NE(object, nullptr);
  auto* icon = object->GetComponent<ResultIcon>();
  ASSERT_NE(icon, nullptr);
  ASSERT_EQ(icon->animator.Get(), object->GetComponent<engine::Animator>());
  int finished = 0;
  icon->OnFinishPlaying.Subscribe([&] { ++finished; });
  icon->PlayAnimation(true);
  Frames(1);
  EXPECT_TRUE(icon->animator->IsInState("Win"));
  EXPECT_TRUE(object->GetTransform()->Find("Win")->GetGameObject()->IsActiveSelf());
  // The end is bracketed: about 0.9 seconds in, nothing is reported yet, and about 1.1 seconds in,
  // exactly one report has come.
  Frames(int(0.9 / DT));
  EXPECT_EQ(finished, 0);
  Frames(int(0.2 / DT));
  EXPECT_EQ(finished, 1);
  Frames(60);
  EXPECT_EQ(finished, 1) << "a held end pose does not report again";

  icon->SetActive(false);
  EXPECT_FALSE(object->IsActiveSelf());
  EXPECT_FALSE(icon->animator->IsEnabled());
  icon->SetActive(true);
  icon->PlayAnimation(false);
  Frames(1);
  EXPECT_TRUE(icon->animator->IsInState("Lose"));
  EXPECT_TRUE(object->GetTransform()->Find("Lose")->GetGameObject()->IsActiveSelf());
  // The win mark was shown by the first play, so the lose play has to switch it off as well as
  // show its own.
  EXPECT_FALSE(object->GetTransform()->Find("Win")->GetGameObject()->IsActiveSelf());
}

TEST_F(ScreenParts, WrongViewRestartsTheLoseIconWithAWarningPulseWhereItIsTold) {
  std::vector<UIFeedbackType> pulses;
  // The observer belongs to the whole process; the fixture's destructor takes it off again.
  HapticFeedback::SetObserver([&](UIFeedbackType type) { pulses.push_back(type); });
  auto* wrong = PushAs<WrongView>("UI/Screens/Wrong");
  ASSERT_NE(wrong, nullptr);
  // The depth is read before the call because the 33 passed as z must not reach the object: only x
  // and y are taken over.
  const float depth = wrong->objPos->GetPosition().z;
  wrong->TriggerFailed({150, 700, 33});
  Frames(1);
  EXPECT_EQ(pulses, std::vector<UIFeedbackType>{UIFeedbackType::Warning});
  EXPECT_TRUE(wrong->result->animator->IsInState("Lose"));
  EXPECT_EQ(engine::Vector2(wrong->objPos->GetPosition()), engine::Vector2(150, 700));
  EXPECT_FLOAT_EQ(wrong->objPos->GetPosition().z, depth);

  // A second wrong answer halfway through plays the icon from its start.
  Frames(int(0.5 / DT));
  wrong->TriggerFailed({300, 200, 0});
  Frames(1);
  // Had the clip simply run on, it would be well past its start after half a second. Under a tenth
  // means it began again.
  EXPECT_LT(wrong->result->animator->GetNormalizedTime(), 0.1f);
  EXPECT_EQ(engine::Vector2(wrong->objPos->GetPosition()), engine::Vector2(300, 200));
}

}  // namespace
}  // namespace screenstest
