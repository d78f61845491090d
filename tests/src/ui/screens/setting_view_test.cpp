// The settings screen: the hidden tap-code unlock, the sound switches and
// what they store, the version text, the language badge and the buttons.

#include "src/audio/audio.h"
#include "src/services/social/social.h"
#include "src/core/utils/offline_data.h"
#include "src/ui/screens/screen_support.h"
#include "tests/src/ui/screens/screens_test_env.h"

namespace screenstest {
namespace {

// Taps its way through the settings screen in a world with a live SoundSystem, then reads the
// outcome from the view's fields, the stored sound settings, the log and hooks the tests fill in.
// Open() hands the view over once its show has ended, and a test that closes it waits until the
// view manager is ready before going on. Play() turns dots and dashes into taps on the two sound
// switches, so one script notation serves both the hidden code and the switch tests. The letter
// table is checked at the end without a world.
class SettingScreen : public ScreensTest {
 protected:
  // The base fixture is set up first because the prefab is created in its world. A fatal failure
  // in SetUp keeps the test body from running, so the tests use SoundSystem::Instance() without
  // checking it again.
  void SetUp() override {
    ScreensTest::SetUp();
    engine::Instantiate(engine::Resources::LoadPrefab("Audio/SoundSystem"));
    Frames(1);
    ASSERT_NE(SoundSystem::Instance(), nullptr);
  }

  SettingView* Open() { return PushAs<SettingView>("UI/Views/Setting"); }

  // Reads the saved JSON itself instead of asking SoundSystem, so a switch that changed the
  // running system without saving would be caught. EXPECT is used because gtest's ASSERT macros
  // cannot stand in a function that returns a value; after a failed parse the test goes on, marked
  // as failed.
  static AudioSetting Stored() {
    AudioSetting stored;
    std::string error;
    EXPECT_TRUE(AudioSetting::FromJson(OfflineData::GetString(SoundSystem::SETTING_KEY), stored, error)) << error;
    return stored;
  }

