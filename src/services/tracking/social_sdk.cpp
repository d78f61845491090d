/*
 * Keeps the one installed social SDK and copies attribution events into its log. A recording SDK
 * fills the place until another is set, so GetSocialSdk can dereference without a null test.
 */
#include <charconv>
#include <cmath>

#include "src/services/tracking/tracking.h"

namespace Plimsa::SDK {

namespace {

std::shared_ptr<SocialSdk>& Installed() {
  static std::shared_ptr<SocialSdk> sdk = std::make_shared<RecordingSocialSdk>();
  return sdk;
}

}  // namespace

void RecordingSocialSdk::Init(std::function<void()> onInitComplete) {
  ++initCalls_;
  // Set before the callback, which may already test IsInitialized.
  initialized_ = true;
  if (onInitComplete) onInitComplete();
}

void RecordingSocialSdk::LogAppEvent(const std::string& eventName, std::optional<double> valueToSum) {
  events_.push_back({eventName, valueToSum});
}

void SetSocialSdk(std::shared_ptr<SocialSdk> sdk) {
  // The previous SDK may be destroyed here, so do not keep a reference from GetSocialSdk across
  // this call.
  Installed() = sdk ? std::move(sdk) : std::make_shared<RecordingSocialSdk>();
}

SocialSdk& GetSocialSdk() { return *Installed(); }

std::optional<double> ParseValueToSum(std::string_view value) {
  if (value.empty()) return std::nullopt;
  double parsed = 0;
  // from_chars reads the same decimal form in every locale and would accept
  // "inf" and "nan", which are no amount to sum.
  auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), parsed);
  // Also none for "+3" and " 3", which from_chars does not accept, and for "1e999", which is out
  // of range.
  if (error != std::errc() || end != value.data() + value.size() || !std::isfinite(parsed)) return std::nullopt;
  return parsed;
}

void CopyAttributionEventToSocial(const platform::sdk::AttributionEvent& event) {
  SocialSdk& sdk = GetSocialSdk();
  // Events arriving before initialisation are skipped, not kept for later.
  if (!sdk.IsInitialized()) return;
  if (event.kind == "event") {
    sdk.LogAppEvent(event.name, ParseValueToSum(event.value));
  } else if (event.kind == "ad_revenue") {
    sdk.LogAppEvent(event.kind, event.revenue);
  } else {
    sdk.LogAppEvent(event.kind, std::nullopt);
  }
}

}  // namespace Plimsa::SDK
