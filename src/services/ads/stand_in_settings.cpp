/*
 * Registers the ad simulation's timings, fill rates and revenue as an asset with named fields, and
 * passes the values on to the platform layer's mediation and audio ad services when Apply is
 * called.
 */
#include "src/services/ads/ads.h"

DW_REGISTER_ASSET(AdsStandInSettings, "Ads.StandInSettings") {
  t.Field("initSeconds", &AdsStandInSettings::initSeconds);
  t.Field("loadSeconds", &AdsStandInSettings::loadSeconds);
  t.Field("fillRate", &AdsStandInSettings::fillRate);
  t.Field("timeoutSeconds", &AdsStandInSettings::timeoutSeconds);
  t.Field("closeAfterSeconds", &AdsStandInSettings::closeAfterSeconds);
  t.Field("rewardedSeconds", &AdsStandInSettings::rewardedSeconds);
  t.Field("revenuePerImpression", &AdsStandInSettings::revenuePerImpression);
  t.Field("audioFill", &AdsStandInSettings::audioFill);
  t.Field("audioAvailableAfterSeconds", &AdsStandInSettings::audioAvailableAfterSeconds);
  t.Field("audioAdSeconds", &AdsStandInSettings::audioAdSeconds);
}

void AdsStandInSettings::Apply() const {
  // The values are matched by position, not by name, so their order must stay that of the
  // receiving configuration.
  platform::sdk::AdMediation::Configure({initSeconds, loadSeconds, fillRate, timeoutSeconds, closeAfterSeconds,
                                         rewardedSeconds, revenuePerImpression});
  // The audio ads share initSeconds with the mediation above; their other values are their own.
  platform::sdk::AudioAds::Configure({initSeconds, audioAvailableAfterSeconds, audioAdSeconds, audioFill});
}