  // Plays a tap script: '.' taps the effects switch, '-' the music switch,
  // each followed by 0.1 s; ' ' waits 0.6 s, which closes a letter.
  void Play(SettingView* view, const std::string& script) {
    for (char c : script) {
      if (c == '.') Tap(Centre(view->sfxButton->GetGameObject()->GetComponent<engine::RectTransform>()->GetScreenRect()));
      if (c == '-') Tap(Centre(view->musicButton->GetGameObject()->GetComponent<engine::RectTransform>()->GetScreenRect()));
      // Tap() already steps two frames, so four more make 6 / 60 = 0.1 s for a symbol. A space
      // taps nothing and steps 36 frames, 36 / 60 = 0.6 s. A script has to end in a space for its
      // last letter to be closed.
      Frames(c == ' ' ? 36 : 4);
    }
  }
};

TEST_F(SettingScreen, TheTapCodeUnlocksOnlyTheExactWordWithItsPauses) {
  struct Case {
    const char* what;
    const char* code;
    const char* script;
    bool unlocks;
    const char* info;  // cheatInfo at the end
  };
  // In the row with six symbols, "...---" is thrown away at its sixth tap and the remaining "..."
  // closes as s, which is a correct start of "sos", so the info shows "s". With the code "et", ".
  // - " is read as e and t, while ".- " is the single letter a and clears the progress.
  const Case cases[] = {
      {"the whole word", "sos", "... --- ... ", true, "DONE!"},
      {"a correct beginning shows the word so far", "sos", "... --- ", false, "so"},
      {"a wrong last letter starts over", "sos", "... --- .. ", false, ""},
      {"a wrong first letter starts over", "sos", "-.- ", false, ""},
      {"a pause between a dot and a dash gives e then t", "et", ". - ", true, "DONE!"},
      {"the same taps without the pause give a", "et", ".- ", false, ""},
      {"a is typed as dot dash", "a", ".- ", true, "DONE!"},
      {"four dashes are no letter", "sos", "---- ", false, ""},
      {"six symbols clear everything at the sixth", "sos", "...---... ", false, "s"},
      {"digits are letters too", "e1", ". .---- ", true, "DONE!"},
      {"an empty code is never completed", "", ". ", false, ""},
      {"upper case cannot be typed", "E", ". ", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh game application for each case: the debug mode stays on for the process.
    engine::Destroy(app->GetGameObject());
    // The destroyed application gets a frame to go away before its successor is created.
    Frames(1);
    // The fixture's app pointer is replaced as well, since the old one points to a destroyed
    // object.
    app = engine::GameObject::Create("GameApplication")->AddComponent<GameApplication>();
    // The code is set before the screen opens, so each script starts against the code of its own
    // row.
    app->SetDebugCode(c.code);
    SettingView* view = Open();
    ASSERT_NE(view, nullptr);
    Play(view, c.script);
    EXPECT_EQ(app->IsDebugMode(), c.unlocks);
    EXPECT_EQ(view->cheatInfo->text, c.info);
    manager->PopView(UILayer::FOREGROUND);
    // The next round opens the screen again, so the pop has to be over first.
    ASSERT_TRUE(StepUntil([&] { return manager->IsReady(); }));
  }
}

TEST_F(SettingScreen, TheSwitchesRoundTripThroughTheStoredSoundSettings) {
  struct Case {
    const char* script;
    bool music;
    bool sfx;
  };
  // Started from a stored "all on"; each case carries on from the one before.
  const Case cases[] = {
      {"-", false, true},
      {".", false, false},
      {"-", true, false},
      {"----", true, false},  // four taps come back where they started
      {".", true, true},
  };
  // Fixes the starting point whatever was stored before. From all on, "-" turns music off, "."
  // turns effects off, the next "-" brings music back, "----" flips it four times to the same
  // state, and the last "." brings effects back.
  SoundSystem::Instance()->OnEnableMusic(true);
  SoundSystem::Instance()->OnEnableSFX(true);
  SoundSystem::Instance()->OnEnableAmb(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    SettingView* view = Open();
    ASSERT_NE(view, nullptr);
    Play(view, c.script);
    // Read before the sound system is replaced below, so these values come from the taps alone.
    const AudioSetting stored = Stored();
    EXPECT_EQ(stored.musicEnabled, c.music);
    EXPECT_EQ(stored.ambEnabled, c.music) << "ambience follows the music switch";
    EXPECT_EQ(stored.sfxEnabled, c.sfx);
    manager->PopView(UILayer::FOREGROUND);
    ASSERT_TRUE(StepUntil([&] { return manager->IsReady(); }));

    // A new launch reads the store, and a new settings screen shows it.
    engine::Destroy(SoundSystem::Instance()->GetGameObject());
    // The old system is given a frame to go before the new one is created; the check on Instance()
    // below then speaks for the new one.
    Frames(1);
    engine::Instantiate(engine::Resources::LoadPrefab("Audio/SoundSystem"));
    Frames(1);
    ASSERT_NE(SoundSystem::Instance(), nullptr);
    EXPECT_EQ(SoundSystem::Instance()->IsMusicEnable(), c.music);
    EXPECT_EQ(SoundSystem::Instance()->IsSFXEnable(), c.sfx);
    view = Open();
    ASSERT_NE(view, nullptr);
    // The new screen has had no taps yet, so its sprites can only come from the settings the new
    // sound system loaded.
    EXPECT_EQ(view->musicButton->sprite, view->sprites[c.music ? SettingView::ACTIVE : SettingView::DEACTIVE]);
    EXPECT_EQ(view->sfxButton->sprite, view->sprites[c.sfx ? SettingView::ACTIVE : SettingView::DEACTIVE]);
    manager->PopView(UILayer::FOREGROUND);
    ASSERT_TRUE(StepUntil([&] { return manager->IsReady(); }));
  }
}

TEST_F(SettingScreen, ShowsTheVersionAndTheBadgeOfTheCurrentLanguage) {
  ASSERT_TRUE(LoadLanguage("EN"));
  SettingView* view = Open();
  ASSERT_NE(view, nullptr);
  const Plimsa::GameInfo* info = view->gameInfo.Get();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(view->versionInfo->text, "v" + info->buildVersion + "(" + info->buildNumber + ")");
  // The line above checks the format against the asset's own fields; this one pins the packaged
  // values, so it has to change together with the build version or build number.
  EXPECT_EQ(view->versionInfo->text, "v1.0.0(1)");
  EXPECT_EQ(view->languageImage->sprite, "Localization/Badges/EN.png");
  EXPECT_EQ(view->languageImage->GetGameObject()->GetComponent<engine::RectTransform>()->sizeDelta,
            engine::Vector2(320.0f, 112.0f))
      << "the badge takes its picture's native size";

  // A language switched while the screen is open changes its badge.
  const int listeners = hub->LanguageChangedSubscriberCount();
  ASSERT_TRUE(LoadLanguage("KO"));
  // No frame is stepped between the dispatch and the check, so the badge has to change while the
  // event is handled.
  hub->DispatchLanguageChanged();
  EXPECT_EQ(view->languageImage->sprite, "Localization/Badges/KO.png");
  manager->PopView(UILayer::FOREGROUND);
  ASSERT_TRUE(StepUntil([&] { return manager->IsReady(); }));
  // Compares with the count taken while the screen was open. A drop is asked for, not zero,
  // because other objects may listen to the same event.
  EXPECT_LT(hub->LanguageChangedSubscriberCount(), listeners) << "the closed screen stopped listening";
}

TEST_F(SettingScreen, TheResultScreensSettingsButtonOpensItAndTheLanguageButtonOpensTheList) {
  ASSERT_TRUE(LoadLanguage("EN"));
  auto* result = PushAs<ResultView>("UI/Views/Result");
  ASSERT_NE(result, nullptr);
  engine::Transform* settings = result->GetTransform()->Find("Safe/SettingsButton");
  ASSERT_NE(settings, nullptr);
  Tap(Centre(screens::ScreenRectOf(settings->GetGameObject())));
  SettingView* view = nullptr;
  // The pointer is assigned inside the condition. Asking for IsReady() as well keeps the next tap
  // from landing while the screen is still being shown.
  ASSERT_TRUE(StepUntil([&] { return manager->IsReady() && (view = manager->GetActiveView<SettingView>(UILayer::FOREGROUND)); }));

  Tap(Centre(screens::ScreenRectOf(view->languageImage->GetGameObject())));
  ASSERT_TRUE(StepUntil([&] { return manager->IsReady() && manager->GetActiveView<LanguagesView>(UILayer::FOREGROUND); }));
  // Result, settings and languages are all still on the stack: each screen opens above the one
  // before it and does not replace it.
  EXPECT_EQ(manager->GetStack(UILayer::FOREGROUND).size(), 3u);
}

TEST_F(SettingScreen, TheChatButtonOpensTheConfiguredLinkAndNothingWithoutOne) {
  SettingView* view = Open();
  ASSERT_NE(view, nullptr);
  for (const std::string link : {"", "https://chat.example/invite/doodle"}) {
    SCOPED_TRACE(link);
    app->discordLink = link;
    // Clearing the log in each round makes the count cover this press alone: no line for the empty
    // link, one for the other.
    log.Clear();
    view->OnChatWithUsPressed();
    EXPECT_EQ(log.Count("URL: opening "), link.empty() ? 0 : 1);
    if (!link.empty()) {
      EXPECT_TRUE(log.Contains("URL: opening " + link));
    }
  }
}

TEST_F(SettingScreen, TheLoginButtonSaysWhatItWillDoAndLogsInOrOut) {
  ASSERT_TRUE(LoadLanguage("EN"));
  bool loggedIn = false;
  std::vector<std::string> calls;
  ScreenHooks& hooks = ScreenHooks::Get();
  hooks.isSocialLoggedIn = [&] { return loggedIn; };
  hooks.socialLogin = [&] { calls.push_back("login"); };
  hooks.socialLogout = [&] { calls.push_back("logout"); };
  SettingView* view = Open();
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->loginLabel.Get(), nullptr) << "the login button's label is not wired";
  engine::Text* label = view->loginLabel->GetGameObject()->GetComponent<engine::Text>();
  engine::GameObject* button = view->GetTransform()->Find("Safe/Panel/LoginButton")->GetGameObject();

  struct Step {
    bool loggedIn;         // the state before the press
    const char* label;     // what the button says
    const char* call;      // what the press asks for
  };
  const Step steps[] = {{false, "Log in", "login"}, {true, "Log out", "logout"}, {false, "Log in", "login"}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.call);
    loggedIn = step.loggedIn;
    Frames(1);  // a login or logout ends in some later frame: the label follows
    EXPECT_EQ(label->text, step.label);
    calls.clear();
    Tap(Centre(screens::ScreenRectOf(button)));
    // Comparing the whole list also fails when one press asks twice or asks for both login and
    // logout.
    EXPECT_EQ(calls, std::vector<std::string>{step.call});
  }
  // The label follows a language change too.
  ASSERT_TRUE(LoadLanguage("FR"));
  hub->DispatchLanguageChanged();
  Frames(1);
  // The expected text comes from the loaded table, so the French wording is not repeated here. The
  // check after it rules out an English text standing in for a missing translation.
  EXPECT_EQ(label->text, Localization::GetTextWithID(SettingView::LOGIN_KEY));
  EXPECT_NE(label->text, "Log in");
}

// The start-up scene's link to the social module: the friends and inbox
// buttons open those screens, and the inbox button counts the gifts.
TEST_F(SettingScreen, TheFriendsAndInboxButtonsOpenTheirScreensAndTheBadgeCountsGifts) {
  ASSERT_TRUE(LoadLanguage("EN"));
  // Added by its type name, the way a scene file refers to a component.
  ASSERT_NE(engine::GameObject::Create("SocialSettingsLink")->AddComponent("SocialSettingsLink"), nullptr);
  auto* messenger = engine::GameObject::Create("Messenger")->AddComponent<Plimsa::Messenger>();
  SettingView* view = Open();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->loginLabel->GetGameObject()->GetComponent<engine::Text>()->text, "Log in") << "nobody logged in";

