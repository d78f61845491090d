#pragma once
// What the start-up tests share: a fresh persistent data folder, store and
// launch of the service stand-ins; a running world whose real time follows
// the fixed frame time; the level progression; and a Boot made from content
// with a settings asset whose back-end address refuses connections.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/core/core.h"
#include "platform/fs/fs.h"
#include "platform/kv/kv.h"
#include "platform/log/log.h"
#include "platform/sdk/sdk.h"
#include "src/core/boot/boot.h"
#include "src/core/progression/progression.h"
#include "src/core/utils/utils.h"
#include "src/services/remoteconfig/remoteconfig.h"
#include "tests/support/support.h"

using testsupport::TempFolder;

namespace boottest {

// Every process-wide piece the start-up touches, back to a first launch.
inline void FreshLaunch(const std::string& dataDir) {
  platform::fs::SetPersistentDataPath(dataDir);
  platform::kv::ResetDefault();
  Plimsa::SDK::DeviceInfo::ResetInstance();
  Plimsa::SDK::RemoteConfig::ResetInstance();
  platform::sdk::Attribution::ResetForNewLaunch();
  platform::sdk::DevicePlugin::ClearScript();
  platform::sdk::SoundModeDetector::Reset();
  platform::sdk::Device::SetNetworkReachable(true);
  // Online regardless of this machine's network: the latest loopback exchange counts as answered.
  platform::sdk::Device::SetNetworkFacts({.loopbackAnswered = [] { return std::optional<bool>(true); }});
  Plimsa::GameInfo::ClearServerOverride();
  Logger::SetUserIdProvider({});
  Boot::Hooks() = {};
  Boot::OverrideLevelList({});
  Boot::ResetAuthorizationCallbacks();
  GameApplication::Hooks() = {};
}

inline constexpr double FRAME = 0.02;

class BootTest : public ::testing::Test {
 protected:
  BootTest() : world(engine::WorldOptions{.simulatedRealTime = true, .seed = 1}) {
    platform::log::SetConsoleEnabled(false);
    FreshLaunch(data.Path());
    gameInfo = AddGameInfo(world);
  }

  // The test's settings asset, added to a world's assets as "Test/GameInfo".
  static Plimsa::GameInfo* AddGameInfo(engine::World& to) {
    auto info = std::make_unique<Plimsa::GameInfo>();
    // Nothing listens on port 9 of the loopback: requests fail at once.
    info->apiURL = Utils::EncodeBase64("http://127.0.0.1:9/");
    info->remoteConfigAPI = "game/config";
    info->MediationKey = "test-mediation-key";
    info->buildNumber = "7";
    return static_cast<Plimsa::GameInfo*>(to.Assets().Add("Test/GameInfo", std::move(info)));
  }
  ~BootTest() override {
    FreshLaunch("");
    platform::log::SetConsoleEnabled(true);
  }

  // The level progression of the start-up scene.
  GameApplication* MakeApplication() {
    return engine::GameObject::Create("GameApplication")->AddComponent<GameApplication>();
  }

  // A Boot as content makes it; fields is the rest of its component entry.
  Boot* MakeBoot(const std::string& fields = R"("gameInfo": "Test/GameInfo")") {
    auto prefab = engine::content::ParsePrefab(R"({"name": "Boot", "components": [{"type": "Boot", )" + fields + "}]}",
                                      "boot-test");
    if (!prefab) return nullptr;
    engine::GameObject* object = engine::Instantiate(prefab.get());
    return object ? object->GetComponent<Boot>() : nullptr;
  }

  TempFolder data;
  engine::World world;
  platform::log::Capture log;
  Plimsa::GameInfo* gameInfo = nullptr;
};

}  // namespace boottest
