// MaxMediation: the report of every paid impression.

#include "src/core/utils/utils.h"
#include "src/services/ads/ads.h"
#include "src/services/backend/backend.h"
#include "src/services/tracking/tracking.h"

using platform::sdk::AdInfo;
using platform::sdk::AdPlacementType;

namespace {

// The one place the report leaves the ads module: the tracking manager
// posts it to "tracking/impression".
void SendImpressionData(const Plimsa::TrackingImpressionEvent& event) {
  Plimsa::SDK::TrackingManager::Instance()->SendImpressionData(event);
}

MaxMediation::ImpressionSink& Sink() {
  // Static, so a replacement sink applies to the whole process and not to one component.
  static MaxMediation::ImpressionSink sink = SendImpressionData;
  return sink;
}

std::function<void(const platform::sdk::AdRevenue&)>& PaidRevenue() {
  // Starts out empty, which is why ReportImpression tests it before the call.
  static std::function<void(const platform::sdk::AdRevenue&)> handler;
  return handler;
}

}  // namespace

// An empty sink restores the default instead of being stored. ReportImpression relies on this and
// calls the sink without a test.
void MaxMediation::SetImpressionSink(ImpressionSink sink) { Sink() = sink ? std::move(sink) : SendImpressionData; }

void MaxMediation::SetPaidRevenueHandler(std::function<void(const platform::sdk::AdRevenue&)> handler) {
  PaidRevenue() = std::move(handler);
}

std::string MaxMediation::AdUnitLabel(const std::string& unitId) const {
  // Rejected before the comparisons, so an empty id can never be matched to a format that has no
  // unit configured.
  if (unitId.empty()) return "";
  // Only the first unit of each format is compared, the same one the load methods request. If two
  // formats shared an id, the earlier check would win: banner, then interstitial, then rewarded.
  if (unitId == FirstOf(_bannerAdUnits)) return "banner";
  if (unitId == FirstOf(_interstitialAdUnits)) return "interstitial";
  if (unitId == FirstOf(_rewardedVideoAdUnits)) return "rewarded";
  return "";
}

// Fills the event without sending it or changing any state. An id that AdUnitLabel does not know
// gives an empty adUnit, while adUnitId still carries the raw id.
Plimsa::TrackingImpressionEvent MaxMediation::BuildImpression(const std::string& unitId, const AdInfo& info) const {
  const Plimsa::SDK::DeviceInfo& device = Plimsa::SDK::DeviceInfo::Instance();
  Plimsa::TrackingImpressionEvent event;
  event.adUnitId = unitId;
  event.adUnitName = "";
  event.adUnit = AdUnitLabel(unitId);
  event.currency = "USD";
  event.revenue = info.revenue;
  event.adNetwork = info.networkName;
  event.placement = info.networkPlacement;
  event.adgroupPriority = -1;
  event.impressions = 1;
  event.timestamp = static_cast<double>(Utils::GetTimeStamp());
  event.advertisingId = device.AdvertisingID();
  event.userId = device.PLUID();
  event.mediation = "max";
  event.platform = "android";
  event.bundleId = platform::sdk::Device::ApplicationIdentifier();
  event.eId = info.creativeIdentifier;
  return event;
}

void MaxMediation::ReportImpression(const std::string& unitId, const AdInfo& info) {
  std::string label = AdUnitLabel(unitId);
  AdPlacementType type = label == "banner"         ? AdPlacementType::BANNER
                         : label == "interstitial" ? AdPlacementType::INTERSTITIAL
                                                   : AdPlacementType::REWARDED_VIDEO;
  // An unknown unit is not passed to Attribution, but the revenue handler and the sink below still
  // receive it, so its revenue is not lost from those reports.
  if (!label.empty()) platform::sdk::Attribution::AdImpression(unitId, type);
  if (PaidRevenue()) PaidRevenue()({info.networkName, unitId, info.networkPlacement, type, info.revenue, "USD"});
  // The sink comes last, after the attribution call and the optional revenue handler, and gets its
  // own event built from the same unit and info.
  Sink()(BuildImpression(unitId, info));
}
