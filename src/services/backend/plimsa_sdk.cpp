/*
 * Forwards the service layer's questions about the device to the platform SDK, keeping no state of
 * its own. Plugin answers that carry an error are turned into exceptions, so callers such as
 * DeviceInfo have to catch them.
 */
#include "src/services/backend/plimsa_sdk.h"

#include <stdexcept>

#include "platform/sdk/sdk.h"
#include "src/core/settings/settings.h"

namespace Plimsa::SDK {

namespace {

// Separates a failed call from an empty answer: a failure throws with the plugin's message, while
// an empty value without an error is returned as it is.
std::string ValueOrThrow(const platform::sdk::PluginAnswer& answer) {
  if (!answer.Ok()) throw std::runtime_error(answer.error);
  return answer.value;
}

}  // namespace

bool PlimsaSDK::IsInternetConnected() {
  return platform::sdk::Device::IsNetworkReachableFor(Plimsa::GameInfo::ServerOverride());
}

std::string PlimsaSDK::GetCountryCode() { return ValueOrThrow(platform::sdk::DevicePlugin::GetCountryCode()); }

std::string PlimsaSDK::GetAdvertisingIdentifier() {
  return ValueOrThrow(platform::sdk::DevicePlugin::GetAdvertisingId());
}

bool PlimsaSDK::IsAppInstalled(std::string_view bundleID) { return platform::sdk::InstalledApps::IsInstalled(bundleID); }

void PlimsaSDK::SetupSoundModeDetector() { platform::sdk::SoundModeDetector::Setup(); }

void PlimsaSDK::StartListeningSoundModeChange() {
  // Starting and stopping are passed on only once SetupSoundModeDetector has made a detector;
  // before that both calls do nothing.
  if (platform::sdk::SoundModeDetector::IsSetUp()) platform::sdk::SoundModeDetector::StartListeningSoundModeChange();
}

void PlimsaSDK::StopListeningSoundModeChange() {
  if (platform::sdk::SoundModeDetector::IsSetUp()) platform::sdk::SoundModeDetector::StopListeningSoundModeChange();
}

std::string PlimsaSDK::GetSoundMode() { return platform::sdk::SoundModeDetector::GetSoundMode(); }

void PlimsaSDK::SetSoundModeChangedHandler(std::function<void(const std::string&)> handler) {
  platform::sdk::SoundModeDetector::SetChangeHandler(std::move(handler));
}

void PlimsaSDK::ShowToast(std::string_view message) { platform::sdk::Device::ShowToast(message); }

}  // namespace Plimsa::SDK
