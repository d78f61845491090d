// The language list, the rating prompt with its triggers on the level road,
// the update prompt and the consent pre-prompt.

#include "platform/sdk/sdk.h"
#include "platform/url/url.h"
#include "src/ui/screens/screen_support.h"
#include "tests/src/ui/screens/screens_test_env.h"

namespace screenstest {
namespace {

// Drives the language list and the rating, update and consent prompts the way a player would: a
// view is pushed or triggered, a button is usually tapped at the centre of its screen rectangle,
// and frames are stepped until the view manager is ready again. Outcomes are read back from the
// layer stacks, the log and the attribution event hooks. The rating tests reach their prompt by
// playing a level to its end and then look for it on the overlay layer. Views expected to close
// are held through an engine::Ref, which tests false once the view is gone.
class LanguageList : public ScreensTest {
 protected:
  LanguagesView* Open() { return PushAs<LanguagesView>("UI/Views/LanguagesView"); }
};

TEST_F(LanguageList, ShowsEveryLanguageInOrderWithOnlyTheCurrentOneEnabled) {
  ASSERT_TRUE(LoadLanguage("RU"));
  LanguagesView* view = Open();
  ASSERT_NE(view, nullptr);
  const std::vector<engine::Ref<CustomizeButton>>& buttons = view->Buttons();
  ASSERT_EQ(buttons.size(), LANGUAGE_CODES.size());
  const std::map<std::string, std::string> ownNames = {
      {"EN", "English"}, {"FR", "Français"},   {"JP", "日本語"}, {"PT", "Português"}, {"RU", "Русский"},
      {"SP", "Español"}, {"VI", "Tiếng Việt"}, {"ZH", "中文"},  {"KO", "한국어"}};
  // Both colours come from the first button's own table, so the loop also proves that the other
  // buttons use the same pair.
  const engine::Color enabled = buttons[0]->statusColor.at(CustomizeButton::ACTIVE);
  const engine::Color disabled = buttons[0]->statusColor.at(CustomizeButton::INACTIVE);
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    const std::string code = LANGUAGE_CODES[i];
    SCOPED_TRACE(code);
    CustomizeButton* button = buttons[i].Get();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetGameObject()->GetName(), code);
    EXPECT_EQ(button->GetTransform()->GetParent(), view->Content.Get());
    EXPECT_EQ(button->Enabled(), code == "RU");
    EXPECT_EQ(button->CustomButton->color, code == "RU" ? enabled : disabled);
    // The two states share one badge path, so the current language stands out by colour and not by
    // icon.
    EXPECT_EQ(button->statusIcon, std::vector<std::string>(2, "Localization/Badges/" + code + ".png"));
    auto* label = button->GetTransform()->Find("Label")->GetGameObject()->GetComponent<engine::Text>();
    // The names stay in their own language although RU is loaded. A code added to LANGUAGE_CODES
    // needs an entry in ownNames, because at() throws on a missing key.
    EXPECT_EQ(label->text, ownNames.at(code));
    // Its own face: the CJK names take their face of the collection the
    // localization opens for them, every other one the Latin font.
    const engine::gfx::FontFace face = label->GetFace();
    EXPECT_FALSE(face.path.empty()) << "the font " << label->font << " was not found";
    const bool cjk = IsOnDemandFontLanguage(code);
    EXPECT_EQ(face.path.find("NotoSansCJK") != std::string::npos, cjk) << face.path;
    if (cjk) {
      // JP expects face 0 and KO face 1; any other on-demand language expects face 2.
      EXPECT_EQ(label->fontIndex, code == "JP" ? 0 : code == "KO" ? 1 : 2);
    }
  }
  // Buttons do not lie on each other.
  for (std::size_t i = 0; i < buttons.size(); ++i)
    for (std::size_t j = i + 1; j < buttons.size(); ++j) {
      // The comparisons are strict, so buttons that merely touch pass: with a at x 0 and width 100
      // and b at x 100, 100 < 100 is false.
      const engine::Rect a = screens::ScreenRectOf(buttons[i]->GetGameObject());
      const engine::Rect b = screens::ScreenRectOf(buttons[j]->GetGameObject());
      EXPECT_FALSE(a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height)
          << LANGUAGE_CODES[i] << " lies on " << LANGUAGE_CODES[j];
    }
}

