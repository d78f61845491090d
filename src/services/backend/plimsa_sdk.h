#pragma once
// PlimsaSDK: the bridge to the maker's device plugin and the few platform
// calls the service layer needs. Part of backend.h.
//
// On this desktop the plugin is platform::sdk's stand-in: the country comes
// from the locale, the advertising id is made once per installation (empty
// when the player opts out), the sound mode is "normal", an app counts as
// installed when its desktop entry exists, and a toast is a log line. The
// calls that exist only for other platforms do nothing, as they do there on
// Android.

#include <functional>
#include <string>
#include <string_view>

namespace Plimsa {

enum class AuthorizationTrackingStatus { NOT_DETERMINED = 0, RESTRICTED = 1, DENIED = 2, AUTHORIZED = 3 };

namespace SDK {

class PlimsaSDK {
 public:
  // The version of the maker's service layer.
  static constexpr const char* VERSION = "0.7.9_sub";

  // Whether the back-end of this run can be reached: false with --offline,
  // else the machine's network facts for the --server address (a back-end on
  // this machine needs no route). Cached for a moment; cheap every frame.
  static bool IsInternetConnected();

  // The plugin's country code, as the plugin writes it. Throws
  // std::runtime_error with the plugin's message when the call fails.
  static std::string GetCountryCode();
  // The plugin's advertising id, "" when the player opted out. Throws
  // std::runtime_error with the plugin's message when the call fails.
  static std::string GetAdvertisingIdentifier();

  // Whether the app with that package id is installed: on this desktop, a
  // desktop entry of that id exists (platform::sdk::InstalledApps). An id
  // that is not a plain application id is never looked up and reads false.
  static bool IsAppInstalled(std::string_view bundleID);

  // Creates the sound-mode detector and starts it. Changes reach the handler
  // set with SetSoundModeChangedHandler on the main thread.
  static void SetupSoundModeDetector();
  static void StartListeningSoundModeChange();
  static void StopListeningSoundModeChange();
  // The detector's mode, "" without a detector.
  static std::string GetSoundMode();
  // Who hears the detector's reports (the start-up's OnSoundModeChanged).
  static void SetSoundModeChangedHandler(std::function<void(const std::string&)> handler);

  // A short message for the player ("Toast: ..." on a desktop).
  static void ShowToast(std::string_view message);

  static std::string GetVersion() { return VERSION; }
  static bool IsAdvertisingTrackingEnabled() { return false; }
  static bool IsOtherAudioSourcesPlaying() { return false; }
  static AuthorizationTrackingStatus GetAuthorizationTrackingStatus() { return AuthorizationTrackingStatus::AUTHORIZED; }

  // Nothing to do on this platform.
  static void RequestAuthorizationTracking() {}
  static void ShowReview() {}
  static void SkAdNetworkUpdateConversionValue(int /*conversionValue*/) {}
  static void SkAdNetworkRegisterAppForNetworkAttribution() {}
};

}  // namespace SDK
}  // namespace Plimsa
