#pragma once
// The settings screen and its two-state button. Include screens.h, not this
// file.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/core.h"
#include "engine/ui/ui.h"
#include "src/core/settings/settings.h"
#include "src/localization/localization.h"
#include "src/ui/viewstack/viewstack.h"

// The settings screen ("UI/Views/Setting" on FOREGROUND, from the result
// screen's settings button): the music and effects switches, which the sound
// system stores with its settings, the language button with the current
// language's badge (it opens "UI/Views/LanguagesView"), the community chat
// button, the cross-promotion button, the build version "v1.0.0(1)", and
// the social buttons: a login button that logs in or out and says which it
// will do (loginLabel shows LOGIN_KEY or LOGOUT_KEY, following the state
// each frame), and the friends and inbox buttons, which open those screens
// (the inbox button carries the gift badge). The social calls go through
// ScreenHooks, so without the social module the buttons do nothing.
//
// The two switches double as the keys of a hidden unlock: music is a dash,
// effects a dot, and a pause of CHEAT_LETTER_TIME closes a letter in
// International Morse code. When the letters spell the debug code of the
// remote configuration (GameApplication::GetDebugCode), the debug mode goes
// on and cheatInfo shows "DONE!". A wrong letter, a symbol string that is no
// letter, or more than MAX_SIGNAL_LENGTH symbols starts the word over; an
// empty code can never be completed. Every tap also toggles its switch.
// Each call costs a few look-ups; the per-frame step is constant time.
class SettingView : public UIView {
 public:
  static constexpr int ACTIVE = 0;    // sprites index of a switch that is on
  static constexpr int DEACTIVE = 1;  // and of one that is off
  static constexpr float CHEAT_LETTER_TIME = 0.5f;  // seconds of pause that close a letter
  static constexpr std::size_t MAX_SIGNAL_LENGTH = 5;  // the longest Morse letter
  static constexpr const char* DONE_TEXT = "DONE!";
  static constexpr const char* LOGIN_KEY = "UI_LOGIN";
  static constexpr const char* LOGOUT_KEY = "UI_LOGOUT";

  // ---- Set in content -----------------------------------------------------------
  engine::Ref<engine::Image> musicButton;
  engine::Ref<engine::Image> sfxButton;
  std::vector<std::string> sprites;  // [ACTIVE], [DEACTIVE]: resource paths of the switch pictures
  engine::Ref<engine::GameObject> crossPromoButton;
  engine::AssetRef<Plimsa::GameInfo> gameInfo;
  engine::Ref<engine::Text> versionInfo;
  engine::Ref<engine::Text> cheatInfo;
  engine::Ref<engine::Image> languageImage;
  engine::Ref<AutoLoadLocalizationUGUI> loginLabel;

  // The letter ('a'..'z', '0'..'9') of a Morse symbol string ("0" dot, "1"
  // dash), or nullopt when it is none.
  static std::optional<char> MorseLetter(std::string_view signal);

  // ---- Buttons ------------------------------------------------------------------------
  void OnMusicButtonPressed();
  void OnSFXButtonPressed();
  void OnLanguageButtonPressed();
  void OnChatWithUsPressed();
  // Logs out when logged in, else starts the interactive login.
  void OnLoginPressed();
  void OnFriendsPressed();
  void OnInboxPressed();

  // ---- What tests read ------------------------------------------------------------------
  const std::string& CurrentCheatSignal() const { return currentCheatSignal; }
  const std::string& CurrentCheatWord() const { return currentCheatWord; }

  // ---- View hooks -------------------------------------------------------------------------
  void OnLoaded() override;
  void OnUnloaded() override;
  void OnDestroy() override;
  void Update() override;

  void UpdateLanguage();
  void UpdateVersionInfo();
  // loginLabel names what the login button does now.
  void UpdateLoginLabel();
  // cheatInfo shows text, or the current word when there is none.
  void UpdateCheatInfo(const std::optional<std::string>& text = std::nullopt);

 private:
  void AddCheatSignal(char symbol);
  void ClearCheat();
  void ShowSwitch(engine::Image* image, bool on);
  void EndLanguageSubscription();

  float cheatSignalTimer = 0.0f;
  std::string currentCheatSignal;
  std::string currentCheatWord;
  int languageSubscription_ = 0;
  int shownLogin_ = -1;  // the state loginLabel shows: 1 logged in, 0 not, -1 not yet shown
};

// A two-state button (a language of the list): enabled shows statusIcon[0]
// and statusColor[0], disabled statusIcon[1] and statusColor[1]. Its click
// calls pressedAction with the button.
class CustomizeButton : public engine::Component {
 public:
  enum BUTTON_STATUS { ACTIVE = 0, INACTIVE = 1 };

  engine::Ref<engine::Image> CustomButton;  // the background, tinted by state
  engine::Ref<engine::Image> ButtonIcon;    // the icon, pictured by state
  bool forceNativeSize = false;
  std::vector<std::string> statusIcon;      // resource paths: [ACTIVE], [INACTIVE]
  std::vector<engine::Color> statusColor;   // [ACTIVE], [INACTIVE]
  std::function<void(CustomizeButton*)> pressedAction;

  bool Enabled() const { return enable; }
  void SetEnable(bool value);
  // Wired to the button's click.
  void OnButtonPressed();

 private:
  bool enable = false;
};