TEST_F(LanguageList, FiveLanguagesGiveFiveButtons) {
  // The asset is written under resources/ with its extension and loaded below by the path without
  // either, as Test/FiveLanguages.
  content.Write("resources/Test/FiveLanguages.json", R"({"type": "LanguageData", "infos": [
    {"Name": "EN", "RegularFont": "Localization/Fonts/DejaVuSans"}, {"Name": "FR", "RegularFont": "Localization/Fonts/DejaVuSans"},
    {"Name": "PT", "RegularFont": "Localization/Fonts/DejaVuSans"}, {"Name": "SP", "RegularFont": "Localization/Fonts/DejaVuSans"},
    {"Name": "VI", "RegularFont": "Localization/Fonts/DejaVuSans"}]})");
  ASSERT_TRUE(LoadLanguage("SP"));
  LanguagesView* view = Open();
  ASSERT_NE(view, nullptr);
  // Opening the view has already built buttons from the shipped list, so these go before
  // InitButtons runs again on the five-entry data.
  for (const engine::Ref<CustomizeButton>& b : view->Buttons()) engine::Destroy(b->GetGameObject());
  view->languageData = world->Assets().Load<LanguageData>("Test/FiveLanguages");
  ASSERT_NE(view->languageData.Get(), nullptr);
  view->InitButtons();
  std::vector<std::string> names;
  int enabled = 0;
  for (const engine::Ref<CustomizeButton>& b : view->Buttons()) {
    names.push_back(b->GetGameObject()->GetName());
    enabled += b->Enabled() ? 1 : 0;
  }
  // The exact comparison also fails if InitButtons leaves entries of the first build in the list.
  EXPECT_EQ(names, (std::vector<std::string>{"EN", "FR", "PT", "SP", "VI"}));
  // SP is both the loaded language and one of the five, so exactly one button counts as enabled.
  EXPECT_EQ(enabled, 1);
}

TEST_F(LanguageList, TheCurrentLanguageDoesNothingAndAnotherClosesTheListOnceLoaded) {
  ASSERT_TRUE(LoadLanguage("EN"));
  auto* settings = PushAs<SettingView>("UI/Views/Setting");
  ASSERT_NE(settings, nullptr);
  LanguagesView* view = Open();
  ASSERT_NE(view, nullptr);
  // Looks the button up by object name at each call; an unknown code records a failure and yields
  // an empty rectangle.
  const auto rectOf = [&](const char* code) {
    for (const engine::Ref<CustomizeButton>& b : view->Buttons())
      if (b->GetGameObject()->GetName() == code) return screens::ScreenRectOf(b->GetGameObject());
    ADD_FAILURE() << "no button " << code;
    return engine::Rect{};
  };

  log.Clear();
  Tap(Centre(rectOf("EN")));
  // Nothing is expected to happen, so there is no condition to wait for; a fixed run of frames
  // gives a wrong close the time to show.
  Frames(30);
  EXPECT_EQ(manager->GetActiveView<LanguagesView>(UILayer::FOREGROUND), view);
  EXPECT_FALSE(log.Contains("[Localization]")) << "nothing was reloaded";

  int changes = 0;
  // The checks inside the callback pin the order: texts and font archive loaded first, then the
  // change announced, and the list closed after that.
  hub->SubscribeLanguageChanged([&] {
    ++changes;
    // The texts and the font are in when the list hears of the change.
    EXPECT_EQ(localization->CurrentLanguage(), "JP");
    EXPECT_NE(localization->LoadedFontArchive(), nullptr);
    EXPECT_NE(Localization::GetTextWithID("UI_SETTINGS"), "Settings");
    EXPECT_NE(manager->GetActiveView<LanguagesView>(UILayer::FOREGROUND), nullptr) << "closed before the change";
  });
  engine::Ref<LanguagesView> list(view);
  Tap(Centre(rectOf("JP")));
  // Waiting for the manager as well as for the list lets the stack settle before its top is read.
  ASSERT_TRUE(StepUntil([&] { return !list && manager->IsReady(); }));
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(manager->GetStack(UILayer::FOREGROUND).back().Get(), settings) << "only the list was closed";
  // The settings screen lay under the list during the change and still has to show the new badge.
  EXPECT_EQ(settings->languageImage->sprite, "Localization/Badges/JP.png");
}

