/*
 * Adapts the static calls of platform::sdk::Social to the SDK::SocialSdk interface. The adapter
 * has no state of its own, so each call goes straight through.
 */
#include "platform/sdk/sdk.h"
#include "src/services/social/social.h"
#include "src/services/tracking/tracking.h"

namespace Plimsa {

namespace {

// The tracking manager's view of the social SDK stand-in.
class StandInSocialSdk : public SDK::SocialSdk {
 public:
  bool IsInitialized() const override { return platform::sdk::Social::IsInitialized(); }
  void Init(std::function<void()> onInitComplete) override { platform::sdk::Social::Init(std::move(onInitComplete)); }
  void ActivateApp() override { platform::sdk::Social::ActivateApp(); }
  void LogAppEvent(const std::string& eventName, std::optional<double> valueToSum) override {
    platform::sdk::Social::LogAppEvent(eventName, valueToSum);
  }
};

}  // namespace

void InstallSocialSdk(const std::string& serverBaseUrl) {
  // The address is set before the adapter is installed, so a call made through the adapter finds
  // it in place.
  platform::sdk::Social::SetServer(serverBaseUrl);
  SDK::SetSocialSdk(std::make_shared<StandInSocialSdk>());
  InstallSocialDialogs();
}

}  // namespace Plimsa
