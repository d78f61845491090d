// Every paid impression becomes one report with its keys in order.

#include "src/core/utils/utils.h"
#include "src/services/backend/backend.h"
#include "tests/src/services/ads/ads_test_env.h"

// Plays whole ad views through the mediation and collects what reaches the impression sink, then
// builds a single event directly to check its serialized form and its unit label. The sink is
// static and outlives a rig, so the fixture's destructor replaces it with an empty one between
// tests. Labels come from comparing a unit id with the configured unit lists.
class Impressions : public AdsTest {};

TEST_F(Impressions, EveryPaidImpressionIsReportedOnceWithItsLabel) {
  AdsRig rig;
  std::vector<Plimsa::TrackingImpressionEvent> sent;
  MaxMediation::SetImpressionSink([&sent](const Plimsa::TrackingImpressionEvent& e) { sent.push_back(e); });
  // Long enough for the 1 s loads and the banner's 5 s hold-back, so the banner shows at once and
  // its impression comes first in the list.
  rig.Advance(10);
  rig.mediation->ShowBanner();
  rig.mediation->ShowRewardedVideo(nullptr, nullptr);
  ASSERT_TRUE(rig.CloseShownAd(true));
  // Takes the request past the 90 s interstitial interval, so only the rewarded video can be the
  // reason the first request shows nothing.
  rig.Advance(95);
  rig.mediation->ShowInterstitial(nullptr);
  rig.mediation->ShowInterstitial(nullptr);  // the rewarded video cancelled the first
  ASSERT_TRUE(rig.CloseShownAd());
  std::vector<std::string> labels;
  for (const auto& e : sent) labels.push_back(e.adUnit + " " + e.adUnitId);
  EXPECT_EQ(labels, (std::vector<std::string>{"banner b", "rewarded r", "interstitial i"}));
}

TEST_F(Impressions, TheReportCarriesTheFieldsInTheirOrder) {
  AdsRig rig({.initialize = false});
  rig.mediation->Initialize("key");
  rig.Advance(0.6);
  platform::sdk::AdInfo info{"i", "creative-7", "HouseAds", "house-i", 0.0042};
  Plimsa::TrackingImpressionEvent event = rig.mediation->BuildImpression("i", info);
  // An ordered_json keeps keys as they were written; the plain json type would sort them and hide
  // a change of order.
  nlohmann::ordered_json json = nlohmann::ordered_json::parse(Plimsa::SDK::GetBodyRawFromSerializeClass(event));
  std::vector<std::string> keys;
  for (const auto& item : json.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"adUnitId", "adUnitName", "adUnit", "currency", "revenue", "adNetwork",
                                            "placement", "adgroupPriority", "country", "precision", "impressions",
                                            "date", "timestamp", "advertisingId", "advertisingIdType", "userId",
                                            "mediation", "platform", "bundleId", "eId"}));
  EXPECT_EQ(json["adUnit"], "interstitial");
  EXPECT_EQ(json["adUnitName"], "");
  EXPECT_EQ(json["currency"], "USD");
  EXPECT_DOUBLE_EQ(json["revenue"].get<double>(), 0.0042);
  EXPECT_EQ(json["adNetwork"], "HouseAds");
  EXPECT_EQ(json["placement"], "house-i");
  EXPECT_EQ(json["adgroupPriority"], -1);
  EXPECT_EQ(json["impressions"], 1);
  EXPECT_EQ(json["mediation"], "max");
  EXPECT_EQ(json["platform"], "android");
  EXPECT_EQ(json["bundleId"], platform::sdk::Device::ApplicationIdentifier());
  EXPECT_EQ(json["eId"], "creative-7");
  EXPECT_EQ(json["userId"], Plimsa::SDK::DeviceInfo::Instance().PLUID());
  double now = static_cast<double>(Utils::GetTimeStamp());
  EXPECT_NEAR(json["timestamp"].get<double>(), now, 5000.0);
}

TEST_F(Impressions, UnitIdsThatMatchNoFirstUnitGetNoLabel) {
  AdsRig rig;
  struct Case {
    const char* id;
    const char* label;
  };
  // With two banner ids configured, "b" is still labelled but "b2" is not: only the first id of a
  // list counts.
  rig.mediation->androidBannerAdUnit = {"b", "b2"};
  for (const Case& c : {Case{"b", "banner"}, Case{"i", "interstitial"}, Case{"r", "rewarded"}, Case{"b2", ""},
                        Case{"", ""}, Case{"x", ""}}) {
    EXPECT_EQ(rig.mediation->AdUnitLabel(c.id), c.label) << "unit \"" << c.id << "\"";
  }
}
