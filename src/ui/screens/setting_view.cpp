/*
 * Runs the settings screen and the hidden Morse input behind its two sound switches. Each switch
 * handler adds a symbol through AddCheatSignal, which restarts the pause timer; Update closes the
 * letter after the pause, decodes it and checks it against the debug code. Loading resets that
 * input, refreshes the labels and subscribes to language changes, and unloading or destroying the
 * view ends the subscription.
 */
#include "src/ui/screens/setting_view.h"

#include <unordered_map>

#include "platform/url/url.h"
#include "src/audio/audio.h"
#include "src/core/events/events.h"
#include "src/core/progression/progression.h"
#include "src/localization/localization.h"
#include "src/ui/screens/screen_hooks.h"
#include "src/ui/screens/screen_support.h"

// The keys are views of string literals, which live as long as the program, so the static map
// never dangles. For example "01" gives 'a', while "0011" is not in the table and gives nullopt.
std::optional<char> SettingView::MorseLetter(std::string_view signal) {
  // International Morse code (ITU), "0" for a dot and "1" for a dash.
  static const std::unordered_map<std::string_view, char> morseCodeMap = {
      {"01", 'a'},    {"1000", 'b'},  {"1010", 'c'},  {"100", 'd'},   {"0", 'e'},     {"0010", 'f'},  {"110", 'g'},
      {"0000", 'h'},  {"00", 'i'},    {"0111", 'j'},  {"101", 'k'},   {"0100", 'l'},  {"11", 'm'},    {"10", 'n'},
      {"111", 'o'},   {"0110", 'p'},  {"1101", 'q'},  {"010", 'r'},   {"000", 's'},   {"1", 't'},     {"001", 'u'},
      {"0001", 'v'},  {"011", 'w'},   {"1001", 'x'},  {"1011", 'y'},  {"1100", 'z'},  {"11111", '0'}, {"01111", '1'},
      {"00111", '2'}, {"00011", '3'}, {"00001", '4'}, {"00000", '5'}, {"10000", '6'}, {"11000", '7'}, {"11100", '8'},
      {"11110", '9'},
  };
  auto it = morseCodeMap.find(signal);
  if (it == morseCodeMap.end()) return std::nullopt;
  return it->second;
}

void SettingView::OnLoaded() {
  UIView::OnLoaded();
  UpdateLanguage();
  if (EventListener* hub = EventListener::Instance()) {
    engine::Ref<SettingView> self(this);
    languageSubscription_ = hub->SubscribeLanguageChanged([self] {
      if (SettingView* view = self.Get()) view->UpdateLanguage();
    });
  }
  cheatSignalTimer = 0.0f;
  currentCheatSignal.clear();
  currentCheatWord.clear();
  UpdateCheatInfo(std::string());
  SoundSystem* sound = SoundSystem::Instance();
  // Without a sound system both switches are drawn as on.
  ShowSwitch(musicButton.Get(), sound ? sound->IsMusicEnable() : true);
  ShowSwitch(sfxButton.Get(), sound ? sound->IsSFXEnable() : true);
  ScreenHooks::UpdateCrossPromoButton(crossPromoButton.Get());
  UpdateVersionInfo();
  // -1 equals neither login state, so the next call writes the label even if the state is the same
  // as at the last showing.
  shownLogin_ = -1;
  UpdateLoginLabel();
}

void SettingView::OnUnloaded() {
  UIView::OnUnloaded();
  EndLanguageSubscription();
}

void SettingView::OnDestroy() { EndLanguageSubscription(); }

void SettingView::EndLanguageSubscription() {
  if (!languageSubscription_) return;
  if (EventListener* hub = EventListener::Instance()) hub->UnsubscribeLanguageChanged(languageSubscription_);
  languageSubscription_ = 0;
}

void SettingView::ShowSwitch(engine::Image* image, bool on) {
  const std::size_t index = on ? ACTIVE : DEACTIVE;
  // A sprites list that is too short leaves the picture as it is instead of reading past its end.
  if (image && index < sprites.size()) image->sprite = sprites[index];
}

void SettingView::OnMusicButtonPressed() {
  // The symbol is recorded before the sound system is looked up, so the input works even without
  // one.
  AddCheatSignal('1');
  if (SoundSystem* sound = SoundSystem::Instance()) {
    const bool enable = !sound->IsMusicEnable();
    sound->OnEnableMusic(enable);
    // Ambience has no switch of its own here and follows the music.
    sound->OnEnableAmb(enable);
    ShowSwitch(musicButton.Get(), enable);
  }
  screens::PlaySound(SoundIDs::SFX_UI_ACCEPT);
}

void SettingView::OnSFXButtonPressed() {
  AddCheatSignal('0');
  if (SoundSystem* sound = SoundSystem::Instance()) {
    const bool enable = !sound->IsSFXEnable();
    sound->OnEnableSFX(enable);
    ShowSwitch(sfxButton.Get(), enable);
  }
  // Requested after the toggle, so the new effects setting is already in place when the click
  // sound is asked for.
  screens::PlaySound(SoundIDs::SFX_UI_ACCEPT);
}

void SettingView::OnLanguageButtonPressed() {
  screens::PlaySound(SoundIDs::SFX_UI_ACCEPT);
  screens::PushIfPresent("UI/Views/LanguagesView", UILayer::FOREGROUND);
}

void SettingView::OnChatWithUsPressed() {
  screens::PlaySound(SoundIDs::SFX_UI_ACCEPT);
  GameApplication* app = GameApplication::Instance();
  if (app && !app->discordLink.empty()) platform::url::Open(app->discordLink);
}

