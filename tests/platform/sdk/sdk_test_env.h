/*
 * SdkTest resets the process-wide SDK state both before and after each test, so a test built on it
 * starts from its own data folder whatever ran earlier.
 */
#pragma once
// A fresh persistent data folder and fresh SDK stand-ins for each test.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/fs/fs.h"
#include "platform/log/log.h"
#include "platform/sdk/sdk.h"
#include "tests/support/support.h"

using testsupport::TempFolder;

using testsupport::ScopedEnv;

inline void FreshSdk(const std::string& dataDir) {
  platform::fs::SetPersistentDataPath(dataDir);
  platform::sdk::Attribution::ResetForNewLaunch();
  platform::sdk::DevicePlugin::ClearScript();
  platform::sdk::Device::SetNetworkReachable(true);
  platform::sdk::Device::ResetNetworkFacts();
  platform::sdk::Device::SetAdvertisingIdOptOut(false);
}

class SdkTest : public ::testing::Test {
 protected:
  SdkTest() {
    platform::log::SetConsoleEnabled(false);
    FreshSdk(data.Path());
  }
  ~SdkTest() override {
    FreshSdk("");
    platform::log::SetConsoleEnabled(true);
  }

  // Built before the constructor body, so its path is ready for FreshSdk, and removed only after
  // the destructor body has cleared that path.
  TempFolder data;
  platform::log::Capture log;
};