TEST_F(LanguageList, ThePseudoLocaleIsNotOfferedAndAnyLanguageLeavesIt) {
  ASSERT_TRUE(LoadLanguage(PSEUDO_LANGUAGE));
  LanguagesView* view = Open();
  ASSERT_NE(view, nullptr);
  std::vector<std::string> names;
  CustomizeButton* english = nullptr;
  for (const engine::Ref<CustomizeButton>& b : view->Buttons()) {
    names.push_back(b->GetGameObject()->GetName());
    EXPECT_FALSE(b->Enabled()) << names.back() << " is shown as the current language";
    // Kept for the tap below. EN is accepted here because the pseudo-locale is current, whereas a
    // tap on the language already in use does nothing.
    if (names.back() == "EN") english = b.Get();
  }
  EXPECT_EQ(names, std::vector<std::string>(LANGUAGE_CODES.begin(), LANGUAGE_CODES.end()));
  ASSERT_NE(english, nullptr);
  engine::Ref<LanguagesView> list(view);
  Tap(Centre(screens::ScreenRectOf(english->GetGameObject())));
  ASSERT_TRUE(StepUntil([&] { return !list && manager->IsReady(); }));
  EXPECT_EQ(localization->CurrentLanguage(), "EN");
  EXPECT_EQ(Localization::GetTextWithID("UI_SETTINGS"), "Settings");
}

// ---- The rating prompt on the level road -----------------------------------------------

class RatingPrompt : public GameViewTest {
 protected:
  // Wins (or loses) the level in play and returns how many rating screens are up once the result shows.
  int RatingsAfter(bool win) {
    // A win is followed until the result screen is up. A loss is given 120 frames instead, enough
    // for an unwanted prompt to appear and be counted.
    Play(win);
    if (win) {
      if (!WaitForResult()) ADD_FAILURE() << "no result screen";
    } else {
      Frames(120);
    }
    int count = 0;
    // The cast gives null for other kinds of view, so these add 0 and two stacked rating screens
    // would count as 2.
    for (const engine::Ref<UIView>& v : manager->GetStack(UILayer::OVERLAY)) count += dynamic_cast<RateView*>(v.Get()) ? 1 : 0;
    return count;
  }
};

// One row of the trigger table: the first of the levels is the one played, and ratings is the
// number of prompts expected after it.
struct RatingCase {
  const char* what;
  std::vector<std::string> levels;
  int reviewLevel;
  bool win;
  int ratings;
};

class RatingTriggers : public RatingPrompt, public ::testing::WithParamInterface<RatingCase> {};

// The shipped rating screen, counted on the overlay once the level's end has
// played out; each case on a fresh world, its first level played once.
TEST_P(RatingTriggers, ShowOnceAtTheConfiguredLevelAndAtLevelsNamedReview) {
  const RatingCase& c = GetParam();
  SCOPED_TRACE(c.what);
  app->reviewLevel = c.reviewLevel;
  StartWith(c.levels);
  EXPECT_EQ(RatingsAfter(c.win), c.ratings);
}

// A reviewLevel of 10 lies beyond the two-level lists, so in those rows just the name can trigger
// the prompt. With Tap_review and reviewLevel 1 both triggers hold, yet one prompt is expected,
// not two.
INSTANTIATE_TEST_SUITE_P(
    Levels, RatingTriggers,
    ::testing::Values(RatingCase{"an ordinary level", {"Tap_1", "Tap_2"}, 10, true, 0},
                      RatingCase{"the configured level", {"Tap_1", "Tap_2"}, 1, true, 1},
                      RatingCase{"the configured level lost", {"Tap_1", "Tap_2"}, 1, false, 0},
                      RatingCase{"a level named review", {"Tap_Review", "Tap_2"}, 10, true, 1},
                      RatingCase{"review in any case", {"Tap_rEvIeW_x", "Tap_2"}, 10, true, 1},
                      RatingCase{"review and the configured level at once", {"Tap_review", "Tap_2"}, 1, true, 1},
                      RatingCase{"a review level lost", {"Tap_review", "Tap_2"}, 10, false, 0}));

