// PlimsaSDK on the desktop: what each bridge call answers here.

#include "tests/src/services/services_test_env.h"

using Plimsa::AuthorizationTrackingStatus;
using Plimsa::SDK::PlimsaSDK;

// The services fixture supplies the log that the toast is checked against.
class PlimsaSdkTest : public ServicesTest {};

// Goes through the bridge calls one by one, switching the simulated device in between to see the
// answers follow.
TEST_F(PlimsaSdkTest, AnswersTheBridgeCallsFromThisDesktop) {
  EXPECT_TRUE(PlimsaSDK::IsInternetConnected());
  platform::sdk::Device::SetNetworkReachable(false);
  EXPECT_FALSE(PlimsaSDK::IsInternetConnected());

  platform::sdk::DevicePlugin::SetScript({.countryFailure = "plugin missing"});
  // The bridge lets the plugin's failure through as an exception. DeviceInfo catches it and logs
  // it, but a direct caller has to handle it.
  EXPECT_THROW(PlimsaSDK::GetCountryCode(), std::runtime_error);
  // Removes the scripted failure, so that the advertising id below comes from the simulated
  // device.
  platform::sdk::DevicePlugin::ClearScript();
  const std::string adId = PlimsaSDK::GetAdvertisingIdentifier();
  EXPECT_TRUE(platform::sdk::IsUuidText(adId));
  platform::sdk::Device::SetAdvertisingIdOptOut(true);
  // An opt-out gives an empty text rather than an exception.
  EXPECT_EQ(PlimsaSDK::GetAdvertisingIdentifier(), "");

  EXPECT_FALSE(PlimsaSDK::IsAppInstalled("com.doodlewick.game"));
  EXPECT_EQ(PlimsaSDK::GetVersion(), "0.7.9_sub");
  EXPECT_FALSE(PlimsaSDK::IsAdvertisingTrackingEnabled());
  EXPECT_FALSE(PlimsaSDK::IsOtherAudioSourcesPlaying());
  EXPECT_EQ(PlimsaSDK::GetAuthorizationTrackingStatus(), AuthorizationTrackingStatus::AUTHORIZED);

  PlimsaSDK::ShowToast("Saved!");
  EXPECT_TRUE(log.Contains("Toast: Saved!"));
  EXPECT_TRUE(log.AtLeast(platform::log::Level::Warning).empty());
}

// Of four reports two reach the handler: the first "silent" comes before there is a detector and
// "vibrate" comes while listening is stopped, which leaves normal and the second silent.
TEST_F(PlimsaSdkTest, SoundModeReportsReachTheGameOnlyWhileListening) {
  std::vector<std::string> reports;
  PlimsaSDK::SetSoundModeChangedHandler([&reports](const std::string& mode) { reports.push_back(mode); });
  EXPECT_EQ(PlimsaSDK::GetSoundMode(), "") << "no detector yet";
  PlimsaSDK::StartListeningSoundModeChange();  // nothing without a detector
  platform::sdk::SoundModeDetector::ReportChange("silent");
  EXPECT_TRUE(reports.empty());

  PlimsaSDK::SetupSoundModeDetector();
  // Arrives without another start call after the setup, and through the handler that was set
  // before the detector existed.
  platform::sdk::SoundModeDetector::ReportChange("normal");
  EXPECT_EQ(PlimsaSDK::GetSoundMode(), "normal");
  PlimsaSDK::StopListeningSoundModeChange();
  platform::sdk::SoundModeDetector::ReportChange("vibrate");
  PlimsaSDK::StartListeningSoundModeChange();
  platform::sdk::SoundModeDetector::ReportChange("silent");
  EXPECT_EQ(reports, (std::vector<std::string>{"normal", "silent"}));
  EXPECT_EQ(PlimsaSDK::GetSoundMode(), "silent");
}