void SettingView::OnLoginPressed() {
  screens::PlaySound(SoundIDs::SFX_UI_ACCEPT);
  if (ScreenHooks::IsSocialLoggedIn()) ScreenHooks::SocialLogout();
  else ScreenHooks::SocialLogin();
}

void SettingView::OnFriendsPressed() {
  screens::PlaySound(SoundIDs::SFX_UI_ACCEPT);
  ScreenHooks::OpenSocialFriends();
}

void SettingView::OnInboxPressed() {
  screens::PlaySound(SoundIDs::SFX_UI_ACCEPT);
  ScreenHooks::OpenSocialInbox();
}

void SettingView::UpdateLoginLabel() {
  const int loggedIn = ScreenHooks::IsSocialLoggedIn() ? 1 : 0;
  AutoLoadLocalizationUGUI* label = loginLabel.Get();
  // Update calls this every frame; comparing with the shown state keeps the localization refresh
  // to the frames where the login state changed.
  if (!label || loggedIn == shownLogin_) return;
  shownLogin_ = loggedIn;
  label->String_ID = loggedIn ? LOGOUT_KEY : LOGIN_KEY;
  label->UpdateLocalization();
}

void SettingView::UpdateLanguage() {
  Localization* localization = Localization::Instance();
  const LanguageInfo* info = localization ? localization->CurrentLanguageInfo() : nullptr;
  engine::Image* image = languageImage.Get();
  if (!info || !image) return;
  image->sprite = info->languageSprite;
  image->SetNativeSize();
}

void SettingView::UpdateVersionInfo() {
  const Plimsa::GameInfo* info = gameInfo.Get();
  engine::Text* text = versionInfo.Get();
  if (!info || !text) return;
  text->text = FormatText("v{0}({1})", {info->buildVersion, info->buildNumber});
}

void SettingView::UpdateCheatInfo(const std::optional<std::string>& text) {
  // An empty string blanks the label, while nullopt shows the word so far; callers that want a
  // blank must therefore pass std::string().
  if (engine::Text* label = cheatInfo.Get()) label->text = text ? *text : currentCheatWord;
}

void SettingView::ClearCheat() {
  currentCheatSignal.clear();
  currentCheatWord.clear();
  UpdateCheatInfo(std::string());
}

void SettingView::AddCheatSignal(char symbol) {
  currentCheatSignal += symbol;
  // A sixth symbol drops the whole input, itself included, so the next tap begins a new first
  // letter.
  if (currentCheatSignal.size() > MAX_SIGNAL_LENGTH) ClearCheat();
  // Every tap restarts the pause, so a letter closes half a second after its last symbol, not its
  // first.
  cheatSignalTimer = 0.0f;
}

void SettingView::Update() {
  // A login or logout ends in a later frame (its dialog is a screen of its own).
  UpdateLoginLabel();
  // Time only counts while a letter is open; between letters the word waits without a limit.
  if (currentCheatSignal.empty()) return;
  cheatSignalTimer += engine::Time::DeltaTime();
  if (cheatSignalTimer < CHEAT_LETTER_TIME) return;
  cheatSignalTimer = 0.0f;

  const std::optional<char> letter = MorseLetter(currentCheatSignal);
  if (!letter) {
    ClearCheat();
    return;
  }
  currentCheatWord += *letter;
  GameApplication* app = GameApplication::Instance();
  const std::string code = app ? app->GetDebugCode() : std::string();
  const std::size_t n = currentCheatWord.size();
  // Earlier letters were checked as they arrived, so only the newest is compared, and the size
  // test keeps the index in range. With the code "sos", 's' and 'o' pass and a following 'e'
  // clears the word. An empty code fails at the first letter, since n is then 1 and the size 0.
  if (n > code.size() || code[n - 1] != *letter) {
    ClearCheat();
  } else if (n == code.size()) {
    // app is not null here: without an application the code is empty, and the branch above has
    // already taken that case.
    app->EnableDebugMode();
    currentCheatSignal.clear();
    currentCheatWord.clear();
    UpdateCheatInfo(std::string(DONE_TEXT));
  } else {
    // Only the signal is cleared; the word stays, and the next letter is appended to it.
    currentCheatSignal.clear();
    UpdateCheatInfo();
  }
}

DW_REGISTER_COMPONENT(SettingView, "SettingView") {
  t.Base<UIView>();
  t.Field("musicButton", &SettingView::musicButton);
  t.Field("sfxButton", &SettingView::sfxButton);
  t.Field("sprites", &SettingView::sprites);
  t.Field("crossPromoButton", &SettingView::crossPromoButton);
  t.Field("gameInfo", &SettingView::gameInfo);
  t.Field("versionInfo", &SettingView::versionInfo);
  t.Field("cheatInfo", &SettingView::cheatInfo);
  t.Field("languageImage", &SettingView::languageImage);
  t.Field("loginLabel", &SettingView::loginLabel);
  t.Method("OnMusicButtonPressed", &SettingView::OnMusicButtonPressed);
  t.Method("OnSFXButtonPressed", &SettingView::OnSFXButtonPressed);
  t.Method("OnLanguageButtonPressed", &SettingView::OnLanguageButtonPressed);
  t.Method("OnChatWithUsPressed", &SettingView::OnChatWithUsPressed);
  t.Method("OnLoginPressed", &SettingView::OnLoginPressed);
  t.Method("OnFriendsPressed", &SettingView::OnFriendsPressed);
  t.Method("OnInboxPressed", &SettingView::OnInboxPressed);
  t.Method("OnClose", &SettingView::OnClose);
}