TEST_F(RatingPrompt, TheShippedRatingScreenSitsAboveTheResultAndOpensTheStorePage) {
  ASSERT_TRUE(LoadLanguage("EN"));
  app->reviewLevel = 1;
  StartWith({"Tap_1", "Tap_2"});
  Play(true);
  ASSERT_NE(WaitForResult(), nullptr);
  RateView* rate = nullptr;
  // The assignment sits behind IsReady, so rate is filled in only when the manager has settled,
  // and the wait ends once it is non-null.
  ASSERT_TRUE(StepUntil([&] { return manager->IsReady() && (rate = manager->GetActiveView<RateView>(UILayer::OVERLAY)); }));

  platform::sdk::Attribution::CreateInstance();
  std::vector<std::string> kinds;
  // The hook writes into a local vector, so it is removed before the test ends; the reset then
  // clears the attribution state for later tests.
  const int hook = platform::sdk::Attribution::AddEventHook([&](const platform::sdk::AttributionEvent& e) { kinds.push_back(e.kind); });
  engine::Transform* button = rate->GetTransform()->Find("Safe/Panel/RateButton");
  ASSERT_NE(button, nullptr);
  log.Clear();
  Tap(Centre(screens::ScreenRectOf(button->GetGameObject())));
  platform::sdk::Attribution::RemoveEventHook(hook);
  platform::sdk::Attribution::ResetForNewLaunch();
  EXPECT_EQ(kinds.size(), 1u);
  // The expected page is built from the running application's own identifier, and the optional is
  // checked before it is dereferenced in the log search.
  const std::optional<std::string> page =
      platform::url::StoreWebPage(platform::url::StorePageAddress(platform::sdk::Device::ApplicationIdentifier()));
  ASSERT_TRUE(page.has_value());
  EXPECT_TRUE(log.Contains("URL: opening " + *page)) << *page;
  // Its second button closes it and leaves the result screen.
  Tap(Centre(rate->GetCloseButtonScreenRect()));
  ASSERT_TRUE(StepUntil([&] { return manager->IsReady() && manager->IsLayerEmpty(UILayer::OVERLAY); }));
  EXPECT_NE(manager->GetActiveView<ResultView>(UILayer::FOREGROUND), nullptr);
}

// ---- Update and consent ---------------------------------------------------------------------

TEST_F(ScreensTest, TheUpdatePromptShowsThroughItsCallAndReportsItsButton) {
  ASSERT_TRUE(LoadLanguage("EN"));
  UpdateView::Show();
  UpdateView* view = nullptr;
  // Show hands back no view, so the test polls the foreground layer until the prompt is active.
  ASSERT_TRUE(StepUntil([&] { return manager->IsReady() && (view = manager->GetActiveView<UpdateView>(UILayer::FOREGROUND)); }));
  platform::sdk::Attribution::CreateInstance();
  std::vector<std::pair<std::string, std::string>> events;
  const int hook = platform::sdk::Attribution::AddEventHook(
      [&](const platform::sdk::AttributionEvent& e) { events.emplace_back(e.name, e.value); });
  log.Clear();
  Tap(Centre(screens::ScreenRectOf(view->GetTransform()->Find("Safe/Panel/UpdateButton")->GetGameObject())));
  platform::sdk::Attribution::RemoveEventHook(hook);
  platform::sdk::Attribution::ResetForNewLaunch();
  // Comparing the whole list catches a second event from the same tap as well as a wrong name or a
  // non-empty value.
  EXPECT_EQ(events, (std::vector<std::pair<std::string, std::string>>{{"press_update_button", ""}}));
  EXPECT_EQ(log.Count("URL: opening "), 1);
}

TEST_F(ScreensTest, TheConsentPrePromptAsksWhenThereIsAStartUpAndAlwaysCloses) {
  for (const bool withStartUp : {false, true}) {
    SCOPED_TRACE(withStartUp ? "with a start-up object" : "without one");
    int asked = 0;
    ATTView::SetConsentPrompt(withStartUp ? ATTView::ConsentPrompt([&](std::function<void()> done) {
      ++asked;
      done();
      return true;
    })
                                          : ATTView::ConsentPrompt());
    auto* view = PushAs<ATTView>(ATTView::PATH);
    ASSERT_NE(view, nullptr);
    int answered = 0;
    view->callback = [&] { ++answered; };
    engine::Ref<ATTView> ref(view);
    view->OnTrackingEnable();
    ASSERT_TRUE(StepUntil([&] { return !ref && manager->IsReady(); }));
    EXPECT_EQ(asked, withStartUp ? 1 : 0);
    // Without a start-up object the view still closes, but its callback is not run: answered stays
    // 0, against 1 when the prompt calls done.
    EXPECT_EQ(answered, withStartUp ? 1 : 0);
  }
  // The prompt is set on the class and outlives each view. Its lambda refers to asked, a local of
  // the loop body, so it must be cleared before another test opens the view.
  ATTView::SetConsentPrompt({});
}

}  // namespace
}  // namespace screenstest
