/*
 * Brings up the application's services from one persistent component. Awake connects the hooks and
 * handlers, then starts tracking and attribution; Start launches the boot routine. Update sends
 * sound mode and LTV changes that were only flagged earlier. Start, Update and OnDisable do
 * nothing unless Awake found this copy to be the Instance with gameInfo set, which created_
 * records.
 */
#include "src/core/boot/boot.h"

#include <charconv>

#include "src/core/progression/progression.h"
#include "src/core/utils/utils.h"
#include "src/services/tracking/tracking.h"
#include "src/ui/screens/screens.h"

using Plimsa::SDK::PlimsaSDK;

DW_REGISTER_COMPONENT(Boot, "Boot") {
  t.Field("gameInfo", &Boot::gameInfo);
  t.Field("ForceTestOfflineData", &Boot::ForceTestOfflineData);
  t.Field("ShowATTPopup", &Boot::ShowATTPopup);
  t.Field("SetupAdsAtStart", &Boot::SetupAdsAtStart);
  t.Method("OnSoundModeChanged", &Boot::OnSoundModeChanged);
  t.Call("OnRequestTrackingAuthorizationCompleted", [](Boot&, const engine::Value& v) {
    std::string value;
    engine::ConvertValue<std::string>(v, value);
    Boot::OnRequestTrackingAuthorizationCompleted(value);
  }, true);
  t.Method("MarkDirtyLTV", &Boot::MarkDirtyLTV);
}

// Returned by reference to one shared object, so hooks can be filled in before a Boot exists.
BootHooks& Boot::Hooks() {
  static BootHooks hooks;
  return hooks;
}

void Boot::Awake() {
  SingletonPersistent::Awake();
  if (Instance() != this) return;
  isInternetConnected_ = false;
  // Tracking dereferences gameInfo below, so Awake stops here; created_ stays false and the
  // component remains idle.
  if (!gameInfo) {
    Logger::Error(MISSING_GAME_INFO, TAG);
    return;
  }
  created_ = true;

  GameApplicationHooks& appHooks = GameApplication::Hooks();
  // These lambdas look up the Instance on each call instead of capturing this, since they can
  // outlive the component.
  appHooks.bootExists = [] { return Boot::Instance() != nullptr; };
  appHooks.bootSetupAds = [] {
    if (Boot* boot = Boot::Instance()) boot->SetupAds();
  };
  // The consent status is dropped: done runs whatever the answer. Without a Boot the prompt
  // returns false and done is not called.
  ATTView::SetConsentPrompt([](std::function<void()> done) {
    Boot* boot = Boot::Instance();
    if (!boot) return false;
    boot->TriggerATTPopup([done](AuthorizationStatusCallback::Status) { done(); });
    return true;
  });
  PlimsaSDK::SetSoundModeChangedHandler([](const std::string& mode) {
    if (Boot* boot = Boot::Instance()) boot->OnSoundModeChanged(mode);
  });

  const BootHooks& hooks = Hooks();
  Plimsa::SDK::TrackingManager::Instance()->Initialize(*gameInfo);
  platform::sdk::Attribution::CreateInstance();
  if (hooks.setPaidRevenueHandler) {
    hooks.setPaidRevenueHandler([](const platform::sdk::AdRevenue& revenue) {
      platform::sdk::Attribution::ReportAdRevenue(revenue);
    });
  }
  // The id is kept so that OnDisable can remove exactly this hook.
  attributionHookId_ = platform::sdk::Attribution::AddEventHook([](const platform::sdk::AttributionEvent& event) {
    Plimsa::SDK::CopyAttributionEventToSocial(event);
  });
}

void Boot::Start() {
  if (!created_) return;
  StartRoutine(BootRoutine());
}

void Boot::OnDisable() {
  if (!created_) return;
  if (Hooks().setPaidRevenueHandler) Hooks().setPaidRevenueHandler({});
  if (attributionHookId_ != 0) platform::sdk::Attribution::RemoveEventHook(attributionHookId_);
  // Zero means no hook, so a second OnDisable does not remove it again.
  attributionHookId_ = 0;
}

void Boot::Update() {
  if (!created_) return;
  if (soundModeChanged) {
    // Lowered before sending, so a change flagged during the send is kept for the next frame.
    // Several changes between two frames send only the latest mode.
    soundModeChanged = false;
    SendSoundMode();
  }
  if (dirtyLTV) {
    dirtyLTV = false;
    UpdateConversionValue();
  }
}

// ---- Install time ---------------------------------------------------------------------

std::optional<std::int64_t> Boot::ParseInstallTime(std::string_view text) {
  std::int64_t value = 0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  auto [end, ec] = std::from_chars(first, last, value);
  // The whole text must be a number: "1700" gives 1700, while "1700x", empty text, an overflowing
  // number and 0 give nullopt.
  if (ec != std::errc() || end != last || value == 0) return std::nullopt;
  return value;
}

void Boot::SetupInstallTime() {
  std::int64_t now = Utils::GetTimeStamp();
  std::optional<std::int64_t> stored;
  if (OfflineData::ContainsKey(INSTALL_TIME_KEY)) stored = ParseInstallTime(OfflineData::GetString(INSTALL_TIME_KEY));
  // A missing or unreadable time counts as a new install, and the current time is stored in its
  // place. A readable one is kept unchanged.
  isNewInstall_ = !stored;
  installTime = stored.value_or(now);
  if (isNewInstall_) OfflineData::SetString(INSTALL_TIME_KEY, std::to_string(now));
}

// ---- Sound mode ---------------------------------------------------------------------------

void Boot::OnSoundModeChanged(const std::string& newSoundMode) {
  soundMode = newSoundMode;
  soundModeChanged = true;
}

void Boot::SendSoundMode() {
  Logger::Info("Sound Mode: " + soundMode + " " + PlayerId());
  platform::sdk::Attribution::LogEvent("sound_mode", soundMode);
}

std::string Boot::PlayerId() { return Plimsa::SDK::DeviceInfo::Instance().PLUID(); }
