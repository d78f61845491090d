#pragma once
// The small screens around the settings and the level road: the language
// list, the rating prompt, the update prompt and the tracking-consent
// pre-prompt. Include screens.h, not this file.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/ui/ui.h"
#include "src/localization/localization.h"
#include "src/ui/screens/setting_view.h"
#include "src/ui/viewstack/viewstack.h"

// One entry of the language list's names: a language's own name for itself,
// written in its own script ("EN" English, "JP" 日本語). Content.
struct LanguageName {
  std::string code;
  std::string name;

  static void Fields(engine::RecordFields<LanguageName>& f);
};

// The language list ("UI/Views/LanguagesView" on FOREGROUND, from the
// settings screen). At each load it makes one button per entry of
// languageData, in list order, under Content: the button object is named
// after the code, its CustomizeButton shows the badge in both states and is
// enabled only for the current language, and its Label (a Text on a child
// named "Label", when there is one) shows the language's own name in that
// language's own font (the font the localization uses for it, opened from
// its font archive for "JP", "ZH" and "KO": a table-of-contents read).
// The buttons are laid out in a grid of `columns` (Place). A tap on the
// current language does nothing; a tap on another loads it,
// then raises the language-changed event and pops this screen.
class LanguagesView : public UIView {
 public:
  engine::AssetRef<LanguageData> languageData;
  engine::AssetRef<engine::Prefab> buttonTemplate;  // an object with a CustomizeButton
  engine::Ref<engine::Transform> Content;
  std::vector<LanguageName> languageNames;
  // The grid the buttons are laid out in, from the top of Content down: a
  // lone button in the last row is centred. Canvas units.
  int columns = 1;
  engine::Vector2 cellSize{700.0f, 140.0f};
  engine::Vector2 spacing{30.0f, 24.0f};

  void OnLoaded() override;
  void InitButtons();
  void OnButtonPressed(CustomizeButton* button);

  // The buttons made at the last load, in list order.
  const std::vector<engine::Ref<CustomizeButton>>& Buttons() const { return buttons_; }

 private:
  void SetLabel(engine::GameObject* button, const LanguageInfo& info);
  void Place(engine::GameObject* button, int index, int count) const;

  std::vector<engine::Ref<CustomizeButton>> buttons_;
  bool isChanging_ = false;
};

// Opens this game's store page through the system's URL opener.
void OpenGameStorePage();

// The rating prompt ("UI/Views/Rate" on OVERLAY, pushed by the game view at
// the result of the configured review level or of a level whose name holds
// "review"). Its button reports the rating and opens the store page.
class RateView : public UIView {
 public:
  static constexpr const char* PATH = "UI/Views/Rate";
  // The button that closes the prompt, below the view (the autoplay bot presses it).
  static constexpr const char* CLOSE_BUTTON_PATH = "Safe/Panel/LaterButton";

  void OnRatingButtonPressed();
  // Where the close button is (view pixels, origin bottom left); empty when
  // the layout has none.
  engine::Rect GetCloseButtonScreenRect() const;
};

// The update prompt ("UI/Views/Update" on FOREGROUND) shown when the store
// holds a newer build. Its button reports "press_update_button" and opens
// the store page.
class UpdateView : public UIView {
 public:
  static constexpr const char* PATH = "UI/Views/Update";

  engine::Ref<engine::GameObject> crossPromoButton;
  engine::AssetRef<Plimsa::GameInfo> gameInfo;  // kept for the layout; unused

  // Pushes the update prompt on FOREGROUND (the version checker calls this
  // when it finds a newer build). Nothing, and one information line, without
  // a view manager. Costs one queued push.
  static void Show();

  void OnLoaded() override;
  void OnUpdateButtonPressed();
};

// The consent pre-prompt for the system's tracking permission
// ("UI/Views/ATTView"). No flow of the game opens it on this desktop; the
// start-up installs the prompt it asks for (SetConsentPrompt).
class ATTView : public UIView {
 public:
  static constexpr const char* PATH = "UI/Views/ATTView";
  // Shows the system's consent prompt and calls done whatever the answer;
  // false (done never called) when there is no start-up object to ask.
  using ConsentPrompt = std::function<bool(std::function<void()> done)>;

  std::function<void()> callback;  // called once the consent prompt has answered

  // The start-up object's prompt (the start-up installs it); empty, the
  // screen acts as without a start-up object.
  static void SetConsentPrompt(ConsentPrompt prompt);

  void OnLoaded() override {}
  // Asks for consent (when the start-up object is there) and sets the ads
  // up (when the level progression is); always closes the screen.
  void OnTrackingEnable();
  void OnRatingButtonPressed();
};

// A screen that adds nothing to UIView.
class Connect : public UIView {};
