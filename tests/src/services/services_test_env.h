#pragma once
// What the service tests share: a fresh persistent data folder and store, a
// fresh launch of every service singleton and SDK stand-in, a running world,
// and the development back-end on a free loopback port with a content
// folder the test can change between requests.
//
// The content has the two tokens of gameInfo, the authentication and
// configuration endpoints, and two configuration files ("online-a",
// "online-b") at files/config/a.json and files/config/b.json.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/core.h"
#include "platform/fs/fs.h"
#include "platform/kv/kv.h"
#include "platform/log/log.h"
#include "platform/sdk/sdk.h"
#include "src/core/settings/settings.h"
#include "src/core/utils/utils.h"
#include "src/services/backend/backend.h"
#include "src/services/remoteconfig/remoteconfig.h"
#include "tools/devserver/devserver.h"
#include "tests/support/support.h"

using testsupport::TempFolder;

// Puts every process-wide piece of the service layer back to a first launch
// in the persistent data folder dataDir.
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
  platform::sdk::Device::SetAdvertisingIdOptOut(false);
  Plimsa::GameInfo::ClearServerOverride();
  Logger::SetUserIdProvider({});
}

inline const char* TEST_TOKEN = "test-token-7d1e";
inline const char* TEST_TOKEN_ANDROID = "test-token-android-92bc";

class ServicesTest : public ::testing::Test {
 protected:
  ServicesTest() : server(site.Path()) {
    platform::log::SetConsoleEnabled(false);
    FreshLaunch(data.Path());
    // The packaged scenes: a configuration counts only when it names one of them.
    engine::AssetDatabase::SetRoot(platform::fs::AssetsPath());

    content = {
        {"tokens", {{"plimsaToken", TEST_TOKEN}, {"plimsaToken_android", TEST_TOKEN_ANDROID}}},
        {"endpoints",
         {{"player/auth/v2", {{"token", "plimsaToken"}, {"answer", {{"pluid", "from-server"}}}}},
          {"game/config", {{"token", "plimsaToken_android"}, {"answer", {{"message", "{base}files/config/a.json"}}}}}}},
        {"files",
         {{"files/config/a.json", {{"json", {{"cfgId", "online-a"}, {"attMinLevel", 4}, {"levelsData", {"BallDrop_1"}}}}}},
          {"files/config/b.json", {{"json", {{"cfgId", "online-b"}, {"levelsData", {"Sandwich_1"}}}}}}}},
        {"proxy", nlohmann::json::object()},
    };
    WriteContent();
    server.SetLog(nullptr);
    std::string error;
    if (!server.Start(0, error)) ADD_FAILURE() << "development back-end: " << error;

    gameInfo.apiURL = Utils::EncodeBase64(server.BaseUrl());
    gameInfo.remoteConfigAPI = "game/config";
    gameInfo.plimsaToken = TEST_TOKEN;
    gameInfo.plimsaToken_android = TEST_TOKEN_ANDROID;
    gameInfo.buildNumber = "1";
  }

  ~ServicesTest() override {
    server.Stop();
    FreshLaunch("");
    platform::log::SetConsoleEnabled(true);
  }

  // Writes content to the back-end's server.json (it reads it per request).
  void WriteContent() {
    std::ofstream(site.Path("server.json")) << content.dump(2);
  }

  // Sets one fault on an endpoint or file entry and writes the content.
  void SetFault(const std::string& section, const std::string& key, nlohmann::json fault) {
    content[section][key]["fault"] = std::move(fault);
    WriteContent();
  }

  std::string Url(const std::string& path) const { return server.BaseUrl() + path; }

  // Steps the world (0.02 s of game time a frame) until done() holds, giving
  // the network real time between frames. False after seconds of real time.
  bool StepUntil(const std::function<bool()>& done, double seconds = 10) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      world.Step(0.02);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  // Runs a routine to its end; fails the test when it is still running after
  // seconds of real time.
  void Run(engine::Routine routine, double seconds = 10) {
    engine::RoutineHandle handle = engine::StartGlobalRoutine(std::move(routine));
    EXPECT_TRUE(StepUntil([&handle] { return !handle.IsRunning(); }, seconds)) << "the routine did not end in time";
  }

  // The configuration callback, keeping each delivery.
  Plimsa::SDK::RemoteConfig::ConfigCallback Collect() {
    return [this](const Plimsa::GameConfig& config) { delivered.push_back(config); };
  }

  // The configurations delivered so far, by cfgId.
  std::vector<std::string> DeliveredIds() const {
    std::vector<std::string> ids;
    for (const auto& c : delivered) ids.push_back(c.cfgId);
    return ids;
  }

  // Leaves a cache as an earlier launch of build buildNumber would.
  void PresetCache(const std::string& cfgId, const std::string& configUrl, const std::string& buildNumber) {
    Plimsa::GameConfig cached;
    cached.cfgId = cfgId;
    cached.levelsData = std::vector<std::string>{"Sandwich_2"};
    ASSERT_TRUE(Utils::SaveFile(cached, "save.bin"));
    OfflineData::SetString("ConfigURL", configUrl);
    OfflineData::SetString("BUILD_NUMBER", buildNumber);
  }

  // The cfgId held by save.bin, "<none>" without one.
  std::string CachedId() const {
    if (!Utils::IsSaveFileExist("save.bin")) return "<none>";
    return Utils::LoadFile<Plimsa::GameConfig>("save.bin").cfgId;
  }

  TempFolder data;
  TempFolder site;
  nlohmann::json content;
  devserver::Server server;
  Plimsa::GameInfo gameInfo;
  engine::World world;
  platform::log::Capture log;
  std::vector<Plimsa::GameConfig> delivered;
};

// The cfgId of the packaged default configuration.
inline const char* PACKAGED_ID = "localConfig";
