#pragma once
// What the ad tests share: a fresh data folder, store and SDK stand-ins,
// and a rig with its own world holding the mediation (units "b", "i", "r")
// and, when asked, the audio-ad manager. Time advances in 0.02 s frames.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/core.h"
#include "platform/fs/fs.h"
#include "platform/kv/kv.h"
#include "platform/log/log.h"
#include "platform/sdk/sdk.h"
#include "src/services/ads/ads.h"
#include "tests/support/support.h"

using platform::sdk::AdFormat;
using platform::sdk::AdMediation;
using platform::sdk::AudioAds;
using platform::sdk::LoadOutcome;

inline constexpr double FRAME = 0.02;

class AdsTest : public ::testing::Test {
 protected:
  AdsTest() {
    platform::log::SetConsoleEnabled(false);
    platform::fs::SetPersistentDataPath(data.Path());
    platform::kv::ResetDefault();
    platform::sdk::Attribution::ResetForNewLaunch();
    platform::sdk::Attribution::CreateInstance();
    platform::sdk::Attribution::Start();
  }
  ~AdsTest() override {
    AdMediation::Reset();
    AudioAds::Reset();
    MaxMediation::SetImpressionSink({});
    platform::sdk::Attribution::ResetForNewLaunch();
    platform::fs::SetPersistentDataPath("");
    platform::kv::ResetDefault();
    platform::log::SetConsoleEnabled(true);
  }
  testsupport::TempFolder data;
};

struct AdsRigOptions {
  Plimsa::AdsFrequencyDef frequency{};
  double loadSeconds = 1;
  bool initialize = true;
  bool audio = false;
};

// One run of the game's ad components in a world of its own.
struct AdsRig {
  explicit AdsRig(AdsRigOptions options = AdsRigOptions{}) {
    AdMediation::Reset();
    AudioAds::Reset();
    engine::GameObject* object = engine::GameObject::Create("Ads");
    mediation = object->AddComponent<MaxMediation>();
    // The packaged stand-in settings do not apply here: each test says what it needs.
    AdMediation::Configure({.initSeconds = 0.5, .loadSeconds = options.loadSeconds, .fillRate = 1,
                            .timeoutSeconds = 10, .closeAfterSeconds = 5, .rewardedSeconds = 15,
                            .revenuePerImpression = 0.002});
    AudioAds::Configure({.initSeconds = 0.5, .availableAfterSeconds = 3, .adSeconds = 4, .fill = true});
    mediation->androidBannerAdUnit = {"b"};
    mediation->androidInterstitialAdUnit = {"i"};
    mediation->androidRVAdUnit = {"r"};
    mediation->SetAdsFrequency(&options.frequency);
    if (options.audio) {
      engine::GameObject* holder = engine::GameObject::Create("PlayOn");
      playOn = holder->AddComponent<PlayOnManager>();
      playOn->IsInitializeAtStart = false;
      playOn->YOUR_ANDROID_APP_KEY = "audio-key";
      playOn->IOS_APPSTORE_ID = "store";
    }
    if (options.initialize) Initialize();
  }

  void Initialize() {
    mediation->Initialize("key");
    Advance(0.6);
  }

  double Now() const { return engine::Time::RealtimeSinceStartup(); }

  void Advance(double seconds) {
    int frames = static_cast<int>(seconds / FRAME + 0.5);
    for (int i = 0; i < frames; ++i) world.Step(FRAME);
  }
  // Steps until done() holds; false after limit seconds.
  bool AdvanceUntil(const std::function<bool()>& done, double limit) {
    for (double t = 0; t < limit; t += FRAME) {
      if (done()) return true;
      world.Step(FRAME);
    }
    return done();
  }

  // Waits out the full-screen ad on screen to its close button (or to its
  // reward, with watchToEnd) and closes it.
  bool CloseShownAd(bool watchToEnd = false) {
    auto ready = [watchToEnd] {
      auto ad = AdMediation::Showing();
      return ad && ad->CanClose() && (!watchToEnd || ad->rewardEarned);
    };
    if (!AdvanceUntil(ready, 30)) return false;
    bool closed = AdMediation::Close();
    Advance(FRAME * 2);
    return closed;
  }

  engine::World world{{.simulatedRealTime = true}};
  MaxMediation* mediation = nullptr;
  PlayOnManager* playOn = nullptr;
};