  engine::Transform* inbox = view->GetTransform()->Find("Safe/Panel/InboxBadge");
  ASSERT_NE(inbox, nullptr);
  engine::GameObject* badge = inbox->Find("Badge")->GetGameObject();
  EXPECT_FALSE(badge->IsActiveSelf()) << "no gift, no badge";
  // Of the two messages just the first is about a gift, so the badge has to show 1, not 2.
  messenger->OnMessageNotify("Ana sent you a GIFT!");
  messenger->OnMessageNotify("A new level is out");
  Frames(1);
  EXPECT_TRUE(badge->IsActiveSelf());
  EXPECT_EQ(inbox->Find("Badge/Count")->GetGameObject()->GetComponent<engine::Text>()->text, "1");

  struct Case {
    const char* button;
    const char* opens;
  };
  const Case cases[] = {{"Safe/Panel/FriendsButton", Plimsa::SocialScreens::FRIENDS_VIEW},
                        {"Safe/Panel/InboxButton", Plimsa::SocialScreens::INBOX_VIEW}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    Tap(Centre(screens::ScreenRectOf(view->GetTransform()->Find(c.button)->GetGameObject())));
    // Two entries are the settings screen and the one the button opened above it.
    ASSERT_TRUE(StepUntil([&] { return manager->IsReady() && manager->GetStack(UILayer::FOREGROUND).size() == 2; }));
    UIView* top = manager->GetStack(UILayer::FOREGROUND).back().Get();
    ASSERT_NE(top, nullptr);
    // Keeps what follows the last slash of the view's path. Without a slash, rfind gives npos, and
    // adding 1 wraps to 0, which keeps the whole path. The name is searched for, not compared,
    // because instances carry a suffix, as in SocialPicker(Clone).
    const std::string name = std::string(c.opens).substr(std::string(c.opens).rfind('/') + 1);
    EXPECT_NE(top->GetGameObject()->GetName().find(name), std::string::npos) << top->GetGameObject()->GetName();
    manager->PopView(UILayer::FOREGROUND);
    // Waits until the settings screen is alone again, so the next tap reaches its button and not
    // the closing screen.
    ASSERT_TRUE(StepUntil([&] { return manager->IsReady() && manager->GetStack(UILayer::FOREGROUND).size() == 1; }));
  }
}

// A signal is written with 0 for a dot and 1 for a dash, so "01" is the ".-" that the tap scripts
// use for a. Signals that are empty, too long, not in the table or hold another character must
// give no letter at all.
TEST(MorseCode, DecodesTheItuLettersAndDigitsAndNothingElse) {
  struct Case {
    const char* signal;
    std::optional<char> letter;
  };
  const Case cases[] = {
      {"01", 'a'}, {"1000", 'b'}, {"0", 'e'}, {"1", 't'},   {"000", 's'},   {"111", 'o'},   {"1100", 'z'},
      {"01111", '1'}, {"11111", '0'}, {"00000", '5'}, {"", std::nullopt}, {"1111", std::nullopt},
      {"0101", std::nullopt}, {"000000", std::nullopt}, {"0a", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(SettingView::MorseLetter(c.signal), c.letter) << c.signal;
}

}  // namespace
}  // namespace screenstest
